// The online room in the assembled game scene: its objects linked, and a scene built again (as
// tests and the runner do in one process) finds its own online asset, not the first one's.
#include <gtest/gtest.h>

#include "common/OnlineGame.h"
#include "multiplayer/DuelConfig.h"
#include "multiplayer/MasterManager.h"
#include "multiplayer/MultiplayerManager.h"
#include "multiplayer/RoomCanvases.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "player/PlayerController.h"
#include "prefs/TempPrefs.h"
#include "scene/GameScene.h"

namespace demolab::test {
namespace {

TEST(OnlineScene, TheRoomIsLinkedIntoTheGameSceneAndEachSceneHasItsOwnAsset) {
    demolab::testing::TempPrefs prefs;
    for (int build = 0; build < 2; ++build) {
        SCOPED_TRACE(build);
        Time::Reset();
        Application::ResetQuit();
        Scene scene;
        const GameSceneObjects objects = BuildGameScene();
        scene.RunPendingStarts();
        const OnlineCoreObjects& online = objects.online;
        ASSERT_NE(online.manager, nullptr);
        EXPECT_EQ(MultiplayerManager::instance, online.manager);
        EXPECT_NE(OnlineGame::current, nullptr);
        EXPECT_EQ(DuelConfig::Instance, online.duel);
        EXPECT_EQ(online.manager->canvases.get(), online.canvases);
        EXPECT_EQ(online.canvases->lobby()->gameObject(), online.lobby);
        EXPECT_EQ(online.canvases->room()->gameObject(), online.room);
        EXPECT_FALSE(online.lobby->activeSelf());
        EXPECT_FALSE(online.room->activeSelf());
        EXPECT_TRUE(online.manager->endLevelPanel);
        EXPECT_EQ(MasterManager::TemplateForPath("MP/PlayerAvatar"), online.avatarTemplate);
        EXPECT_EQ(PlayerController::instance->mp_template.get(), online.avatarTemplate);
        EXPECT_EQ(online.duel->GetCurrentConfig(), "10/20");
        EXPECT_FALSE(MultiplayerManager::IsMultiplayerMode());
    }
}

}  // namespace
}  // namespace demolab::test
