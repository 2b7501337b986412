#pragma once
// The blasts' side of the game scene: the sound and explosion-effect limiters and the blast
// content (effect, barrel and charge templates), plus the runner's scenario actions `explode`,
// `place_charge`, `detonate` and the report section `explosions`.
namespace demolab {

class GameObject;

// Creates the holder object asleep (wake it with the other managers) and builds the blast content
// at once, so that level templates made after it can place barrels with their effect.
GameObject* AddExplosivesSystems();

void RegisterExplosivesRunnerHooks();

}  // namespace demolab
