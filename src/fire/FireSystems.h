#pragma once
// The fire's side of the game scene: the fire engine with its content, the parents of flames,
// fire triggers and burning trees, the terrain tree fire and the fire light budget; plus the
// runner's scenario actions `ignite`, `extinguish`, `wind`, the report section `fire` and the
// FlameEngine settings.
namespace demolab {

class GameObject;

// Creates the fire root asleep (wake it with the other managers) with its content built.
GameObject* AddFireSystems();

void RegisterFireRunnerHooks();

}  // namespace demolab
