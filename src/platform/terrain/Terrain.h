#pragma once
// Terrain component: places terrain data in the world (its transform's position is the corner).
#include <vector>

#include "platform/core/Component.h"
#include "platform/terrain/TerrainData.h"

namespace demolab {

class Terrain final : public Component {
    DEMOLAB_COMPONENT(Terrain)
  public:
    TerrainDataPtr terrainData;
    MaterialPtr materialTemplate;  // ground material; the renderer uses its own grass look when null
    bool drawTreesAndFoliage = true;
    bool castShadows = true;

    // World height of the surface under a world point (x and z used); the corner height outside.
    float SampleHeight(const Vector3& worldPosition) const;
    // World position of a tree instance.
    Vector3 TreeWorldPosition(const TreeInstance& tree) const;

    static const std::vector<Terrain*>& activeTerrains();
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace demolab
