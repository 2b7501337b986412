/*
 * Projects a mesh onto a plane facing a fixed viewer and writes each face turned towards that
 * viewer as one shaded polygon.
 */
#include "game/ShapePicture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/geometric.hpp>

namespace demolab {

std::string ShapePictureSprite(const Mesh& solid) {
    const Vector3 eye = glm::normalize(Vector3(1.f, 0.9f, 1.6f));  // towards the viewer
    // Crossing with the world's up keeps `right` horizontal, so upright edges stay upright in the
    // picture.
    const Vector3 right = glm::normalize(glm::cross(Vector3(0.f, 1.f, 0.f), eye));
    const Vector3 up = glm::cross(eye, right);
    const Vector3 light = glm::normalize(Vector3(0.4f, 1.f, 0.7f));
    // The unit cube's outline sets the scale for every shape.
    float half = 0.f;
    // The three bits of `i` choose the corner's signs. `half` becomes the cube's largest reach
    // from the centre, so 0.42 / half below keeps the cube within 0.08 to 0.92.
    for (int i = 0; i < 8; ++i) {
        const Vector3 c((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
        half = std::max({half, std::abs(glm::dot(c, right)), std::abs(glm::dot(c, up))});
    }
    std::string out = "poly:";
    char buf[32];
    const size_t n = solid.positions.size();
    // Consecutive vertices with exactly equal normals are taken as one face.
    for (size_t start = 0; start < n;) {
        size_t end = start + 1;
        while (end < n && solid.normals[end] == solid.normals[start]) ++end;
        const Vector3 normal = solid.normals[start];
        // Drops faces turned away or seen edge-on, and runs too short for a polygon.
        if (end - start >= 3 && glm::dot(normal, eye) > 1e-4f) {
            if (out.size() > 5) out += ';';
            // Shades run from 0.45 for a face away from the light to 1.00 facing it.
            std::snprintf(buf, sizeof buf, "%.2f", 0.45f + 0.55f * std::max(0.f, glm::dot(normal, light)));
            out += buf;
            for (size_t i = start; i < end; ++i) {
                const Vector3& p = solid.positions[i];
                std::snprintf(buf, sizeof buf, ",%.3f,%.3f", 0.5f + 0.42f * glm::dot(p, right) / half,
                              0.5f + 0.42f * glm::dot(p, up) / half);
                out += buf;
            }
        }
        start = end;
    }
    return out;
}

}  // namespace demolab
