#pragma once
// Engine math vocabulary: glm types under the names game code uses.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <glm/mat4x4.hpp>
#include <glm/gtc/quaternion.hpp>

namespace demolab {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
};

inline const Quaternion kIdentityRotation{1.f, 0.f, 0.f, 0.f};

struct Bounds {
    Vector3 center{0.f};
    Vector3 extents{0.f};  // half size
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.f; }
    void Encapsulate(const Vector3& p);
    bool Contains(const Vector3& p) const;
    Vector3 ClosestPoint(const Vector3& p) const;
};

// World box of a local box carried by a matrix: the box around its eight transformed corners.
Bounds TransformBounds(const Bounds& local, const Matrix4& m);

Quaternion EulerDegrees(const Vector3& euler);  // applied z, x, y like the editor's inspector

}  // namespace demolab
