/*
 * Runs the game manager in a small scene and checks how speed levels, freezing, pausing and player
 * controls act on the global clock, the labels and the menus. The fixture builds the interface
 * objects, links them to a manager that is still inactive, and then wakes it, so its start-up sees
 * complete links. Time, quit state and connection are static and outlive a test, so the fixture
 * sets them again around each one. Network events go into a list instead of to other players,
 * which lets a test prove that something was or was not sent.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/GameManager.h"
#include "game/TimerClock.h"
#include "multiplayer/MultiplayerManager.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Widgets.h"
#include "player/MobileControls.h"
#include "player/PlayerController.h"
#include "prefs/TempPrefs.h"
#include "weapons/PlayerShooting.h"

using namespace demolab;
using demolab::testing::TempPrefs;

namespace {

// An event as it was handed to the sender, kept so that tests can look at its code and payload.
struct SentEvent {
    uint8_t code;
    NetPayload payload;
};

struct GameManagerTest : ::testing::Test {
    void SetUp() override {
        Time::Reset();
        Application::ResetQuit();
        MultiplayerManager::SetConnected(false);
        // The lambda holds a pointer to this fixture, so it must not stay installed after the
        // test; TearDown replaces it with an empty sender.
        MultiplayerManager::SetEventSender([this](uint8_t code, const NetPayload& p) {
            sent.push_back({code, p});
        });
        Build(2);
    }
    void TearDown() override {
        MultiplayerManager::SetConnected(false);
        MultiplayerManager::SetEventSender({});
    }
    // The manager's object and its authored links, woken last like the scene does.
    void Build(int authoredLevel) {
        GameObject* ui = GameObject::Create("Interface");
        pauseMenu = GameObject::Create("PauseMenu", ui->transform());
        mpPauseMenu = GameObject::Create("MP_PauseMenu", ui->transform());
        freezeEffect = GameObject::Create("FreezeEffect", ui->transform());
        uiBlocker = GameObject::Create("UIBlocker", ui->transform());
        speedT = GameObject::Create("SpeedText", ui->transform())->AddComponent<Text>();
        speedLvlT = GameObject::Create("SpeedLevelText", ui->transform())->AddComponent<Text>();
        pauseMenu->SetActive(false);
        mpPauseMenu->SetActive(false);
        freezeEffect->SetActive(false);

        GameObject* go = GameObject::Create("GameManager");
        // Adding a component to an active object would wake it before the links below are set, so
        // the object stays inactive until they are complete.
        go->SetActive(false);
        gm = go->AddComponent<GameManager>();
        gm->pauseMenu = pauseMenu;
        gm->MP_pauseMenu = mpPauseMenu;
        gm->freezeEffect = freezeEffect;
        gm->uiBlocker = uiBlocker;
        gm->speedT = speedT;
        gm->speedLvlT = speedLvlT;
        gm->curSpeedState = static_cast<uint8_t>(authoredLevel);
        clock = go->AddComponent<TimerClock>();
        GameObject* mp = GameObject::Create("MultiplayerManager");
        mp->AddComponent<MultiplayerManager>();
        go->SetActive(true);
    }
    // Checks the four places where a level shows together. The physics step follows the scale:
    // level 2 gives 0.451 * 0.045 = 0.0203 s.
    void ExpectLevel(int level, float scale, const char* speedText, const char* levelText) {
        EXPECT_EQ(gm->curSpeedState, level);
        EXPECT_FLOAT_EQ(Time::timeScale, scale);
        EXPECT_FLOAT_EQ(Time::fixedDeltaTime, scale * 0.045f);
        EXPECT_EQ(speedT->text, speedText);
        EXPECT_EQ(speedLvlT->text, levelText);
    }

    // Members are destroyed in reverse order, so the temporary preferences outlive the scene and
    // the objects in it.
    TempPrefs prefs;
    Scene scene;
    GameManager* gm = nullptr;
    TimerClock* clock = nullptr;
    GameObject *pauseMenu, *mpPauseMenu, *freezeEffect, *uiBlocker;
    Text *speedT, *speedLvlT;
    std::vector<SentEvent> sent;
};

// Whole numbers lose their decimals, so 1 gives "1" and not "1.00", while other values keep two
// digits, as 2.5 gives "2.50".
TEST(GameManagerRoundFloat, GivesTheIntegerPartAndNonZeroHundredths) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {{0.303f, "0.30"}, {0.451f, "0.45"}, {0.601f, "0.60"}, {0.75f, "0.75"},
                 {1.0f, "1"},      {0.401f, "0.40"}, {2.5f, "2.50"},   {0.f, "0"}};
    for (const Case& c : cases) EXPECT_EQ(GameManager::RoundFloat(c.value), c.text) << c.value;
}

TEST_F(GameManagerTest, WhenCreatedItMarksTheStoreAppliesLevelTwoAndLiftsTheBlocker) {
    EXPECT_EQ(GameManager::instance, gm);
    EXPECT_TRUE(PreferenceStore::HasKey("GameV_0.2"));
    EXPECT_EQ(PreferenceStore::GetString("GameV_0.2", "unset"), "");
    ExpectLevel(2, 0.451f, "0.45X", "2");
    // The blocker is active when Build creates it, so it was the manager's start-up that hid it.
    EXPECT_FALSE(uiBlocker->activeSelf());
}

TEST_F(GameManagerTest, AnAuthoredLevelOutsideTheTableRunsAtTheFallbackScale) {
    // The fixture has already built a manager with level 2, so the scene is emptied before another
    // one is made.
    scene.DestroyAll();
    Build(7);
    EXPECT_FLOAT_EQ(Time::timeScale, 0.401f);
    EXPECT_EQ(speedT->text, "0.40X");
    // An authored level is not clamped: the label shows 7 while the scale falls back.
    // ForceSetSpeedLevel, by contrast, clamps what it is given.
    EXPECT_EQ(speedLvlT->text, "7");
    EXPECT_FLOAT_EQ(gm->GetSpeedThisLevel(), 0.401f);
}

TEST_F(GameManagerTest, ForcedLevelsSetScaleStepAndLabels) {
    struct Case {
        int asked, level;
        float scale;
        const char *speedText, *levelText;
    } cases[] = {{1, 1, 0.303f, "0.30X", "1"}, {2, 2, 0.451f, "0.45X", "2"}, {3, 3, 0.601f, "0.60X", "3"},
                 {4, 4, 0.75f, "0.75X", "4"},  {5, 5, 1.0f, "1X", "5"},      {0, 1, 0.303f, "0.30X", "1"},
                 {9, 5, 1.0f, "1X", "5"}};
    // The last two cases lie outside the levels: 0 is raised to 1 and 9 is lowered to 5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        gm->ForceSetSpeedLevel(static_cast<uint8_t>(c.asked));
        ExpectLevel(c.level, c.scale, c.speedText, c.levelText);
    }
}

TEST_F(GameManagerTest, SpeedButtonsStepOneLevelAndStopAtTheEnds) {
    struct Case {
        int from;
        bool up;
        int to;
    } cases[] = {{2, true, 3}, {3, false, 2}, {5, true, 5}, {1, false, 1}, {4, true, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        gm->ForceSetSpeedLevel(static_cast<uint8_t>(c.from));
        gm->ChangeSpeedLevel(c.up);
        EXPECT_EQ(gm->curSpeedState, c.to);
        EXPECT_FLOAT_EQ(Time::timeScale, GameManager::TimeScaleOf(c.to));
    }
}

TEST_F(GameManagerTest, FreezingStopsTheClockButKeepsTheLevelAndThePhysicsStep) {
    gm->ForceSetSpeedLevel(3);
    gm->SwitchFreezeTime();
    EXPECT_TRUE(gm->timeFreeze);
    EXPECT_EQ(Time::timeScale, 0.f);
    // The step keeps the value of level 3, about 0.027 s, and is not scaled down to zero with the
    // clock.
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime, 0.601f * 0.045f);
    EXPECT_EQ(speedLvlT->text, "0");
    EXPECT_EQ(speedT->text, "0.60X");
    EXPECT_TRUE(freezeEffect->activeSelf());
    EXPECT_FLOAT_EQ(gm->GetSpeedThisLevel(), 0.601f);
    // Half a second of real frames must leave the game time exactly where it was.
    const double before = Time::time;
    for (int i = 0; i < 30; ++i) scene.Tick(1.f / 60);
    EXPECT_EQ(Time::time, before);

    gm->SwitchFreezeTime();
    EXPECT_FALSE(gm->timeFreeze);
    EXPECT_FALSE(freezeEffect->activeSelf());
    ExpectLevel(3, 0.601f, "0.60X", "3");
}

// While time is frozen, a press of either button is used up by the unfreezing; the level stays at
// 4 and does not move to 3 or 5.
TEST_F(GameManagerTest, EitherSpeedButtonWhileFrozenOnlyUnfreezes) {
    for (bool up : {true, false}) {
        SCOPED_TRACE(up);
        gm->ForceSetSpeedLevel(4);
        gm->SetTimeFreeze(true);
        gm->ChangeSpeedLevel(up);
        EXPECT_FALSE(gm->timeFreeze);
        ExpectLevel(4, 0.75f, "0.75X", "4");
    }
}

TEST_F(GameManagerTest, AFreezeIsSentToTheOtherPlayersOnlyWhenConnected) {
    gm->SetTimeFreeze(true);
    gm->SetTimeFreeze(false);
    // Both calls were made offline, so neither may have reached the sender.
    EXPECT_TRUE(sent.empty());
    MultiplayerManager::SetConnected(true);
    gm->SetTimeFreeze(true);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, MultiplayerManager::TimeFreezeCode);
    EXPECT_EQ(sent[0].payload, NetPayload{NetValue{true}});
}

TEST_F(GameManagerTest, ForcingALevelClearsAFreezeWithoutTellingTheOthers) {
    MultiplayerManager::SetConnected(true);
    // MechanicSetTimeFreeze applies a freeze without sending it. A freeze received from another
    // player has to take this way, or it would be sent back.
    gm->MechanicSetTimeFreeze(true);  // as when the other player's freeze arrives
    for (uint8_t level : {uint8_t{0}, uint8_t{9}}) {
        gm->MechanicSetTimeFreeze(true);
        gm->ForceSetSpeedLevel(level);
        EXPECT_FALSE(gm->timeFreeze);
        EXPECT_FALSE(freezeEffect->activeSelf());
    }
    EXPECT_TRUE(sent.empty());
    // The loop ended with 9, which is clamped to the top level.
    EXPECT_EQ(gm->curSpeedState, 5);
}

TEST_F(GameManagerTest, PausingAloneFreezesAndResumingUnfreezesEvenAnEarlierFreeze) {
    for (bool frozenBefore : {false, true}) {
        SCOPED_TRACE(frozenBefore);
        gm->ForceSetSpeedLevel(2);
        if (frozenBefore) gm->SetTimeFreeze(true);
        gm->PauseMenu();
        EXPECT_TRUE(gm->timeFreeze);
        EXPECT_EQ(Time::timeScale, 0.f);
        EXPECT_TRUE(pauseMenu->activeSelf());
        EXPECT_FALSE(mpPauseMenu->activeSelf());
        // Resuming does not remember whether time was frozen before the pause, so both rounds end
        // with the clock running.
        gm->BackToGame();
        EXPECT_FALSE(gm->timeFreeze);
        EXPECT_FLOAT_EQ(Time::timeScale, 0.451f);
        EXPECT_FALSE(pauseMenu->activeSelf());
        EXPECT_FALSE(mpPauseMenu->activeSelf());
    }
}

TEST_F(GameManagerTest, PausingOnlineShowsTheOnlineMenuAndTimeKeepsRunning) {
    MultiplayerManager::SetConnected(true);
    gm->PauseMenu();
    EXPECT_FALSE(gm->timeFreeze);
    EXPECT_FLOAT_EQ(Time::timeScale, 0.451f);
    EXPECT_TRUE(mpPauseMenu->activeSelf());
    EXPECT_FALSE(pauseMenu->activeSelf());
    gm->BackToGame();
    EXPECT_FALSE(mpPauseMenu->activeSelf());
    // Since the online pause does not freeze time, the other players get no event either.
    EXPECT_TRUE(sent.empty());
}

TEST_F(GameManagerTest, PhysicsStepsPerRealSecondAreTheSameAtEverySpeed) {
    std::vector<uint64_t> perSecond;
    for (uint8_t level = 1; level <= 5; ++level) {
        gm->ForceSetSpeedLevel(level);
        const uint64_t start = scene.fixedStepCount();
        // 120 ticks are two real seconds. Game time passes at the level's scale and the step is
        // scale * 0.045, so the scale cancels out and each level makes about 2 / 0.045 = 44 steps.
        // A difference of 1 is allowed for the time left over at either end.
        for (int i = 0; i < 120; ++i) scene.Tick(1.f / 60);
        perSecond.push_back(scene.fixedStepCount() - start);
    }
    for (uint64_t n : perSecond) EXPECT_NEAR(static_cast<double>(n), static_cast<double>(perSecond[0]), 1.0);
}

// Records the length of each step and simulates nothing.
struct CountingPhysics : PhysicsBackend {
    std::vector<float> steps;
    void Step(float dt) override { steps.push_back(dt); }
    void DispatchCallbacks() override {}
};

TEST_F(GameManagerTest, ManualSteppingSimulatesTheGatheredTimeOnceAStepIsDue) {
    CountingPhysics physics;
    scene.SetPhysics(&physics);
    Time::fixedDeltaTime = 0.02f;
    Time::deltaTime = 0.0075f;
    gm->UpdatePhysics();  // automatic stepping on: nothing
    EXPECT_TRUE(physics.steps.empty());
    EXPECT_EQ(gm->timer, 0.f);

    scene.autoSimulation = false;
    gm->UpdatePhysics();
    gm->UpdatePhysics();
    EXPECT_TRUE(physics.steps.empty());
    // Two calls gather 0.015 s, less than the 0.02 s step. The third brings 0.0225 s, which is
    // simulated in one piece, and the timer goes back to 0 without carrying over the extra 0.0025
    // s.
    gm->UpdatePhysics();
    ASSERT_EQ(physics.steps.size(), 1u);
    EXPECT_FLOAT_EQ(physics.steps[0], 0.0225f);
    EXPECT_EQ(gm->timer, 0.f);
    // The backend is a local that dies before the scene, so it is unhooked first.
    scene.SetPhysics(nullptr);
}

TEST_F(GameManagerTest, PlayerControlsSwitchTogetherAndDisablingHidesTheOnScreenControls) {
    GameObject* player = GameObject::Create("Player");
    auto* controller = player->AddComponent<PlayerController>();
    auto* shooting = player->AddComponent<PlayerShooting>();
    // PlayerShooting has found the controller on its own object, which was added before it.
    EXPECT_EQ(shooting->playerController.get(), controller);
    GameObject* controls = GameObject::Create("MobileControls");
    GameObject* fire = GameObject::Create("Fire", controls->transform());
    auto* mc = controls->AddComponent<MobileControls>();
    mc->fireBtn = fire;

    gm->DisablePlayerControls();
    EXPECT_FALSE(controller->enabled());
    EXPECT_FALSE(shooting->enabled());
    // The button and its parent are both switched off, each by its own active flag.
    EXPECT_FALSE(fire->activeSelf());
    EXPECT_FALSE(controls->activeSelf());
    gm->EnablePlayerControls();
    EXPECT_TRUE(controller->enabled());
    EXPECT_TRUE(shooting->enabled());
}

// Covers the simple setters and toggles, each checked in both states where it has two.
TEST_F(GameManagerTest, SmallSwitches) {
    gm->DisabeInputSystem();
    EXPECT_TRUE(uiBlocker->activeSelf());
    gm->EnableInputSystem();
    EXPECT_FALSE(uiBlocker->activeSelf());

    gm->SetObjectHealth(2.5f);
    EXPECT_EQ(gm->GetHealthMultiplier(), 2.5f);
    gm->PlayCustomMap();
    EXPECT_TRUE(gm->isPlayingCustomMap());
    gm->PlayPremadeMap();
    EXPECT_FALSE(gm->isPlayingCustomMap());

    gm->SwitchTimer();
    EXPECT_TRUE(clock->timerIsOn);
    gm->SwitchTimer();
    EXPECT_FALSE(clock->timerIsOn);

    gm->QuitGame();
    // Quitting only raises a flag that can be read back. It is cleared again below because it is
    // shared by the whole test program.
    EXPECT_TRUE(Application::quitRequested());
    Application::ResetQuit();
}

}  // namespace
