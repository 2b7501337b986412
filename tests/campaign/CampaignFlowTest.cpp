// The campaign played through the input layer on the whole game scene: keys, pad and touch reach
// the menus as the window's events do.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "destruction/DebriManager.h"
#include "destruction/Destructable.h"
#include "game/CampaignManager.h"
#include "game/MapManager.h"
#include "game/MoneyManager.h"
#include "multiplayer/MultiplayerManager.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UILayout.h"
#include "platform/ui/Widgets.h"
#include "player/MapPreviewCamera.h"
#include "player/PlayerController.h"
#include "prefs/TempPrefs.h"
#include "services/AdsManager.h"
#include "scene/GameScene.h"
#include "common/RunnerHooks.h"
#include "weapons/Weaponry.h"

namespace demolab::test {
namespace {

using demolab::testing::TempPrefs;

constexpr int kMaxPresses = 16;  // more than any screen has widgets in one direction

struct CampaignFlowTest : ::testing::Test {
    void SetUp() override {
        Time::Reset();
        Application::ResetQuit();
        MultiplayerManager::SetConnected(false);
        InputSystem::Reset();
        ui.SetScreenSize({1280.f, 720.f});
        PreferenceStore::SetInt("SandboxMode", 1);        // these screens are played free
        PreferenceStore::SetInt(AdsManager::kNpaKey, 1);  // a player who answered the consent panel
        objects = BuildGameScene();
        Frames(10);
        ASSERT_NE(FocusNavigator::instance, nullptr);
        cm = CampaignManager::instance;
        ASSERT_NE(cm, nullptr);
    }
    void TearDown() override { InputSystem::Reset(); }

    void Frame() {
        InputSystem::Update();
        scene.Tick(1.f / 60.f);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Tap(Key k) {
        InputSystem::QueueKey(k, true);
        Frame();
        InputSystem::QueueKey(k, false);
        Frame();
    }
    void Tap(GamepadButton b) {
        InputSystem::QueueGamepadButton(b, true);
        Frame();
        InputSystem::QueueGamepadButton(b, false);
        Frame();
    }
    std::string Focused() const {
        GameObject* go = FocusNavigator::instance->focusedObject();
        return go ? go->name() : "";
    }
    // Presses `k` until a widget whose name starts with `name` has the focus.
    bool MoveTo(Key k, const std::string& name) {
        for (int i = 0; i < kMaxPresses; ++i) {
            if (Focused().rfind(name, 0) == 0) return true;
            Tap(k);
        }
        return Focused().rfind(name, 0) == 0;
    }
    GameObject* Find(const std::string& name) const {
        for (Transform* t : objects.interface->GetComponentsInChildren<Transform>(true))
            if (t->gameObject()->name() == name) return t->gameObject();
        return nullptr;
    }
    bool Showing(const std::string& name) const {
        GameObject* go = Find(name);
        return go && go->activeInHierarchy();
    }
    // A finger down and up on the widget's centre.
    void Touch(const std::string& name) {
        GameObject* go = Find(name);
        ASSERT_NE(go, nullptr) << name;
        const Vector2 at = UILayout::ScreenRect(go->transform(), ui.screenSize()).center();
        ui.PointerDown(0, at);
        Frame();
        ui.PointerUp(0, at);
        Frame();
    }

    TempPrefs prefs;
    UIEventSystem ui;
    Scene scene;
    GameSceneObjects objects;
    CampaignManager* cm = nullptr;
};

TEST_F(CampaignFlowTest, KeysPadAndTouchPlayALevelFromTheGridToTheNextLevel) {
    // The level select opens with START focused; the sandbox toggle is reached with the arrows.
    EXPECT_EQ(Focused(), "StartButton");
    ASSERT_TRUE(MoveTo(Key::RightArrow, "SandboxToggle"));
    Tap(Key::Enter);
    EXPECT_TRUE(cm->isCampaignMode());

    // Up to the level grid, left to level 1, Enter picks it.
    ASSERT_TRUE(MoveTo(Key::UpArrow, "Level"));
    ASSERT_TRUE(MoveTo(Key::LeftArrow, "Level1"));
    Tap(Key::Enter);
    Frames(3);
    EXPECT_EQ(MapManager::instance->cmapid, 0);

    // START by touch opens the weapon set-up; Escape goes back to the level select, not to pause.
    Touch("StartButton");
    Frames(3);
    ASSERT_TRUE(Showing("WeaponPicker"));
    Tap(Key::Escape);
    EXPECT_FALSE(Showing("WeaponPicker"));
    EXPECT_TRUE(Showing("LevelView"));
    EXPECT_FALSE(Showing("PauseMenu"));
    EXPECT_FALSE(Showing("PlayingCanvas"));
    EXPECT_EQ(Focused(), "StartButton");

    // Enter starts it again; the pad buys a rocket and starts play.
    Tap(Key::Enter);
    Frames(3);
    ASSERT_TRUE(Showing("WeaponPicker"));
    InputSystem::QueueGamepadConnected(true);
    Frame();
    for (int i = 0; i < kMaxPresses && Focused() != "AddButton"; ++i) Tap(GamepadButton::DpadRight);
    ASSERT_EQ(Focused(), "AddButton");
    Tap(GamepadButton::South);
    ASSERT_GT(Weaponry::instance->firePowerInUse, 0);
    ASSERT_TRUE(Showing("PickerStartButton"));
    for (int i = 0; i < kMaxPresses && Focused() != "PickerStartButton"; ++i) Tap(GamepadButton::DpadDown);
    for (int i = 0; i < kMaxPresses && Focused() != "PickerStartButton"; ++i) Tap(GamepadButton::DpadRight);
    ASSERT_EQ(Focused(), "PickerStartButton");
    Tap(GamepadButton::South);
    ASSERT_TRUE(cm->playingCampaign);
    EXPECT_FALSE(Showing("WeaponPicker"));

    // Eight of the ten blocks fall; Space fires the rocket, the last weapon.
    DebriManager* dm = DebriManager::instance;
    ASSERT_EQ(dm->totalDestructables, 10);
    for (int i = 0; i < 8; ++i) {
        ASSERT_FALSE(dm->destructableList.empty());
        dm->destructableList.front()->BreakApart();
        Frame();
    }
    Tap(Key::Space);
    EXPECT_TRUE(Weaponry::instance->AllGunsUsed());
    // FINISH shows once the structure has rested 4 s of game time; A presses it.
    for (int i = 0; i < 60 * 40 && !Showing("FinishLevelButton"); ++i) Frame();
    ASSERT_TRUE(Showing("FinishLevelButton"));
    EXPECT_EQ(Focused(), "FinishLevelButton");
    Tap(GamepadButton::South);

    // The end screen: stars and cash stored, the balance on show, NEXT focused and open.
    ASSERT_TRUE(Showing("EndLevelCanvas"));
    const int stars = PreferenceStore::GetInt("0Level0Stars", 0);
    EXPECT_GE(stars, 3);
    EXPECT_EQ(PreferenceStore::GetInt("TotalStars", 0), stars);
    EXPECT_EQ(MoneyManager::instance->moneyBalance, PreferenceStore::GetInt("MoneyBalance", -1));
    EXPECT_GT(MoneyManager::instance->moneyBalance, 0);
    Frame();
    EXPECT_TRUE(MoneyManager::instance->moneyCanvas->activeInHierarchy());
    EXPECT_EQ(Focused(), "NextLevelButton");
    Tap(Key::Enter);
    Frames(5);
    EXPECT_EQ(cm->curLevel, 1);
    EXPECT_EQ(MapManager::instance->cmapid, 1);
    EXPECT_TRUE(Showing("WeaponPicker"));
    EXPECT_FALSE(Showing("EndLevelCanvas"));
}

TEST_F(CampaignFlowTest, BOnTheEndScreenGoesBackToTheLevelSelect) {
    cm->sandboxModTgl->SetIsOn(false);
    Tap(Key::Enter);  // START
    Frames(3);
    ASSERT_TRUE(Showing("WeaponPicker"));
    cm->StartCampaign();
    DebriManager::instance->FinishLevel();
    ASSERT_TRUE(Showing("EndLevelCanvas"));
    InputSystem::QueueGamepadConnected(true);
    Frame();
    Tap(GamepadButton::East);
    EXPECT_FALSE(Showing("EndLevelCanvas"));
    EXPECT_TRUE(Showing("LevelView"));
    EXPECT_FALSE(Showing("PlayingCanvas"));
    EXPECT_EQ(Focused(), "StartButton");
}

TEST_F(CampaignFlowTest, ThePreviewShowsTheWholeStructureClearOfThePanelsAtEveryWindowShape) {
    GameObject* camGo = PlayerController::instance->mapPreviewCam.get();
    ASSERT_NE(camGo, nullptr);
    const Camera* cam = camGo->GetComponent<Camera>();
    const MapPreviewCamera* framing = camGo->GetComponent<MapPreviewCamera>();
    ASSERT_NE(framing, nullptr);
    struct Level {
        int pack, level;
        const char* name;
    };
    const Vector2 screens[] = {
        {1280.f, 720.f}, {800.f, 480.f}, {1024.f, 768.f}, {2560.f, 1080.f}, {720.f, 1280.f}};
    for (const Level l :
         {Level{0, 4, "Brick Tower"}, Level{2, 0, "Ice Palace"}, Level{0, 0, "Garden Wall"}}) {
        MapManager::instance->SelectLevel(l.pack, l.level);
        // A large level is copied over several frames; the preview frames it once it stands.
        for (int i = 0; i < 600 && MapManager::instance->recreating(); ++i) Frames(1);
        Frames(4);
        GameObject* map = MapManager::instance->currentMap.get();
        ASSERT_NE(map, nullptr);
        bool any = false;
        Bounds box;
        for (MeshRenderer* r : map->GetComponentsInChildren<MeshRenderer>()) {
            const Bounds b = r->bounds();
            if (!any) box = b;
            box.Encapsulate(b.min());
            box.Encapsulate(b.max());
            any = true;
        }
        ASSERT_TRUE(any) << l.name;
        for (const Vector2 size : screens) {
            ui.SetScreenSize(size);
            Frames(2);
            const float aspect = size.x / size.y;
            const ViewWindow w = framing->window();
            // The level view stays below the free window whenever a window is kept.
            if (w.bottom > 0.f) {
                const UIRect view = UILayout::ScreenRect(Find("LevelView")->transform(), size);
                EXPECT_GE(w.bottom + 1e-4f, (view.y + view.height) / size.y) << l.name;
            }
            const Matrix4 vp = cam->projectionMatrix(aspect) * cam->viewMatrix();
            for (int i = 0; i < 8; ++i) {
                const Vector3 sign((i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f);
                const Vector4 clip = vp * Vector4(box.center + sign * box.extents, 1.f);
                const float x = 0.5f * (clip.x / clip.w + 1.f), y = 0.5f * (clip.y / clip.w + 1.f);
                SCOPED_TRACE(::testing::Message()
                             << l.name << " at " << size.x << "x" << size.y << " corner " << i);
                EXPECT_GT(clip.w, 0.f);
                EXPECT_GE(x, w.left - 1e-3f);
                EXPECT_LE(x, w.right + 1e-3f);
                EXPECT_GE(y, w.bottom - 1e-3f);
                EXPECT_LE(y, w.top + 1e-3f);
            }
        }
        ui.SetScreenSize({1280.f, 720.f});
    }
}

TEST_F(CampaignFlowTest, TheFirstLevelShownAtLaunchIsOpenWithItsStatsFilledIn) {
    // Nothing has switched the level yet: the level view shows what the store says from the start.
    ASSERT_TRUE(Showing("StartButton"));
    EXPECT_FALSE(Showing("Locked"));
    EXPECT_TRUE(Showing("Available"));
    GameObject* threshold = Find("Threshold");
    ASSERT_NE(threshold, nullptr);
    const Text* t = threshold->GetComponent<Text>();
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->text.empty());
}

// Scripted starts and finishes meet the rules a player's START and FINISH do: the sandbox may
// enter a level the stars still lock, the campaign may not, and a level ends once per start.
TEST_F(CampaignFlowTest, AScriptedStartClosesTheLevelSelectWhereStartWould) {
    auto run = [](const char* action, const nlohmann::json& step) {
        const ScenarioAction* a = FindScenarioAction(action);
        EXPECT_NE(a, nullptr) << action;
        return a ? a->run(ScenarioStep::Parse(step.dump()).value()) : Fail("no action");
    };
    auto screen = [] {
        for (const ReportSection& r : ReportSections())
            if (r.key == "campaign") return r.fn()["screen"].get<std::string>();
        return std::string("no campaign section");
    };
    EXPECT_EQ(screen(), "level_select");
    struct Case {
        bool sandbox;
        int level;
        const char* refusal;  // "" when the start goes through
    } cases[] = {
        {true, 4, ""},  // locked on a fresh store
        {false, 4, "level 5 of pack 1 is locked: it opens at 6 stars of its pack, and 0 are earned"},
        {false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + (c.sandbox ? " sandbox" : " campaign"));
        EXPECT_TRUE(run("sandbox", {{"on", c.sandbox}}).ok());
        EXPECT_TRUE(run("select_level", {{"pack", 0}, {"level", c.level}}).ok());
        Frames(2);
        const Status started = run("start_level", nlohmann::json::object());
        Frames(3);
        if (*c.refusal) {
            EXPECT_EQ(started.message(), c.refusal);
            EXPECT_EQ(screen(), "level_select");
            EXPECT_TRUE(Showing("StartButton"));
            EXPECT_FALSE(run("finish_level", nlohmann::json::object()).ok());
            continue;
        }
        EXPECT_TRUE(started.ok()) << started.message();
        EXPECT_FALSE(Showing("LevelView"));
        EXPECT_FALSE(Showing("StartButton"));
        EXPECT_EQ(screen(), c.sandbox ? "playing" : "weapon_setup");
        EXPECT_TRUE(run("finish_level", nlohmann::json::object()).ok());
        Frames(1);
        EXPECT_EQ(screen(), "end");
        EXPECT_FALSE(Showing("StartButton"));
        // Finishing again counts no second try and credits nothing.
        const int tries = PreferenceStore::GetInt(CampaignManager::TriesKey(0, c.level), 0);
        const int cash = PreferenceStore::GetInt("MoneyBalance", 0);
        EXPECT_EQ(run("finish_level", nlohmann::json::object()).message(),
                  "no level is in play: a level ends once per start (start_level, retry or next_level)");
        EXPECT_EQ(PreferenceStore::GetInt(CampaignManager::TriesKey(0, c.level), 0), tries);
        EXPECT_EQ(PreferenceStore::GetInt("MoneyBalance", 0), cash);
        Tap(Key::Escape);  // the end screen's BACK
        EXPECT_EQ(screen(), "level_select");
    }
}

}  // namespace
}  // namespace demolab::test
