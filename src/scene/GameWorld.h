#pragma once
// What surrounds a level: the terrain with its trees, the sun, the wind and the player's camera.
// GL-free data; the window draws it when there is one.

namespace demolab {

class GameObject;

struct GameWorldObjects {
    GameObject* terrain = nullptr;
    GameObject* sun = nullptr;
    GameObject* wind = nullptr;
    GameObject* campfire = nullptr;
};

// Puts the camera on `player` (the player's object, tagged MainCamera) looking at the level.
GameWorldObjects BuildGameWorld(GameObject* player, float groundY);

}  // namespace demolab
