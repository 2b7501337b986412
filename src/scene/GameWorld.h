#pragma once
// What surrounds a level: the terrain with its trees, the sun and the wind.
// GL-free data; the window draws it when there is one.

namespace demolab {

class GameObject;

struct GameWorldObjects {
    GameObject* terrain = nullptr;
    GameObject* sun = nullptr;
    GameObject* wind = nullptr;
    GameObject* campfire = nullptr;
};

// `player` is the player's object (tagged MainCamera); its cameras are built with the player.
GameWorldObjects BuildGameWorld(GameObject* player, float groundY);

}  // namespace demolab
