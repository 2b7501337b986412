#pragma once
// The player's part of the game scene: the three cameras and the physics body, the in-play touch
// controls, the settings screen with its stored values, and the desktop keys.
#include "platform/core/Math.h"

namespace demolab {

class GameObject;
class MobileControls;
class Text;
class Transform;

struct PlayerSceneLinks {
    GameObject* player = nullptr;     // PlayerController, PlayerShooting (tag "MainCamera")
    GameObject* interface = nullptr;  // the canvas root
    MobileControls* controls = nullptr;
    GameObject* levelView = nullptr;  // pack and level browser with its START button
    GameObject* pauseMenu = nullptr;
    GameObject* sun = nullptr;  // lowered graphics switch its shadows off
    Text* speedLvlT = nullptr;
};

// The start view: the structure standing at start, seen a little from above.
inline const Vector3 kStartViewFrom{-4.f, 9.f, -25.f};
inline const Vector3 kStartViewAt{0.f, 2.5f, 0.f};

// Cameras and body under the player's object (call before the scene wakes).
void BuildPlayerRig(GameObject* player);
// Everything on screen the player part owns, wired to the controller, the shooting component, the
// game manager and the map manager (call before the scene wakes).
void BuildPlayerInterface(const PlayerSceneLinks& links);

// A level started without the campaign puts the player into play (the preview camera goes, the
// controls come up) and closes the level view.
void ConnectSandboxStart(GameObject* mapManager, GameObject* levelView);

// Scenario actions aim, move, look, jump, form, set_setting, press; report sections player and
// settings.
void RegisterPlayerRunnerHooks();

}  // namespace demolab
