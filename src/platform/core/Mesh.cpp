/*
 * Builds cube, sphere and plane meshes on the CPU and measures them. Each builder fills positions,
 * normals and uvs in step, so one index addresses all three, and writes its triangles into a
 * single sub-mesh. RecalculateBounds comes last, when the positions are complete, and the mesh is
 * returned as a pointer to const.
 */
#include "platform/core/Mesh.h"

#include <atomic>
#include <cmath>
#include <glm/geometric.hpp>

namespace demolab {

uint64_t Mesh::NextId() {
    // Atomic, so meshes built on several threads still get distinct ids; counting starts at 1.
    static std::atomic<uint64_t> next{1};
    return next++;
}

void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        bounds = {};
        return;
    }
    // Starting from a real position keeps the origin out of the box when the mesh lies away from
    // it.
    Vector3 lo = positions[0], hi = positions[0];
    for (const Vector3& p : positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    bounds.center = (lo + hi) * 0.5f;
    bounds.extents = (hi - lo) * 0.5f;
}

size_t Mesh::TriangleCount() const {
    size_t n = 0;
    for (auto& s : submeshes) n += s.size() / 3;
    return n;
}

MeshPtr MakeCubeMesh() {
    auto m = std::make_shared<Mesh>();
    m->name = "Cube";
    m->submeshes.resize(1);
    const Vector3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& normal : n) {
        // Two axes spanning the face, chosen so (u x v) == normal keeps the winding outward.
        Vector3 u = std::abs(normal.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        // For normal (1, 0, 0), u is (0, 1, 0) and v becomes (0, 0, 1); u x v gives the normal
        // back.
        Vector3 v = glm::cross(normal, u);
        u = glm::cross(v, normal);
        const uint32_t base = static_cast<uint32_t>(m->positions.size());
        const float c[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (auto& k : c) {
            // Faces do not share vertices, so each keeps its own flat normal: 24 vertices in all.
            m->positions.push_back(normal * 0.5f + u * (0.5f * k[0]) + v * (0.5f * k[1]));
            m->normals.push_back(normal);
            m->uvs.push_back({(k[0] + 1) * 0.5f, (k[1] + 1) * 0.5f});
        }
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m->submeshes[0].push_back(base + i);
    }
    m->RecalculateBounds();
    return m;
}

MeshPtr MakeSphereMesh(int segments, int rings) {
    auto m = std::make_shared<Mesh>();
    m->name = "Sphere";
    m->submeshes.resize(1);
    const float pi = 3.14159265358979f;
    for (int r = 0; r <= rings; ++r) {
        float phi = pi * static_cast<float>(r) / static_cast<float>(rings);
        // The inclusive end repeats the first column at th = 2 pi, so the texture coordinate can
        // reach 1 at the seam. 16 segments and 12 rings make 17 * 13 = 221 vertices. Both counts
        // are divisors and must be at least 1.
        for (int s = 0; s <= segments; ++s) {
            float th = 2 * pi * static_cast<float>(s) / static_cast<float>(segments);
            Vector3 n(std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th));
            m->positions.push_back(n * 0.5f);
            m->normals.push_back(n);
            m->uvs.push_back({static_cast<float>(s) / static_cast<float>(segments),
                              static_cast<float>(r) / static_cast<float>(rings)});
        }
    }
    const uint32_t w = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r)
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            uint32_t a = r * w + s, b = a + w;
            // Wound to face outward. At each pole one triangle of the pair collapses, as its
            // ring's points coincide.
            for (uint32_t i : {a, a + 1, b, a + 1, b + 1, b}) m->submeshes[0].push_back(i);
        }
    m->RecalculateBounds();
    return m;
}

MeshPtr MakePlaneMesh(float size, int cells) {
    auto m = std::make_shared<Mesh>();
    m->name = "Plane";
    m->submeshes.resize(1);
    const uint32_t w = static_cast<uint32_t>(cells + 1);
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) {
            float fx = static_cast<float>(x) / static_cast<float>(cells),
                  fz = static_cast<float>(z) / static_cast<float>(cells);
            m->positions.push_back({(fx - 0.5f) * size, 0, (fz - 0.5f) * size});
            m->normals.push_back({0, 1, 0});
            // Scaled by size, so under a repeating sampler a texture repeats once per unit instead
            // of stretching.
            m->uvs.push_back({fx * size, fz * size});
        }
    for (uint32_t z = 0; z < static_cast<uint32_t>(cells); ++z)
        for (uint32_t x = 0; x < static_cast<uint32_t>(cells); ++x) {
            uint32_t a = z * w + x, b = a + w;
            // b lies towards +z and a + 1 towards +x, so the winding faces +y like the normals.
            for (uint32_t i : {a, b, a + 1, a + 1, b, b + 1}) m->submeshes[0].push_back(i);
        }
    m->RecalculateBounds();
    return m;
}

}  // namespace demolab
