#pragma once
// CPU-side mesh data. Immutable once built and shared (shared_ptr<const Mesh>) between
// every copy that draws or collides with it; the renderer uploads it lazily.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace demolab {

struct Mesh {
    std::string name;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    // One index list (triangles) per sub-mesh; sub-mesh i is drawn with material slot i.
    std::vector<std::vector<uint32_t>> submeshes;
    Bounds bounds;
    uint64_t id = NextId();  // stable identity for GPU caches

    void RecalculateBounds();
    size_t TriangleCount() const;
    static uint64_t NextId();
};

using MeshPtr = std::shared_ptr<const Mesh>;

// Primitive builders (unit sizes, centred on the origin).
MeshPtr MakeCubeMesh();
MeshPtr MakeSphereMesh(int segments = 16, int rings = 12);
MeshPtr MakePlaneMesh(float size, int cells = 1);

}  // namespace demolab
