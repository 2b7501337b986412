/*
 * Keeps the list of enabled terrains, filled and emptied by OnEnable and OnDisable, and converts
 * between world positions and the terrain data's normalised coordinates, with the transform's
 * position as the corner.
 */
#include "platform/terrain/Terrain.h"

#include <algorithm>

#include "platform/core/GameObject.h"

namespace demolab {
namespace {
std::vector<Terrain*>& Active() {
    static std::vector<Terrain*> list;
    return list;
}
}  // namespace

const std::vector<Terrain*>& Terrain::activeTerrains() {
    return Active();
}
void Terrain::OnEnable() {
    Active().push_back(this);
}
void Terrain::OnDisable() {
    std::erase(Active(), this);
}

float Terrain::SampleHeight(const Vector3& worldPosition) const {
    const Vector3 origin = transform()->position();
    if (!terrainData) return origin.y;
    const Vector3& s = terrainData->size;
    const float nx = (worldPosition.x - origin.x) / s.x;
    // Not clamped here: GetInterpolatedHeight clamps, so a point outside takes the height of the
    // nearest edge.
    const float nz = (worldPosition.z - origin.z) / s.z;
    return origin.y + terrainData->GetInterpolatedHeight(nx, nz);
}

Vector3 Terrain::TreeWorldPosition(const TreeInstance& tree) const {
    const Vector3 origin = transform()->position();
    if (!terrainData) return origin;
    return origin + tree.position * terrainData->size;
}

}  // namespace demolab
