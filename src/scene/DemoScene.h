#pragma once
// A showcase scene until the game's own scene exists: terrain with trees, blocks of every
// material, a sun with shadows, a wood fire with its light, and a small HUD.

namespace demolab {

class Scene;

void BuildDemoScene(Scene& scene);

}  // namespace demolab
