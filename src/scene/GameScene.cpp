/*
 * Assembles the playable scene in code and registers what a scripted run can do to it.
 * BuildGameScene first builds the interface, collecting its widgets in one InterfaceParts, then
 * creates the managers and copies those references into their fields, so nothing is looked up by
 * name. Buttons reach the managers through their instance pointers at the moment of the press,
 * which lets the interface exist before any manager does. The roots stay inactive until the
 * caller's hook has run and are then woken in a fixed order. The hooks change the time speed, the
 * freeze and some authored values, and report the game's state.
 */
#include "scene/GameScene.h"

#include <nlohmann/json.hpp>

#include "destruction/DebriManager.h"
#include "explosives/ExplosivesSystems.h"
#include "fire/FireSystems.h"
#include "game/GameManager.h"
#include "game/LevelContent.h"
#include "game/MapManager.h"
#include "game/MoneyRunner.h"
#include "game/TimerClock.h"
#include "multiplayer/MultiplayerManager.h"
#include "multiplayer/OnlineRunner.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"
#include "player/MobileControls.h"
#include "player/PlayerController.h"
#include "builder/BuilderRunner.h"
#include "scene/BuilderScene.h"
#include "scene/CampaignScene.h"
#include "scene/OnlineScene.h"
#include "scene/PlayerScene.h"
#include "common/RunnerHooks.h"
#include "scene/SceneWidgets.h"
#include "scene/AdsScene.h"
#include "services/AdsRunner.h"
#include "services/AnalyticsManager.h"
#include "services/UserLogger.h"
#include "scene/WeaponScene.h"
#include "weapons/PlayerShooting.h"
#include "weapons/WeaponRunner.h"

namespace demolab {
namespace {

// Widgets come from the scene's one kit (SceneWidgets); a button's action goes through the
// singletons so a pressed button never holds a stale pointer.
using namespace ui;

// Takes a member function pointer so that a button names its action in one line: the pause button
// passes &GameManager::PauseMenu. A press while no manager exists does nothing.
void WithGameManager(void (GameManager::*op)()) {
    if (GameManager::instance) (GameManager::instance->*op)();
}

// Created asleep: nothing wakes until the whole scene is linked.
GameObject* Root(const char* name) {
    GameObject* go = GameObject::Create(name);
    // Set before the caller adds any component, so a manager's creation step waits for
    // BuildGameScene to wake the root instead of running with empty references.
    go->SetActive(false);
    return go;
}

// ---------------------------------------------------------------- interface

struct InterfaceParts {
    // The Build functions below fill this struct and BuildGameScene copies from it into the
    // managers. It is a local there, so whatever has to last must be copied before the function
    // returns.
    Ref<GameObject> pauseMenu, mpPauseMenu, freezeEffect, uiBlocker, logCanvas, playerCount, timerPanel;
    Ref<Text> speedT, speedLvlT, logT, playerCountT, timerT;
    // Level view and counters.
    Ref<GameObject> levelView;
    // progressT is the first row of the counter panel and progressT2 the larger label at the top
    // centre; both end up in DebriManager.
    Ref<Text> packNameT, curLevelT, currentMPmapT, progressT, progressT2, progressBestT;
    Ref<Text> objectsAmount, debrisT, blocksT, frozT, combT;
};

// The flag is the direction of browsing: "<<" and "<" pass false, ">>" and ">" pass true.
void WithMapManager(void (MapManager::*op)(bool), bool arg) {
    if (MapManager::instance) (MapManager::instance->*op)(arg);
}

// Pack and level browsing with the live structure as preview, and the start button.
void BuildLevelView(GameObject* ui, InterfaceParts& parts) {
    GameObject* view = Widget("LevelView", ui->transform(), At({0.5f, 0.f}, {0, 95}, {560, 150}));
    Panel(view, Color{0.08f, 0.09f, 0.12f, 0.8f});
    Transform* v = view->transform();
    parts.packNameT = Label("PackName", v, At({0.5f, 1.f}, {0, -24}, {380, 36}), "", 26.f);
    MakeButton("PrevPack", v, At({0.f, 1.f}, {45, -24}, {70, 40}), "<<",
               [] { WithMapManager(&MapManager::NextPackID, false); });
    MakeButton("NextPack", v, At({1.f, 1.f}, {-45, -24}, {70, 40}), ">>",
               [] { WithMapManager(&MapManager::NextPackID, true); });
    parts.curLevelT = Label("LevelNumber", v, At({0.5f, 0.5f}, {0, 0}, {200, 36}), "1/1", 24.f);
    MakeButton("PrevLevel", v, At({0.f, 0.5f}, {45, 0}, {70, 40}), "<",
               [] { WithMapManager(&MapManager::NextMapID, false); });
    MakeButton("NextLevel", v, At({1.f, 0.5f}, {-45, 0}, {70, 40}), ">",
               [] { WithMapManager(&MapManager::NextMapID, true); });
    // The view is not reached through a singleton, so the handler keeps a Ref and tests it before
    // use.
    Ref<GameObject> viewRef(view);
    MakeButton("StartButton", v, At({0.5f, 0.f}, {0, 28}, {220, 44}), "START", [viewRef] {
        // Without a map manager the view stays open, so START does not leave the player with
        // neither a level nor the browser.
        if (!MapManager::instance) return;
        MapManager::instance->StartSelectedLevel();
        if (viewRef) viewRef->SetActive(false);
    });
    parts.levelView = view;
    // Attached to the interface and not to the view, so the label does not vanish when START hides
    // the view.
    parts.currentMPmapT = Label("RoomMap", ui->transform(), At({0.5f, 1.f}, {0, -80}, {300, 30}), "", 20.f);

    // Destruction progress and the physics counters.
    GameObject* stats = Widget("Counters", ui->transform(), At({1.f, 1.f}, {-110, -150}, {200, 170}));
    Panel(stats, Color{0.08f, 0.09f, 0.12f, 0.6f}, false);
    Transform* st = stats->transform();
    // Places a row by its number, 22 units apart, measured from the panel's top: row 0 sits at -16
    // and row 6 at -16 - 22 * 6 = -148, which still fits the panel's height of 170. An eighth row
    // would land at -170, on the edge, and needs a taller panel.
    auto line = [&](const char* name, int row, float size = 18.f) {
        return Label(name, st, At({0.f, 1.f}, {100, -16.f - 22.f * static_cast<float>(row)}, {190, 22}), "",
                     size, TextAnchor::MiddleLeft);
    };
    parts.progressT = line("Progress", 0, 20.f);
    parts.objectsAmount = line("Phys", 1);
    parts.debrisT = line("Debris", 2);
    parts.blocksT = line("Blocks", 3);
    parts.frozT = line("Frozen", 4);
    parts.combT = line("Combined", 5);
    parts.progressBestT = line("Best", 6);
    parts.progressT2 = Label("ProgressBig", ui->transform(), At({0.5f, 1.f}, {0, -110}, {240, 36}), "", 26.f);
}

// Gathers the touch controls under one full-size object and links them into its MobileControls.
// The two speed labels leave through `parts` instead, because BuildGameScene hands them to
// GameManager.
void BuildOnScreenControls(GameObject* ui, InterfaceParts& parts) {
    GameObject* controls = Widget("MobileControls", ui->transform(), Fill());
    auto* mc = controls->AddComponent<MobileControls>();
    Transform* c = controls->transform();

    GameObject* crosshair = Widget("Crosshair", c, At({0.5f, 0.5f}, {0, 0}, {24, 24}));
    auto* cross = crosshair->AddComponent<Image>();
    cross->sprite = "crosshair";
    // The crosshair covers the screen centre; as a raycast target it would catch presses meant for
    // what lies beneath it.
    cross->raycastTarget = false;
    mc->crosshair = crosshair;

    mc->pauseBtn = MakeButton("PauseButton", c, At({1.f, 1.f}, {-50, -40}, {70, 50}), "II",
                              [] { WithGameManager(&GameManager::PauseMenu); });

    // The time-speed button opens the panel; the panel's close button gives the button back.
    GameObject* speedBtn = MakeButton("TimeSpeedButton", c, At({0.f, 1.f}, {60, -40}, {90, 50}), "", {});
    parts.speedLvlT = Label("SpeedLevelText", speedBtn->transform(), Fill(), "2", 26.f);
    GameObject* speedPanel = Widget("TimeSpeedPanel", c, At({0.f, 1.f}, {210, -40}, {380, 56}));
    Panel(speedPanel, Color{0.08f, 0.09f, 0.12f, 0.8f});
    Transform* sp = speedPanel->transform();
    // ChangeSpeedLevel takes an argument, so WithGameManager, which accepts functions without one,
    // cannot be used here.
    MakeButton("SlowerButton", sp, At({0.f, 0.5f}, {35, 0}, {60, 44}), "<", [] {
        if (GameManager::instance) GameManager::instance->ChangeSpeedLevel(false);
    });
    parts.speedT = Label("SpeedText", sp, At({0.f, 0.5f}, {115, 0}, {90, 44}), "0.45X", 24.f);
    MakeButton("FasterButton", sp, At({0.f, 0.5f}, {195, 0}, {60, 44}), ">", [] {
        if (GameManager::instance) GameManager::instance->ChangeSpeedLevel(true);
    });
    MakeButton("FreezeButton", sp, At({0.f, 0.5f}, {285, 0}, {100, 44}), "FREEZE",
               [] { WithGameManager(&GameManager::SwitchFreezeTime); });
    // Both handlers below share these Refs and are mirror images: after either press, one of the
    // button and the panel is active and the other is not.
    Ref<GameObject> speedBtnRef(speedBtn), speedPanelRef(speedPanel);
    MakeButton("CloseButton", sp, At({1.f, 0.5f}, {-28, 0}, {44, 44}), "X", [speedBtnRef, speedPanelRef] {
        if (speedPanelRef) speedPanelRef->SetActive(false);
        if (speedBtnRef) speedBtnRef->SetActive(true);
    });
    // Attached only now because the handler needs the panel, which did not exist when the button
    // was made with an empty action.
    speedBtn->GetComponent<Button>()->onClick.AddListener([speedBtnRef, speedPanelRef] {
        if (speedPanelRef) speedPanelRef->SetActive(true);
        if (speedBtnRef) speedBtnRef->SetActive(false);
    });
    mc->timeSpeedBtn = speedBtn;
    mc->timeSpeedPanel = speedPanel;
}

// Both RESUME buttons call GameManager::BackToGame, so a change there affects the single-player
// and the online menu alike.
void BuildMenus(GameObject* ui, InterfaceParts& parts) {
    Transform* u = ui->transform();
    // Single-player pause menu: the game is frozen while it is open.
    GameObject* pause = Widget("PauseMenu", u, Fill());
    Panel(pause, Color{0.f, 0.f, 0.f, 0.6f});
    Label("Title", pause->transform(), At({0.5f, 0.5f}, {0, 120}, {400, 60}), "PAUSED", 40.f);
    MakeButton("ResumeButton", pause->transform(), At({0.5f, 0.5f}, {0, 20}, {260, 60}), "RESUME",
               [] { WithGameManager(&GameManager::BackToGame); });
    MakeButton("QuitButton", pause->transform(), At({0.5f, 0.5f}, {0, -60}, {260, 60}), "QUIT",
               [] { WithGameManager(&GameManager::QuitGame); });
    // Switched off on its own account, so waking the interface root later does not show the menu.
    pause->SetActive(false);
    parts.pauseMenu = pause;

    // Online pause menu: time keeps running for everybody.
    GameObject* mpPause = Widget("MP_PauseMenu", u, Fill());
    Panel(mpPause, Color{0.f, 0.f, 0.f, 0.45f});
    Label("Title", mpPause->transform(), At({0.5f, 0.5f}, {0, 120}, {400, 60}), "MENU", 40.f);
    MakeButton("ResumeButton", mpPause->transform(), At({0.5f, 0.5f}, {0, 20}, {260, 60}), "RESUME",
               [] { WithGameManager(&GameManager::BackToGame); });
    mpPause->SetActive(false);
    parts.mpPauseMenu = mpPause;
}

// Later children lie over earlier ones, so the order of the calls is the drawing order: the menus
// are built after the controls and the level view and therefore cover both.
GameObject* BuildInterface(InterfaceParts& parts, Canvas*& canvasOut) {
    GameObject* ui = Root("Interface");
    ui->set_layer(layers::kUi);
    canvasOut = ui->AddComponent<Canvas>();
    Transform* u = ui->transform();

    // Drawn first, so it tints the view behind the controls.
    GameObject* freeze = Widget("FreezeEffect", u, Fill());
    Panel(freeze, Color{0.55f, 0.8f, 1.f, 0.18f}, false);
    freeze->SetActive(false);
    parts.freezeEffect = freeze;

    BuildOnScreenControls(ui, parts);

    GameObject* timerPanel = Widget("TimerPanel", u, At({0.5f, 1.f}, {0, -36}, {150, 44}));
    Panel(timerPanel, Color{0.08f, 0.09f, 0.12f, 0.7f}, false);
    parts.timerT = Label("TimerText", timerPanel->transform(), Fill(), "00:00", 26.f);
    timerPanel->SetActive(false);
    parts.timerPanel = timerPanel;

    parts.playerCountT = Label("PlayerCountText", u, At({1.f, 1.f}, {-160, -40}, {120, 40}), "", 20.f);

    BuildLevelView(ui, parts);
    BuildMenus(ui, parts);

    GameObject* log = Widget("LogCanvas", u, At({0.5f, 0.f}, {0, 90}, {720, 54}));
    Panel(log, Color{0.05f, 0.05f, 0.07f, 0.8f}, false);
    parts.logT = Label("LogText", log->transform(), Fill(), "", 22.f);
    log->SetActive(false);
    parts.logCanvas = log;

    // Last, so it lies over everything: while active no widget gets input.
    GameObject* blocker = Widget("UIBlocker", u, Fill());
    // Not switched off here, unlike the menus and the message panel. GameManager receives it as
    // uiBlocker, and the report's "ui_blocked" reads its active state.
    Panel(blocker, Color{0.f, 0.f, 0.f, 0.25f}, true);
    parts.uiBlocker = blocker;

    // Sits on the interface root and not on LogCanvas, so hiding the message panel does not put
    // the logger to sleep with it.
    auto* logger = ui->AddComponent<UserLogger>();
    logger->logCanvas = parts.logCanvas;
    logger->logT = parts.logT;
    return ui;
}

// ---------------------------------------------------------------- runner hooks

Status RunSpeed(const ScenarioStep& step) {
    // A failed read is returned unchanged, and RunDueSteps then ends the run with its message. The
    // level is passed on as an absolute value: "level": 3 calls ForceSetSpeedLevel(3) whatever the
    // current speed is.
    int level = 0;
    if (Status s = step.ReadInt("level", 1, 5, level); !s) return s;
    if (!GameManager::instance) return Fail("there is no game manager");
    GameManager::instance->ForceSetSpeedLevel(static_cast<uint8_t>(level));
    return Status();
}

Status RunFreeze(const ScenarioStep& step) {
    // Names the wanted state, where the FREEZE button calls SwitchFreezeTime with no argument, so
    // a scenario need not know whether time is frozen already.
    bool on = false;
    if (Status s = step.ReadBool("on", on); !s) return s;
    if (!GameManager::instance) return Fail("there is no game manager");
    GameManager::instance->SetTimeFreeze(on);
    return Status();
}

template <class T>
T* SceneSingleton() {
    // Settings are applied while the roots are still asleep, so the component is searched for in
    // the scene, inactive objects included, rather than through an instance pointer. Without a
    // scene or a match the result is null and the setting skips its write.
    Scene* s = Scene::Current();
    return s ? s->FindObjectOfType<T>(true) : nullptr;
}

}  // namespace

// Declared outside the unnamed namespace on purpose: inside it, these would be different
// functions, local to this source file.
void RegisterDebrisRunnerHooks();
void RegisterSupportRunnerHooks();

void RegisterGameSceneRunnerHooks() {
    // GameSession::Prepare calls this before it loads a scenario, because steps and settings are
    // looked up by name, and BuildGameScene calls it again. A registration added here must
    // therefore stand being repeated.
    RegisterLevelRunnerHooks();
    RegisterDebrisRunnerHooks();
    RegisterSupportRunnerHooks();
    RegisterCampaignRunnerHooks();
    RegisterExplosivesRunnerHooks();
    RegisterFireRunnerHooks();
    RegisterPlayerRunnerHooks();
    RegisterWeaponRunnerHooks();
    RegisterMoneyRunnerHooks();
    RegisterAdsRunnerHooks();
    RegisterOnlineRunnerHooks();
    RegisterBuilderRunnerHooks();
    // The check runs before the first frame and RunSpeed at the step's time; both carry the range
    // 1 to 5, so change them together.
    RegisterScenarioAction("speed", {"level"}, RunSpeed,
                           [](const ScenarioStep& step) { return step.CheckInt("level", 1, 5); });
    RegisterScenarioAction("freeze", {"on"}, RunFreeze,
                           [](const ScenarioStep& step) { return step.CheckBool("on"); });
    RegisterScenarioAction("quit", {}, [](const ScenarioStep&) {
        if (GameManager::instance)
            GameManager::instance->QuitGame();
        else
            Application::Quit();
        return Status();
    });

    // The range is that of uint8_t, so the cast cannot wrap. Like the settings below, it writes
    // the field directly and may run twice: before the roots wake and again after the pending
    // starts.
    RegisterIntSetting("GameManager.curSpeedState", 0, 255, [](long long v) {
        if (auto* gm = SceneSingleton<GameManager>()) gm->curSpeedState = static_cast<uint8_t>(v);
    });
    RegisterFloatSetting("GameManager.scatter", 0.0, 100.0, [](double v) {
        if (auto* gm = SceneSingleton<GameManager>()) gm->scatter = static_cast<float>(v);
    });
    RegisterFloatSetting("GameManager.objectHealth", 0.0, 1e6, [](double v) {
        if (auto* gm = SceneSingleton<GameManager>()) gm->objectHealth = static_cast<float>(v);
    });
    RegisterBoolSetting("AnalyticsManager.disableAnalytics", [](bool v) {
        if (auto* am = SceneSingleton<AnalyticsManager>()) am->disableAnalytics = v;
    });

    RegisterReportSection("game", [] {
        nlohmann::json j = nlohmann::json::object();
        GameManager* gm = GameManager::instance;
        // Without a manager the section still has all its keys: false for the flags and 1 for the
        // health.
        j["time_freeze"] = gm ? gm->timeFreeze : false;
        j["paused"] = gm && ((gm->pauseMenu && gm->pauseMenu->activeSelf()) ||
                             (gm->MP_pauseMenu && gm->MP_pauseMenu->activeSelf()));
        j["ui_blocked"] = gm && gm->uiBlocker && gm->uiBlocker->activeSelf();
        j["object_health"] = gm ? gm->objectHealth : 1.f;
        UserLogger* logger = UserLogger::instance;
        // The text counts only while the panel is showing; a message left in a hidden panel is
        // reported as null.
        const bool showing = logger && logger->logCanvas && logger->logCanvas->activeSelf() && logger->logT;
        j["message"] = showing ? nlohmann::json(logger->logT->text) : nlohmann::json(nullptr);
        return j;
    });
}

GameSceneObjects BuildGameScene(const std::function<void(GameSceneObjects&)>& beforeWake) {
    RegisterGameSceneRunnerHooks();
    GameSceneObjects out;
    InterfaceParts ui;

    // Comes first because the managers below are given its texts and panels.
    out.interface = BuildInterface(ui, out.canvas);

    out.gameManager = Root("GameManager");
    auto* gm = out.gameManager->AddComponent<GameManager>();
    gm->pauseMenu = ui.pauseMenu;
    gm->MP_pauseMenu = ui.mpPauseMenu;
    gm->speedT = ui.speedT;
    gm->speedLvlT = ui.speedLvlT;
    gm->freezeEffect = ui.freezeEffect;
    gm->uiBlocker = ui.uiBlocker;
    auto* clock = out.gameManager->AddComponent<TimerClock>();
    clock->timerT = ui.timerT;

    // The blast content comes before the levels: their barrels use its effect.
    out.explosives = AddExplosivesSystems();
    out.fire = AddFireSystems();
    // The level systems: the map manager must exist before the campaign manager, which reads it.
    out.level = AddLevelSystems();
    // Without a map manager the labels stay unlinked and the build goes on. With one, a first pack
    // of 12 levels makes the level label start as "1/12".
    if (auto* mm = out.level.mapManager ? out.level.mapManager->GetComponent<MapManager>() : nullptr) {
        mm->packNameT = ui.packNameT;
        mm->curLevelT = ui.curLevelT;
        mm->currentMPmapT = ui.currentMPmapT;
        // The structure standing at start is level 1 of the first pack.
        if (ui.curLevelT) ui.curLevelT->text = "1/" + std::to_string(mm->LevelCount(0));
    }
    if (auto* dm =
            out.level.debrisManager ? out.level.debrisManager->GetComponent<DebriManager>() : nullptr) {
        dm->progressT = ui.progressT;
        dm->progressT2 = ui.progressT2;
        dm->progressBestT = ui.progressBestT;
        dm->objectsAmount = ui.objectsAmount;
        dm->debrisT = ui.debrisT;
        dm->blocksT = ui.blocksT;
        dm->frozT = ui.frozT;
        dm->combT = ui.combT;
    }

    out.multiplayer = Root("MultiplayerManager");
    out.multiplayer->AddComponent<MultiplayerManager>()->playerCountT = ui.playerCountT;

    out.services = Root("Services");
    out.services->AddComponent<AnalyticsManager>();

    out.player = Root("Player");
    out.player->set_tag("MainCamera");
    out.player->AddComponent<PlayerController>();
    out.player->AddComponent<PlayerShooting>();
    BuildPlayerRig(out.player);
    // The terrain and the camp fire are both placed at this height, so it has to be the level's
    // own ground height; 0.5 stands in when there is no level content.
    out.world = BuildGameWorld(out.player, out.level.content ? out.level.content->groundY : 0.5f);
    {
        PlayerSceneLinks links;
        links.player = out.player;
        links.interface = out.interface;
        // The interface is still asleep, so the search has to include inactive objects.
        auto controls = out.interface->GetComponentsInChildren<MobileControls>(true);
        links.controls = controls.empty() ? nullptr : controls.front();
        links.levelView = ui.levelView.get();
        links.pauseMenu = ui.pauseMenu.get();
        links.sun = out.world.sun;
        if (links.controls) BuildPlayerInterface(links);
        ConnectSandboxStart(out.level.mapManager, ui.levelView.get());
        WeaponSceneLinks weapons{out.player, out.interface, links.controls, ui.levelView.get(),
                                 out.level.mapManager};
        // Built before the campaign and the ads scene because both are given out.weapons.
        out.weapons = BuildWeaponScene(weapons);
        CampaignSceneLinks campaign{out.interface,           ui.levelView.get(), out.gameManager,
                                    out.level.debrisManager, out.weapons,        links.controls};
        campaign.player = out.player;
        out.campaign = BuildCampaignScene(campaign);
        BuildAdsScene({out.services, out.interface, out.weapons});
    }
    // Receives `out` as filled so far: the roots above are set, while out.builder is still null.
    out.online = BuildOnlineCore(out);
    BuildOnlineScene(out.online, {out.interface, ui.levelView.get(), out.campaign, out.level.mapManager});

    out.builder = AddBuilderScene(out.level.content.get(), out.interface, ui.levelView.get());

    // The last chance to change authored values before the creation steps read them; BuildInto
    // applies the --set overrides here. An empty function is allowed.
    if (beforeWake) beforeWake(out);

    // Start-up order: the game manager first, then the level systems, the other managers, the
    // player, the interface.
    out.gameManager->SetActive(true);
    out.explosives->SetActive(true);
    out.fire->SetActive(true);
    // Woken before the list below, which begins with the campaign, because the campaign manager
    // reads the map manager.
    for (GameObject* root : out.level.roots) root->SetActive(true);
    // The order of this list is the wake order, and null entries are skipped. A new root must be
    // added here or it stays asleep.
    for (GameObject* root :
         {out.campaign, out.multiplayer, out.services, out.weapons, out.player, out.builder, out.interface})
        if (root) root->SetActive(true);
    return out;
}

}  // namespace demolab
