#pragma once
// Terrain data: a square heightfield and the trees painted on it. Shared between terrains and
// kept free of any GPU state; the renderer re-uploads when version() changes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Graphics.h"
#include "platform/core/Math.h"
#include "platform/core/Mesh.h"
#include "platform/core/Object.h"

namespace demolab {

class GameObject;

// One painted tree. position is normalised to 0..1 within the terrain (y too); rotation is in
// radians about the vertical axis.
struct TreeInstance {
    Vector3 position{0.f};
    float widthScale = 1.f;
    float heightScale = 1.f;
    float rotation = 0.f;
    Color color{1, 1, 1, 1};
    Color lightmapColor{1, 1, 1, 1};
    int prototypeIndex = 0;
};

// A kind of tree: the meshes the terrain draws, and an optional scene template that can stand in
// for an instance (fire replaces a terrain tree by a copy of it).
struct TreePrototype {
    std::string name;
    MeshPtr trunkMesh;
    MeshPtr crownMesh;
    MaterialPtr trunkMaterial;
    MaterialPtr crownMaterial;
    Ref<GameObject> prefab;
};

class TerrainData {
  public:
    // resolution x resolution samples, heights normalised 0..1 of size.y.
    void SetResolution(int resolution);
    int heightmapResolution() const { return resolution_; }
    Vector3 size{400.f, 40.f, 400.f};

    float GetHeight(int x, int z) const;  // normalised sample, clamped indices
    void SetHeight(int x, int z, float normalised);
    const std::vector<float>& heights() const { return heights_; }
    // World-unit height above the terrain origin at a normalised point, bilinear.
    float GetInterpolatedHeight(float nx, float nz) const;
    // Surface normal at a normalised point.
    Vector3 GetInterpolatedNormal(float nx, float nz) const;

    std::vector<TreePrototype> treePrototypes;
    const std::vector<TreeInstance>& treeInstances() const { return trees_; }
    void SetTreeInstances(std::vector<TreeInstance> trees);
    int treeInstanceCount() const { return static_cast<int>(trees_.size()); }
    TreeInstance GetTreeInstance(int index) const;  // out of range: a default instance
    void SetTreeInstance(int index, const TreeInstance& tree);
    void AddTreeInstance(const TreeInstance& tree);

    // A mesh of the heightfield in terrain-local units (origin at the terrain's corner), one
    // vertex per sample. Also usable as a collision mesh.
    MeshPtr BuildMesh() const;

    uint64_t heightsVersion() const { return heightsVersion_; }
    uint64_t treesVersion() const { return treesVersion_; }

  private:
    int resolution_ = 0;
    std::vector<float> heights_;
    std::vector<TreeInstance> trees_;
    uint64_t heightsVersion_ = 1;
    uint64_t treesVersion_ = 1;
};

using TerrainDataPtr = std::shared_ptr<TerrainData>;

// The game's ground: a flat play area over -80..80 on x and z at height 0, rising into hills
// beyond it, with trees of the standard prototypes scattered outside the play area and a forest
// whose edge stands at x = 30 on the east side of the field.
TerrainDataPtr MakeDemolabTerrainData(uint32_t seed = 7);

}  // namespace demolab
