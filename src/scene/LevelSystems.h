#pragma once
// The level side of the game scene: the map manager with the catalogue, the debris manager, the
// ground's collider, the map-end volumes and the structure that stands at start (pack 0, level 0),
// plus the runner hooks (scenario actions, report sections, settings) of these systems.
#include <memory>
#include <vector>

namespace demolab {

class GameObject;
struct CatalogueData;
struct LevelContent;

struct LevelSystemsObjects {
    GameObject* mapManager = nullptr;     // MapManager
    GameObject* debrisManager = nullptr;  // DebriManager; the demolished templates become its children
    GameObject* ground = nullptr;         // static box on layer 4, top at the ground height
    std::vector<GameObject*> mapEnds;     // trigger boxes with MapEnd
    GameObject* structure = nullptr;      // MapManager.currentMap: a copy of pack 0, level 0
    // Every root above, created asleep (inactive). Wake them in this order, after the game manager
    // and before the campaign manager (which reads MapManager.instance when it is created).
    std::vector<GameObject*> roots;
    std::shared_ptr<LevelContent> content;  // materials, block shapes, packs
};

// Adds the level systems to the current scene from an already loaded catalogue, or from the
// content directory found by FindContentDir().
LevelSystemsObjects AddLevelSystems(const CatalogueData& data);
LevelSystemsObjects AddLevelSystems();

// Scenario actions select_pack, select_level, start_level, break_block, impulse; report sections
// level, progress, fragments, joints, physics; settings DebriManager.* . Calling it again is harmless.
void RegisterLevelRunnerHooks();

}  // namespace demolab
