// The player's screens in the whole game scene, clicked through the UI event system as a finger
// or the mouse would, on a desktop-sized and on a phone-sized screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game/CampaignManager.h"
#include "destruction/DebriManager.h"
#include "weapons/SlotsWeaponry.h"
#include "weapons/Weaponry.h"
#include "game/GameManager.h"
#include "game/MapManager.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PreferenceStore.h"
#include "multiplayer/MultiplayerManager.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/TouchOnly.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UILayout.h"
#include "platform/ui/Widgets.h"
#include "player/DesktopControls.h"
#include "player/MobileControls.h"
#include "player/PlayerController.h"
#include "prefs/TempPrefs.h"
#include "services/AdsManager.h"
#include "scene/GameScene.h"
#include "weapons/PlayerShooting.h"

using namespace demolab;
using demolab::testing::TempPrefs;

namespace {

struct ScreensTest : ::testing::Test {
    void SetUp() override {
        Time::Reset();
        InputSystem::Reset();
        Application::ResetQuit();
        MultiplayerManager::SetConnected(false);
        PlayerController::modes = {};
        TouchOnly::touchSeen = false;
        PreferenceStore::SetInt("SandboxMode", 1);  // these screens are played free
    }
    void TearDown() override {
        PlayerController::modes = {};
        MultiplayerManager::SetConnected(false);
        InputSystem::Reset();
    }
    void Build(Vector2 screen) {
        events.SetScreenSize(screen);
        PreferenceStore::SetInt(AdsManager::kNpaKey, 1);  // a player who answered the consent panel
        objects = BuildGameScene();
        Frames(1);
    }
    void Frames(int n, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) {
            InputSystem::Update();
            scene.Tick(dt);
        }
    }
    // The showing control of that name (the topmost when several share it).
    GameObject* Showing(const std::string& name) {
        GameObject* found = nullptr;
        for (Canvas* c : UIEventSystem::CanvasesInOrder()) {
            std::vector<GameObject*> order;
            UIEventSystem::CollectDrawOrder(c->gameObject(), order);
            for (GameObject* go : order)
                if (go->name() == name && go->activeInHierarchy()) found = go;
        }
        return found;
    }
    // A tap in the middle of the control; fails when it is not showing, off screen or covered.
    void Tap(const std::string& name, int finger = 0) {
        GameObject* go = Showing(name);
        ASSERT_NE(go, nullptr) << name << " is not showing";
        const UIRect r = UILayout::ScreenRect(go->transform(), events.screenSize());
        const Vector2 at = r.center();
        ASSERT_TRUE(at.x > 0 && at.y > 0 && at.x < events.screenSize().x && at.y < events.screenSize().y)
            << name << " is off screen";
        GameObject* hit = events.Raycast(at);
        ASSERT_TRUE(hit && hit->transform()->IsChildOf(go->transform()))
            << name << " is covered by " << (hit ? hit->name() : "nothing");
        events.PointerDown(finger, at);
        events.PointerUp(finger, at);
    }
    TempPrefs prefs;
    Scene scene;
    UIEventSystem events;
    GameSceneObjects objects;
};

TEST_F(ScreensTest, TheLayoutFollowsThePhaseOfTheGame) {
    Build({1280, 720});
    MobileControls* mc = MobileControls::instance;
    ASSERT_NE(mc, nullptr);
    EXPECT_STREQ(mc->layoutName(), "none");
    EXPECT_FALSE(mc->gameObject()->activeSelf());

    struct Case {
        const char* phase;
        bool campaign, online;
        bool fire, pause, crosshair, timeSpeed;
    } cases[] = {
        {"spectator", false, false, false, true, false, true},
        {"play", false, false, true, true, true, true},
        {"spectator", true, false, false, true, false, false},
        {"play", true, false, true, true, true, false},
        {"spectator", false, true, false, true, false, false},
        {"building", false, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        mc->DisableControls();
        PlayerController::modes.campaignMode = [c] { return c.campaign; };
        MultiplayerManager::SetConnected(c.online);
        GameManager::instance->ForceSetSpeedLevel(5);
        const std::string phase = c.phase;
        if (phase == "building") {
            mc->BuildingMode();
        } else {
            mc->SpectatorMode();
            if (phase == "play") mc->StartPlacementCampaign();
        }
        const std::string what = phase + (c.campaign ? " campaign" : "") + (c.online ? " online" : "");
        EXPECT_STREQ(mc->layoutName(), c.phase) << what;
        EXPECT_TRUE(mc->gameObject()->activeSelf()) << what;
        EXPECT_EQ(mc->fireBtn->activeSelf(), c.fire) << what;
        EXPECT_EQ(mc->pauseBtn->activeSelf(), c.pause) << what;
        EXPECT_EQ(mc->crosshair->activeSelf(), c.crosshair) << what;
        EXPECT_EQ(mc->timeSpeedBtn->activeSelf(), c.timeSpeed) << what;
        // Campaign and online spectators watch at speed level 3.
        if (phase == "spectator" && (c.campaign || c.online)) {
            EXPECT_EQ(GameManager::instance->curSpeedState, 3) << what;
            EXPECT_FALSE(mc->timeSpeedPanel->activeSelf()) << what;
        }
    }
    // With the time-speed panel open, the button that opens it stays hidden.
    PlayerController::modes = {};
    MultiplayerManager::SetConnected(false);
    mc->timeSpeedPanel->SetActive(true);
    mc->SpectatorMode();
    EXPECT_FALSE(mc->timeSpeedBtn->activeSelf());
}

// Every in-play control, tapped on a desktop-sized and a phone-sized screen.
TEST_F(ScreensTest, EveryControlWorksOnADesktopAndAPhoneSizedScreen) {
    for (Vector2 screen : {Vector2(1280, 720), Vector2(800, 480)}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(screen.x)) + "x" +
                     std::to_string(static_cast<int>(screen.y)));
        PreferenceStore::DeleteAll();
        PreferenceStore::SetInt("SandboxMode", 1);
        Build(screen);
        PlayerController* pc = PlayerController::instance;
        PlayerShooting* shooting = PlayerShooting::instance;
        GameManager* gm = GameManager::instance;

        Tap("SettingsButton");  // from the level view
        EXPECT_TRUE(Showing("SettingsScreen"));
        Tap("BackButton");
        EXPECT_FALSE(Showing("SettingsScreen"));

        Tap("StartButton");
        Frames(2);
        EXPECT_STREQ(pc->formName(), "body");
        EXPECT_STREQ(MobileControls::instance->layoutName(), "play");
        EXPECT_FALSE(Showing("LevelView"));

        Tap("FireButton");
        EXPECT_EQ(shooting->shotsFired, 1u);
        // The detonate button shows with a timed weapon: pick the bomb from the slot bar.
        Tap("SlotsButton");
        Tap("Slot_Bomb");
        Tap("DetonateButton");
        EXPECT_EQ(shooting->detonationsStarted, 1u);

        // Jump is held while the finger is down.
        GameObject* jump = Showing("JumpButton");
        ASSERT_NE(jump, nullptr);
        const Vector2 j = UILayout::ScreenRect(jump->transform(), screen).center();
        events.PointerDown(1, j);
        EXPECT_EQ(pc->verticalMovement, 1);
        events.PointerUp(1, j);
        EXPECT_EQ(pc->verticalMovement, 0);

        // A finger in the lower-left corner walks: the stick appears under it.
        const Vector2 thumb(screen.x * 0.12f, screen.y * 0.18f);
        events.PointerDown(2, thumb);
        events.PointerMove(2, thumb + Vector2(0.f, 60.f));
        Frames(20);
        EXPECT_TRUE(pc->inputFrame || pc->physRB->velocity().z > 0.1f);
        events.PointerUp(2, thumb + Vector2(0.f, 60.f));

        // A drag elsewhere turns the view.
        const float yaw0 = pc->m_TargetCameraState.yaw;
        const Vector2 mid(screen.x * 0.45f, screen.y * 0.6f);
        events.PointerDown(3, mid);
        events.PointerMove(3, mid + Vector2(60.f, 0.f));
        events.PointerUp(3, mid + Vector2(60.f, 0.f));
        EXPECT_GT(pc->m_TargetCameraState.yaw, yaw0);

        // The fire stick aims and fires once the reload (0.85 s of real time) has passed; letting
        // go fires once more, whatever the reload.
        Frames(60);
        GameObject* stick = Showing("FireJoystick");
        ASSERT_NE(stick, nullptr);
        const Vector2 s = UILayout::ScreenRect(stick->transform(), screen).center();
        const uint64_t shots = shooting->shotsFired;
        events.PointerDown(4, s);
        events.PointerMove(4, s + Vector2(40.f, 20.f));
        Frames(1);
        EXPECT_EQ(shooting->shotsFired, shots + 1);
        events.PointerUp(4, s + Vector2(40.f, 20.f));
        EXPECT_EQ(shooting->shotsFired, shots + 2);

        Tap("TimeSpeedButton");
        Tap("FasterButton");
        EXPECT_EQ(gm->curSpeedState, 3);
        Tap("CloseButton");

        Tap("PauseButton");
        EXPECT_TRUE(gm->pauseMenu->activeSelf());
        Tap("SettingsButton");
        EXPECT_TRUE(Showing("SettingsScreen"));
        Tap("FreeCamToggle");
        EXPECT_STREQ(pc->formName(), "free");
        EXPECT_TRUE(PreferenceStore::HasKey("FreeCam"));
        Tap("BackButton");
        Tap("LevelsButton");
        EXPECT_STREQ(pc->formName(), "preview");
        EXPECT_TRUE(Showing("LevelView"));
        EXPECT_FALSE(gm->timeFreeze);
        scene.DestroyAll();
    }
}

TEST_F(ScreensTest, OnAKeyboardSpaceAndTheLeftMouseButtonFireAndTheRightDoesNot) {
    Build({1280, 720});
    MapManager* mm = MapManager::instance;
    ASSERT_NE(mm, nullptr);
    mm->StartSelectedLevel();
    Frames(2);
    PlayerShooting* shooting = PlayerShooting::instance;
    ASSERT_EQ(shooting->shotsFired, 0u);
    InputSystem::QueueMouseButton(MouseButton::Right, true);
    InputSystem::QueueMouseButton(MouseButton::Right, false);
    Frames(1);
    EXPECT_EQ(shooting->shotsFired, 0u);
    InputSystem::QueueMouseButton(MouseButton::Left, true);
    Frames(1);
    InputSystem::QueueMouseButton(MouseButton::Left, false);
    Frames(1);
    EXPECT_EQ(shooting->shotsFired, 1u);
    InputSystem::QueueKey(Key::Space, true);
    Frames(1);
    InputSystem::QueueKey(Key::Space, false);
    Frames(1);
    EXPECT_EQ(shooting->shotsFired, 2u);
}

TEST_F(ScreensTest, CCapturesTheMouseAndEscapeReleasesItAndPauses) {
    Build({1280, 720});
    MapManager::instance->StartSelectedLevel();
    Frames(2);
    PlayerController* pc = PlayerController::instance;
    auto* desktop = pc->GetComponent<DesktopControls>();
    ASSERT_NE(desktop, nullptr);

    // Without capture the mouse looks only while the right button is held.
    Frames(1);
    EXPECT_FALSE(pc->mouseLook);
    InputSystem::QueueMouseButton(MouseButton::Right, true);
    Frames(1);
    EXPECT_TRUE(pc->mouseLook);
    InputSystem::QueueMouseButton(MouseButton::Right, false);
    Frames(1);
    EXPECT_FALSE(pc->mouseLook);

    InputSystem::QueueKey(Key::C, true);
    InputSystem::QueueKey(Key::C, false);
    Frames(1);
    EXPECT_TRUE(desktop->captured());
    EXPECT_TRUE(InputSystem::cursorLocked());
    EXPECT_FALSE(InputSystem::cursorVisible());
    EXPECT_TRUE(pc->mouseLook);
    EXPECT_TRUE(events.ignoreMouse);  // the hidden cursor presses nothing

    InputSystem::QueueKey(Key::Escape, true);
    InputSystem::QueueKey(Key::Escape, false);
    Frames(1);
    EXPECT_FALSE(desktop->captured());
    EXPECT_FALSE(InputSystem::cursorLocked());
    EXPECT_TRUE(GameManager::instance->pauseMenu->activeSelf());
    // Paused: the keys leave the view alone (a time freeze alone would not).
    const float z0 = pc->m_TargetCameraState.z;
    const float yaw0 = pc->m_TargetCameraState.yaw;
    InputSystem::QueueKey(Key::W, true);
    Frames(10);
    InputSystem::QueueKey(Key::W, false);
    Frames(1);
    EXPECT_FLOAT_EQ(pc->m_TargetCameraState.z, z0);
    EXPECT_FLOAT_EQ(pc->m_TargetCameraState.yaw, yaw0);
    // C does not capture; Escape again resumes.
    InputSystem::QueueKey(Key::C, true);
    InputSystem::QueueKey(Key::C, false);
    Frames(1);
    EXPECT_FALSE(desktop->captured());
    InputSystem::QueueKey(Key::Escape, true);
    InputSystem::QueueKey(Key::Escape, false);
    Frames(1);
    EXPECT_FALSE(GameManager::instance->pauseMenu->activeSelf());
}

// At 4 frames a second a 60 ms tap is pressed and let go between two frames: it still fires or
// jumps, from every device.
TEST_F(ScreensTest, TapsShorterThanASlowFrameStillCount) {
    constexpr float kSlowFrame = 0.25f;
    Build({1280, 720});
    MapManager::instance->StartSelectedLevel();
    Frames(4);
    PlayerShooting* shooting = PlayerShooting::instance;
    PlayerController* pc = PlayerController::instance;
    ASSERT_STREQ(pc->formName(), "body");
    InputSystem::QueueGamepadConnected(true);
    InputSystem::QueueMousePosition({640.f, 400.f});  // over the view
    Frames(1);
    struct Tap {
        const char* what;
        std::function<void(bool down)> press;
        bool fires;
    } taps[] = {
        {"Space", [](bool d) { InputSystem::QueueKey(Key::Space, d); }, true},
        {"left button", [](bool d) { InputSystem::QueueMouseButton(MouseButton::Left, d); }, true},
        {"right trigger",
         [](bool d) { InputSystem::QueueGamepadTrigger(GamepadTrigger::Right, d ? 1.f : 0.f); }, true},
        {"E", [](bool d) { InputSystem::QueueKey(Key::E, d); }, false},
        {"pad south", [](bool d) { InputSystem::QueueGamepadButton(GamepadButton::South, d); }, false},
    };
    for (const Tap& t : taps) {
        SCOPED_TRACE(t.what);
        Frames(8, kSlowFrame);  // settled, reloaded
        const uint64_t shots = shooting->shotsFired;
        const float y0 = pc->physBody->position().y;
        t.press(true);
        t.press(false);
        float top = y0;
        for (int i = 0; i < 6; ++i) {
            Frames(1, kSlowFrame);
            top = std::max(top, pc->physBody->position().y);
        }
        if (t.fires) {
            EXPECT_EQ(shooting->shotsFired, shots + 1);
        } else {
            EXPECT_GT(top - y0, 0.3f) << "no jump";
            EXPECT_EQ(pc->verticalMovement, 0) << "the jump did not end";
        }
    }
}

// One screen at a time: the top menu alone takes input and nothing of play shows over or under it.
TEST_F(ScreensTest, OneScreenAtATime) {
    Build({1280, 720});
    auto drawn = [](const std::string& name) {
        for (Canvas* c : UIEventSystem::CanvasesInOrder()) {
            std::vector<GameObject*> order;
            UIEventSystem::CollectDrawOrder(c->gameObject(), order);
            for (GameObject* go : order)
                if (go->name() == name) return true;
        }
        return false;
    };
    auto centre = [&](const std::string& name) {
        GameObject* go = Showing(name);
        return go ? UILayout::ScreenRect(go->transform(), events.screenSize()).center() : Vector2(-1.f);
    };
    GameManager* gm = GameManager::instance;
    CampaignManager* cm = CampaignManager::instance;
    cm->sandboxModTgl->SetIsOn(false);

    // The settings over the level view: the balance bar does not lie over them, every row is reached.
    Tap("SettingsButton");
    EXPECT_FALSE(drawn("BalancePanel"));
    for (const char* row : {"SensitivitySlider", "CameraSpeedSlider", "FlamesSlider", "DebrisSlider",
                            "EffectsVolumeSlider", "Fps60Toggle", "FreeCamToggle", "BackButton"}) {
        GameObject* hit = events.Raycast(centre(row));
        EXPECT_TRUE(hit && hit->transform()->IsChildOf(Showing(row)->transform())) << row << " is covered";
    }
    Tap("BackButton");
    EXPECT_TRUE(drawn("BalancePanel"));

    // The shot picker: nothing of play shows through it.
    Tap("StartButton");
    Frames(3);
    ASSERT_TRUE(Showing("WeaponPicker"));
    for (const char* hud : {"SlotsButton", "FireButton", "RunPanel", "PauseButton"})
        EXPECT_FALSE(drawn(hud)) << hud << " shows through the picker";
    Tap("AddButton");
    Tap("PickerStartButton");
    Frames(2);
    EXPECT_TRUE(drawn("RunPanel"));

    // Paused: FINISH is neither shown nor pressed, by a click or by Enter; Space does not fire.
    DebriManager::instance->FinishLevelButtonSetActive(true);
    Frames(1);
    const Vector2 finish = centre("FinishLevelButton");
    ASSERT_TRUE(drawn("FinishLevelButton"));
    Tap("PauseButton");
    ASSERT_TRUE(gm->pauseMenu->activeSelf());
    EXPECT_FALSE(drawn("FinishLevelButton"));
    EXPECT_FALSE(drawn("RunPanel"));
    events.PointerDown(0, finish);
    events.PointerUp(0, finish);
    InputSystem::QueueKey(Key::Space, true);
    InputSystem::QueueKey(Key::Space, false);
    Frames(2);
    EXPECT_FALSE(cm->endLevelCanvas->activeSelf()) << "FINISH was pressed through the pause menu";
    EXPECT_EQ(PlayerShooting::instance->shotsFired, 0u);
    // The pause menu's focus is its own: Enter presses RESUME, not FINISH.
    InputSystem::QueueKey(Key::Enter, true);
    InputSystem::QueueKey(Key::Enter, false);
    Frames(1);
    EXPECT_FALSE(cm->endLevelCanvas->activeSelf());

    // The level ends while paused (an online host ends it): the end screen alone, then NEXT opens
    // the next level's picker with no pause menu left over.
    Tap("PauseButton");
    ASSERT_TRUE(gm->pauseMenu->activeSelf());
    DebriManager::instance->FinishLevel();
    Frames(2);
    EXPECT_TRUE(cm->endLevelCanvas->activeSelf());
    EXPECT_FALSE(gm->pauseMenu->activeSelf());
    EXPECT_FALSE(drawn("RunPanel"));
    cm->RetryLevel();
    for (int i = 0; i < 8; ++i) Frames(1);
    EXPECT_TRUE(Showing("WeaponPicker"));
    EXPECT_FALSE(gm->pauseMenu->activeSelf());
    EXPECT_FALSE(cm->endLevelCanvas->activeSelf());
}

// The wheel and the number keys change the weapon in play, never behind a menu.
TEST_F(ScreensTest, TheWeaponKeysStayOffBehindAMenu) {
    Build({1280, 720});
    for (const GunPtr& g : Weaponry::instance->guns) g->gunUnlocked = true;
    MapManager::instance->StartSelectedLevel();
    Frames(3);
    SlotsWeaponry* slots = SlotsWeaponry::instance;
    ASSERT_GE(slots->guns.size(), 3u);
    const GunPtr first = slots->pickedGun();
    auto turnAndPress = [] {
        InputSystem::QueueMousePosition({640.f, 360.f});
        InputSystem::QueueMouseScroll({0.f, -1.f});
        InputSystem::QueueKey(Key::Digit3, true);
        InputSystem::QueueKey(Key::Digit3, false);
    };
    GameManager::instance->PauseMenu();
    Frames(1);
    turnAndPress();
    Frames(2);
    EXPECT_EQ(slots->pickedGun(), first) << "changed behind the pause menu";
    GameManager::instance->BackToGame();
    Frames(1);
    turnAndPress();
    Frames(2);
    EXPECT_NE(slots->pickedGun(), first) << "the keys do nothing in play";
}

// The desktop layout: no touch controls until a finger is seen, the developer's counters behind F3,
// Escape on the level view opens the way out, the level is named and marked, SANDBOX stays as left.
TEST_F(ScreensTest, TheDesktopLayoutAndTheLevelView) {
    Build({1280, 720});
    auto drawn = [](const std::string& name) {
        for (Canvas* c : UIEventSystem::CanvasesInOrder()) {
            std::vector<GameObject*> order;
            UIEventSystem::CollectDrawOrder(c->gameObject(), order);
            for (GameObject* go : order)
                if (go->name() == name) return true;
        }
        return false;
    };
    auto press = [](Key k) {
        InputSystem::QueueKey(k, true);
        InputSystem::QueueKey(k, false);
    };
    MapManager* mm = MapManager::instance;
    // The level view: the name of the selected level, and its button marked on the strip.
    GameObject* name = Showing("LevelName");
    ASSERT_NE(name, nullptr);
    Frames(1);
    EXPECT_EQ(name->GetComponent<Text>()->text, mm->SelectedTemplate()->name());
    auto markOf = [&](int level) {
        GameObject* b = Showing("Level" + std::to_string(level + 1));
        return b ? b->GetComponent<Image>()->color : Color{0.f, 0.f, 0.f, 0.f};
    };
    const Color marked = markOf(0);
    EXPECT_NE(marked, markOf(1));
    mm->NextMapID(true);
    Frames(6);
    EXPECT_EQ(name->GetComponent<Text>()->text, mm->SelectedTemplate()->name());
    EXPECT_EQ(markOf(1), marked);
    EXPECT_NE(markOf(0), marked);

    // Escape on the level view: a menu with QUIT; Escape again closes it.
    press(Key::Escape);
    Frames(1);
    ASSERT_TRUE(Showing("LevelMenu"));
    EXPECT_TRUE(Showing("QuitButton"));
    press(Key::Escape);
    Frames(1);
    EXPECT_FALSE(Showing("LevelMenu"));

    // SANDBOX as the player left it, in the next session too.
    CampaignManager::instance->sandboxModTgl->SetIsOn(false);
    scene.DestroyAll();
    Build({1280, 720});
    EXPECT_FALSE(CampaignManager::instance->sandboxModTgl->isOn());
    // A new player starts in the campaign.
    PreferenceStore::DeleteKey("SandboxMode");
    scene.DestroyAll();
    Build({1280, 720});
    EXPECT_FALSE(CampaignManager::instance->sandboxModTgl->isOn());
    CampaignManager::instance->sandboxModTgl->SetIsOn(true);

    // Play on a desktop: the keys, no sticks; a finger brings the touch controls.
    MapManager::instance->StartSelectedLevel();
    Frames(3);
    for (const char* touch : {"MoveJoystick", "JumpButton", "FireButton", "FireJoystick", "DetonateButton"})
        EXPECT_FALSE(drawn(touch)) << touch;
    EXPECT_TRUE(drawn("DesktopHint"));
    EXPECT_FALSE(drawn("Phys"));
    press(Key::F3);
    Frames(1);
    EXPECT_TRUE(drawn("Phys"));
    EXPECT_TRUE(drawn("Progress"));
    const uint64_t detonations = PlayerShooting::instance->detonationsStarted;
    press(Key::X);
    Frames(1);
    EXPECT_EQ(PlayerShooting::instance->detonationsStarted, detonations + 1);
    // The setting asks for them; then a finger brings them without it.
    Toggle* setting = nullptr;
    for (Toggle* t : objects.interface->GetComponentsInChildren<Toggle>(true))
        if (t->gameObject()->name() == "TouchControlsToggle") setting = t;
    ASSERT_NE(setting, nullptr);
    setting->SetIsOn(true);
    EXPECT_TRUE(drawn("FireButton"));
    EXPECT_TRUE(PreferenceStore::HasKey("TouchControls"));
    setting->SetIsOn(false);
    EXPECT_FALSE(drawn("FireButton"));
    events.PointerDown(3, {640.f, 500.f});
    events.PointerUp(3, {640.f, 500.f});
    for (const char* touch : {"MoveJoystick", "JumpButton", "FireButton"}) EXPECT_TRUE(drawn(touch)) << touch;
}

// A structure made afresh reads as intact, and the best is this level's, not the last one's.
TEST_F(ScreensTest, AFreshStructureShowsItsOwnFigures) {
    Build({1280, 720});
    DebriManager* dm = DebriManager::instance;
    CampaignManager* cm = CampaignManager::instance;
    dm->progressT->text = dm->progressT2->text = "47.1%";  // what the last run left
    dm->progressBestT->text = "Best:80.0%";
    PreferenceStore::SetFloat(CampaignManager::ProgressKey(0, 1), 0.25f);
    MapManager::instance->NextMapID(true);
    Frames(6);
    EXPECT_EQ(dm->progressT->text, "0.0%");
    EXPECT_EQ(dm->progressT2->text, "0.0%");
    EXPECT_EQ(dm->progressBestT->text, "Best:25.0%");
    EXPECT_EQ(cm->curLevel, 1);
}

}  // namespace
