/*
 * Generates tree geometry in code: a tapered trunk, a conifer crown of stacked cones and a lumpy
 * ball for a broadleaf crown. Each call allocates a new mesh, gives it one submesh, appends faces
 * to it and computes the bounds last, once the positions are in. Trunk and conifer are made of
 * AddBand rings, while the broadleaf crown builds its own quads. Faces do not share vertices,
 * because each needs its own flat normal.
 */
#include "platform/terrain/TreeMeshes.h"

#include <cmath>
#include <glm/geometric.hpp>

#include "platform/core/Random.h"

namespace demolab {
namespace {
constexpr float kTau = 6.2831853f;

// Adds a ring-to-ring band (or a cone when r1 is 0) around the y axis, flat shaded per side.
void AddBand(Mesh& m, float y0, float r0, float y1, float r1, int sides, float v0, float v1) {
    for (int i = 0; i < sides; ++i) {
        const float a0 = kTau * static_cast<float>(i) / static_cast<float>(sides);
        const float a1 = kTau * static_cast<float>(i + 1) / static_cast<float>(sides);
        const Vector3 p00(std::cos(a0) * r0, y0, std::sin(a0) * r0),
            p01(std::cos(a1) * r0, y0, std::sin(a1) * r0);
        const Vector3 p10(std::cos(a0) * r1, y1, std::sin(a0) * r1),
            p11(std::cos(a1) * r1, y1, std::sin(a1) * r1);
        const float am = (a0 + a1) * 0.5f;
        // Taper tilts the normal: narrowing from 1 to 0 over a height of 2 gives 0.5, leaning up,
        // and a widening band gives a negative slope, facing down. The floor keeps the division
        // finite.
        const float slope = (r0 - r1) / std::max(0.001f, y1 - y0);
        const Vector3 n = glm::normalize(Vector3(std::cos(am), slope, std::sin(am)));
        const uint32_t b = static_cast<uint32_t>(m.positions.size());
        for (const Vector3& p : {p00, p01, p11, p10}) {
            m.positions.push_back(p);
            m.normals.push_back(n);
        }
        const float u0 = static_cast<float>(i) / static_cast<float>(sides);
        const float u1 = static_cast<float>(i + 1) / static_cast<float>(sides);
        m.uvs.push_back({u0 * 2, v0});
        m.uvs.push_back({u1 * 2, v0});
        m.uvs.push_back({u1 * 2, v1});
        m.uvs.push_back({u0 * 2, v1});
        // Both triangles wind counter-clockwise seen from outside. When r1 is 0 the second has no
        // area and the first alone forms the side of the cone.
        for (uint32_t k : {0u, 2u, 1u, 0u, 3u, 2u}) m.submeshes[0].push_back(b + k);
    }
}
}  // namespace

MeshPtr MakeTreeTrunkMesh(float height, float radius, int sides) {
    auto m = std::make_shared<Mesh>();
    m->name = "TreeTrunk";
    m->submeshes.resize(1);
    AddBand(*m, -0.2f, radius * 1.25f, height, radius * 0.6f, sides, 0.f, height);
    m->RecalculateBounds();
    return m;
}

MeshPtr MakeConiferCrownMesh(float base, float height, float radius, int tiers, int sides) {
    auto m = std::make_shared<Mesh>();
    m->name = "ConiferCrown";
    m->submeshes.resize(1);
    // The factor 1.45 makes tiers overlap. With base 0, height 3 and 3 tiers, tierH is 1.45 and
    // the tiers start at 0, 0.8 and 1.6; the last tip would reach 3.05, so the min below holds it
    // at 3.
    const float tierH = height / static_cast<float>(tiers) * 1.45f;
    for (int t = 0; t < tiers; ++t) {
        const float f = static_cast<float>(t) / static_cast<float>(tiers);
        const float y0 = base + height * f * 0.8f;
        const float r = radius * (1.f - f * 0.55f);
        AddBand(*m, y0, r * 0.3f, y0 + 0.15f, r, sides, 0.f, 0.2f);  // underside skirt
        AddBand(*m, y0 + 0.15f, r, std::min(base + height, y0 + tierH), 0.f, sides, 0.f, 2.f);
    }
    m->RecalculateBounds();
    return m;
}

MeshPtr MakeBroadleafCrownMesh(float centre, float radius, uint32_t seed) {
    auto m = std::make_shared<Mesh>();
    m->name = "BroadleafCrown";
    m->submeshes.resize(1);
    const int segs = 12, rings = 8;
    // Shifts the noise sample per seed; seeds 101 apart give the same crown.
    const float off = static_cast<float>(seed % 101);
    auto point = [&](int i, int j) {
        // The modulo maps column 12 onto column 0, so the seam closes exactly.
        const float th = kTau * static_cast<float>(i % segs) / static_cast<float>(segs);
        const float ph = 3.14159265f * static_cast<float>(j) / static_cast<float>(rings);
        const Vector3 dir(std::sin(ph) * std::cos(th), std::cos(ph), std::sin(ph) * std::sin(th));
        const float lump = 0.8f + 0.45f * PerlinNoise(dir.x * 2.2f + off, dir.z * 2.2f + dir.y * 1.7f + off);
        return Vector3(0, centre, 0) + dir * Vector3(radius * lump, radius * lump * 0.85f, radius * lump);
    };
    // Flat shaded quads: a faceted, painterly crown.
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < segs; ++i) {
            const Vector3 a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1), d = point(i, j + 1);
            Vector3 n = glm::cross(c - a, b - a);
            // In the top ring a and b coincide at the pole, so the first cross product is zero and
            // normalizing it would give NaN; d replaces b there.
            if (glm::length(n) < 1e-6f) n = glm::cross(d - a, c - a);
            n = glm::normalize(n);
            // Turns the normal away from the crown's centre, since the cross product above points
            // inward for this corner order.
            if (glm::dot(n, (a + c) * 0.5f - Vector3(0, centre, 0)) < 0) n = -n;
            const uint32_t base = static_cast<uint32_t>(m->positions.size());
            for (const Vector3& p : {a, b, c, d}) {
                m->positions.push_back(p);
                m->normals.push_back(n);
            }
            m->uvs.push_back({0, 0});
            m->uvs.push_back({1, 0});
            m->uvs.push_back({1, 1});
            m->uvs.push_back({0, 1});
            for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) m->submeshes[0].push_back(base + k);
        }
    m->RecalculateBounds();
    return m;
}

}  // namespace demolab
