#pragma once
// Turns the authored catalogue into the game's assets: the ten MaterialTypes with their surfaces,
// one block template per builder shape, one inert level template per level (a root with its
// MapInstance and MapCompaign and a block for each record) grouped into packs, and the materials
// of the fragments' cut faces. Meshes, materials and collision shapes are shared by every block.
#include <memory>
#include <string>
#include <vector>

#include "common/BuildObject.h"
#include "common/MapPackSO.h"
#include "common/MaterialType.h"
#include "game/Catalogue.h"
#include "platform/core/Graphics.h"
#include "platform/core/Object.h"

namespace demolab {

class GameObject;
class Transform;

struct LevelContent {
    std::vector<MaterialTypePtr> materials;  // map text order
    std::vector<BuildObject> shapes;         // map text order; gameTemplate is the block template
    std::vector<std::shared_ptr<MapPackSO>> packs;
    MaterialPtr innerMat;           // cut faces of two-material fragments
    MaterialPtr emptyMat2;          // placeholder cut faces while templates are built
    Ref<GameObject> templatesRoot;  // inert holder of every block and level template
    Ref<GameObject> startTemplate;  // the structure standing at start, when the scene authors one
    std::vector<MapEndDef> mapEnds;
    Bounds levelBox;
    float groundY = 0.5f;
    int levelCount = 0;
    int blockCount = 0;
};

// Builds everything as inert templates under one root in the current scene. Blocks of a level
// whose record names an unknown material or shape are reported and the level is skipped.
LevelContent BuildLevelContent(const CatalogueData& data);

// A live or template block of one material at a cell centre, under `parent`.
GameObject* MakeBlock(const BuildObject& shape, const MaterialTypePtr& material, const Vector3& position,
                      Transform* parent);

// The render surface of a catalogue material.
MaterialPtr MakeSurface(const MaterialDef& def);

}  // namespace demolab
