#pragma once
// The one game scene, authored in code: the managers in their start-up order, the player, and
// the interface (on-screen controls, pause menus, time-speed panel, freeze overlay, message
// panel, input blocker) as widgets under one canvas.
#include <functional>

#include "scene/GameWorld.h"
#include "scene/LevelSystems.h"
#include "scene/OnlineCore.h"

namespace demolab {

class GameObject;
class Canvas;

struct GameSceneObjects {
    GameObject* gameManager = nullptr;  // GameManager, TimerClock
    GameObject* multiplayer = nullptr;  // MultiplayerManager
    GameObject* explosives = nullptr;   // SoundManager, VFXManager, BlastContent
    GameObject* fire = nullptr;         // FlameEngine, FireContent, FireBudget, flame and trigger parents
    GameObject* services = nullptr;     // AnalyticsManager
    GameObject* weapons = nullptr;      // MoneyManager, Weaponry, SlotsWeaponry, gun templates
    GameObject* campaign = nullptr;     // CampaignManager and its screens
    GameObject* player = nullptr;       // PlayerController, PlayerShooting (tag "MainCamera")
    GameObject* interface = nullptr;    // Canvas, UserLogger and every widget
    GameObject* builder = nullptr;      // Builder with the shape and material catalogues
    Canvas* canvas = nullptr;
    LevelSystemsObjects level;  // MapManager, DebriManager, ground, map ends, first structure
    GameWorldObjects world;     // terrain, sun, wind; the camera sits on the player
    OnlineCoreObjects online;   // the room manager's links, the lobby and room screens' logic
};

// Builds the scene into the current Scene. Every object is created asleep; `beforeWake` runs once
// all exist and are linked (authored-value overrides go there), then the roots wake in start-up
// order, so each manager's creation step sees its authored values and references.
GameSceneObjects BuildGameScene(const std::function<void(GameSceneObjects&)>& beforeWake = {});

// Registers the runner's report sections, scenario actions and settings of the scene's systems.
// BuildGameScene calls it; calling it again is harmless.
void RegisterGameSceneRunnerHooks();

}  // namespace demolab
