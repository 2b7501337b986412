/*
 * Builds the whole game scene through BuildGameScene, then checks what is awake, visible and wired
 * up. The optional callback runs when the objects exist but GameManager has not woken, so tests
 * use it to check the roots, attach probes or override authored values. Assertions then read the
 * managers' static instance pointers and the objects struct kept by the fixture. Button presses go
 * through the interface tree to GameManager, and their effects are read back from its labels and
 * panels and from Time::timeScale. SetUp resets the clock, the quit flag and the connection flag
 * because they are static and would carry over between tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameManager.h"
#include "multiplayer/MultiplayerManager.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Widgets.h"
#include "player/MobileControls.h"
#include "player/PlayerController.h"
#include "prefs/TempPrefs.h"
#include "scene/GameScene.h"
#include "services/AnalyticsManager.h"
#include "services/UserLogger.h"
#include "weapons/PlayerShooting.h"

using namespace demolab;
using demolab::testing::TempPrefs;

namespace {

// Points at a vector on a test's own stack, so TearDown must clear it, or a later probe would
// write through a dangling pointer. While it is null, probes record nothing.
std::vector<std::string>* g_woken = nullptr;

// Notes the order in which the scene's roots wake.
struct WakeProbe : Component {
    DEMOLAB_COMPONENT(WakeProbe)
    void Awake() override {
        if (g_woken) g_woken->push_back(gameObject()->name());
    }
};

struct GameSceneTest : ::testing::Test {
    void SetUp() override {
        Time::Reset();
        Application::ResetQuit();
        MultiplayerManager::SetConnected(false);
    }
    void TearDown() override { g_woken = nullptr; }
    GameObject* Child(GameObject* root, const std::string& name) {
        // The search has to take in inactive objects, since parts of the interface such as
        // PlayerCountText start hidden. With duplicate names the first match wins.
        for (Transform* t : root->GetComponentsInChildren<Transform>(true))
            if (t->gameObject()->name() == name) return t->gameObject();
        return nullptr;
    }
    void Press(const std::string& name) {
        GameObject* go = Child(objects.interface, name);
        // A failed ASSERT leaves only this helper; the calling test carries on after it.
        ASSERT_NE(go, nullptr) << name;
        // Buttons only act on screen: show the path to it the way the game's modes do.
        for (Transform* t = go->transform(); t; t = t->parent()) t->gameObject()->SetActive(true);
        go->GetComponent<Button>()->Press();
    }
    TempPrefs prefs;
    Scene scene;
    GameSceneObjects objects;
};

TEST_F(GameSceneTest, EveryManagerIsPublishedWithItsLinksInPlace) {
    objects = BuildGameScene([&](GameSceneObjects& o) {
        for (GameObject* root : {o.gameManager, o.multiplayer, o.services, o.player, o.interface}) {
            ASSERT_NE(root, nullptr);
        }
        EXPECT_EQ(GameManager::instance, nullptr);  // nothing is awake yet
    });
    EXPECT_NE(GameManager::instance, nullptr);
    EXPECT_NE(MultiplayerManager::instance, nullptr);
    EXPECT_NE(AnalyticsManager::instance, nullptr);
    EXPECT_NE(UserLogger::instance, nullptr);
    EXPECT_NE(MobileControls::instance, nullptr);
    ASSERT_NE(PlayerShooting::instance, nullptr);
    // The link made in the scene and the static instance must lead to the same controller.
    EXPECT_EQ(PlayerShooting::instance->playerController.get(), PlayerController::instance);
    EXPECT_TRUE(objects.player->CompareTag("MainCamera"));

    // The scene starts at speed level 2, whose scale of 0.451 appears as 0.45X with two decimals.
    EXPECT_FLOAT_EQ(Time::timeScale, 0.451f);
    EXPECT_FALSE(GameManager::instance->uiBlocker->activeSelf());
    EXPECT_FALSE(Child(objects.interface, "PlayerCountText")->activeSelf());
    EXPECT_EQ(GameManager::instance->speedT->text, "0.45X");
    EXPECT_EQ(GameManager::instance->speedLvlT->text, "2");
}

TEST_F(GameSceneTest, RootsWakeGameManagerFirst) {
    std::vector<std::string> woken;
    g_woken = &woken;
    objects = BuildGameScene([&](GameSceneObjects& o) {
        // The probes are attached in the reverse of the expected order, so a pass cannot come from
        // the order of attachment.
        for (GameObject* root : {o.interface, o.player, o.services, o.multiplayer, o.gameManager})
            root->AddComponent<WakeProbe>();
    });
    EXPECT_EQ(woken, (std::vector<std::string>{"GameManager", "MultiplayerManager", "Services", "Player",
                                               "Interface"}));
}

// The callback sets level 4 before GameManager wakes, so waking applies 0.75 in place of the
// starting 0.451.
TEST_F(GameSceneTest, AuthoredOverridesAreSeenWhenTheManagerWakes) {
    objects = BuildGameScene(
        [](GameSceneObjects& o) { o.gameManager->GetComponent<GameManager>()->curSpeedState = 4; });
    EXPECT_FLOAT_EQ(Time::timeScale, 0.75f);
    EXPECT_EQ(GameManager::instance->speedT->text, "0.75X");
}

TEST_F(GameSceneTest, NothingOnScreenIsLiveAfterTheFirstFrame) {
    objects = BuildGameScene();
    scene.Tick(1.f / 60);
    MobileControls* mc = MobileControls::instance;
    EXPECT_FALSE(mc->gameObject()->activeSelf());
    EXPECT_FALSE(mc->pauseBtn->activeSelf());
    EXPECT_FALSE(mc->timeSpeedBtn->activeSelf());
    EXPECT_FALSE(mc->timeSpeedPanel->activeSelf());
    EXPECT_FALSE(mc->crosshair->activeSelf());
}

TEST_F(GameSceneTest, TheButtonsDriveTheGameManager) {
    objects = BuildGameScene();
    scene.Tick(1.f / 60);
    GameManager* gm = GameManager::instance;

    // One step up from level 2 gives level 3, whose scale of 0.601 is shown as 0.60X.
    Press("FasterButton");
    EXPECT_EQ(gm->speedT->text, "0.60X");
    EXPECT_EQ(gm->speedLvlT->text, "3");
    Press("FreezeButton");
    EXPECT_TRUE(gm->timeFreeze);
    EXPECT_TRUE(gm->freezeEffect->activeSelf());
    Press("SlowerButton");  // only unfreezes
    EXPECT_FALSE(gm->timeFreeze);
    EXPECT_EQ(gm->curSpeedState, 3);

    Press("PauseButton");
    EXPECT_TRUE(gm->pauseMenu->activeSelf());
    EXPECT_EQ(Time::timeScale, 0.f);
    // Resuming must bring back the 0.601 of level 3, not the scale the scene started with.
    Press("ResumeButton");
    EXPECT_FALSE(gm->pauseMenu->activeSelf());
    EXPECT_FLOAT_EQ(Time::timeScale, 0.601f);

    Press("QuitButton");
    EXPECT_TRUE(Application::quitRequested());
    Application::ResetQuit();
}

TEST_F(GameSceneTest, TheMessageLineShowsInTheInterface) {
    objects = BuildGameScene();
    // No tick follows, so the text must be on screen as soon as the call returns.
    UserLogger::instance->LogMessage("Map saved", 1.f);
    EXPECT_TRUE(Child(objects.interface, "LogCanvas")->activeSelf());
    EXPECT_EQ(Child(objects.interface, "LogText")->GetComponent<Text>()->text, "Map saved");
}

}  // namespace
