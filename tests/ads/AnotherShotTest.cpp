// ANOTHER SHOT on the whole game scene: the offer at a campaign level's end, its rewarded ad, and
// the extra shot of the offered weapon in the resumed level.
#include <gtest/gtest.h>

#include <string>

#include "destruction/DebriManager.h"
#include "game/CampaignManager.h"
#include "game/MapManager.h"
#include "multiplayer/MultiplayerManager.h"
#include "platform/ads/AdNetwork.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Widgets.h"
#include "prefs/TempPrefs.h"
#include "scene/GameScene.h"
#include "services/AdsManager.h"
#include "services/AnotherShotReward.h"
#include "weapons/PlayerShooting.h"
#include "weapons/SlotsWeaponry.h"
#include "weapons/Weaponry.h"

namespace demolab::test {
namespace {

using demolab::testing::TempPrefs;

// A seed whose next draws make PingAnotherShot offer: 0 of [0, 3), then `lightning` or not.
uint64_t SeedOffering(bool lightning) {
    // Tries seeds until the generator's first two draws come out as wanted. The order and ranges
    // must match those PingAnotherShot uses. The second draw counts as lightning from 96 to 99, so
    // about one seed in 75 fits that case and the search ends long before its limit.
    for (uint64_t seed = 1; seed < 100000; ++seed) {
        Random::InitState(seed);
        if (Random::Range(0, 3) != 0) continue;
        if ((Random::Range(0, 100) > 95) == lightning) return seed;
    }
    // Zero means that nothing was found; the search starts at 1, so it cannot be a seed that fits.
    return 0;
}

struct AnotherShotTest : ::testing::Test {
    // The statics and stored preferences are set before BuildGameScene, so that the scene wakes up
    // with them.
    void SetUp() override {
        Time::Reset();
        Application::ResetQuit();
        MultiplayerManager::SetConnected(false);
        InputSystem::Reset();
        PreferenceStore::SetInt("SandboxMode", 0);        // a new player's campaign
        PreferenceStore::SetInt(AdsManager::kNpaKey, 1);  // who answered the consent panel
        objects = BuildGameScene();
        // Runs past the ad network's load delay, with a second to spare, so the rewarded ad is
        // ready before a test begins.
        Seconds(AdNetwork::settings.loadDelaySeconds + 1.0);
        cm = CampaignManager::instance;
        ASSERT_NE(cm, nullptr);
        ASSERT_TRUE(AdsManager::instance && AdsManager::instance->RewardedAdIsReady());
    }
    // Steps the game in frames of a sixtieth of a second, input first: Seconds(0.5) is 30 frames.
    // A part of a frame is dropped.
    void Seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 60.0); ++i) {
            InputSystem::Update();
            scene.Tick(1.f / 60.f);
        }
    }
    // Level 1 played to its end with no shot, then the end screen's offer made with `lightning`.
    AnotherShotReward* EndLevelWithOffer(bool lightning) {
        // The pauses between the steps let the scene run frames before the next call relies on the
        // result of the last.
        MapManager::instance->SelectLevel(0, 0);
        Seconds(1.0);
        MapManager::instance->StartSelectedLevel();
        Seconds(1.0);
        cm->StartCampaign();
        Seconds(0.5);
        DebriManager::instance->FinishLevel();
        Seconds(0.2);
        AnotherShotReward* r = AnotherShotReward::instance;
        // The level end drew its own chance; the offer is made again on a known draw.
        r->ResetPings();
        const uint64_t seed = SeedOffering(lightning);
        EXPECT_NE(seed, 0u);
        // The search has used up draws of its own, so the generator must be put back to the seed
        // right before the offer is made.
        Random::InitState(seed);
        r->PingAnotherShot();
        return r;
    }
    int GunIndex(const std::string& name) const {
        const auto& guns = Weaponry::instance->GetGunsArray();
        for (size_t i = 0; i < guns.size(); ++i)
            if (guns[i]->gunName == name) return static_cast<int>(i);
        return -1;
    }
    // An icon group counts as shown only if it is active together with its parents and holds at
    // least one child; a missing group counts as not shown.
    bool IconShown(AnotherShotReward* r, const std::string& group) const {
        Transform* icon = r->anotherShotGunImg->transform();
        for (int i = 0; i < icon->childCount(); ++i) {
            GameObject* g = icon->GetChild(i)->gameObject();
            if (g->name() == group) return g->activeInHierarchy() && g->transform()->childCount() > 0;
        }
        return false;
    }

    // The temporary store is declared before the scene, so it is created first and destroyed last,
    // after everything that may still use it.
    TempPrefs prefs;
    Scene scene;
    GameSceneObjects objects;
    CampaignManager* cm = nullptr;
};

TEST_F(AnotherShotTest, TheOfferedWeaponIsTheOneTheResumedLevelShoots) {
    const struct {
        bool lightning;
        const char* gun;
        const char* caption;
        const char* icon;
    } cases[] = {{false, "Rocket", "ANOTHER SHOT", "MissileIcon"},
                 {true, "Lightning", "ANOTHER SHOT: LIGHTNING", "LightningIcon"}};
    // Both cases play in the same scene, so each pass has to finish its level before the next can
    // select it again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gun);
        AnotherShotReward* r = EndLevelWithOffer(c.lightning);
        ASSERT_TRUE(r->anotherShotBtn->activeInHierarchy()) << "offered on the end screen";
        EXPECT_EQ(r->caption->text, c.caption);
        EXPECT_TRUE(IconShown(r, c.icon)) << "the weapon's icon on the button";
        const int gun = GunIndex(c.gun);
        ASSERT_GE(gun, 0);
        EXPECT_EQ(r->gunType, gun);

        r->anotherShotBtn->GetComponent<Button>()->Press();
        ASSERT_NE(AdsManager::instance->shownAd(), nullptr) << "the rewarded ad is on screen";
        Seconds(AdNetwork::settings.rewardedSeconds + 0.5);  // watched to its end
        AdsManager::instance->CloseShownAd();
        Seconds(0.5);
        EXPECT_TRUE(cm->playingCampaign) << "the level resumed";
        EXPECT_FALSE(cm->endLevelCanvas->activeInHierarchy());
        const GunPtr& g = Weaponry::instance->GetGunsArray()[static_cast<size_t>(gun)];
        EXPECT_EQ(g->amountCampaign, 1) << "one extra shot of the offered weapon";
        SlotsWeaponry* slots = SlotsWeaponry::instance;
        // A slot number differs from a catalogue index, so the slot is found by looking for the
        // same shared gun object.
        int slot = -1;
        for (size_t i = 0; i < slots->guns.size(); ++i)
            if (slots->guns[i] == g) slot = static_cast<int>(i);
        ASSERT_GE(slot, 0) << "the extra shot is in the slot bar";
        slots->PickGun(slot);
        PlayerShooting::instance->Shoot();
        Seconds(0.5);
        EXPECT_EQ(g->amountCampaign, 0) << "and was shot";
        // Leaves the shot time to play out before the resumed level is ended.
        Seconds(6.0);
        DebriManager::instance->FinishLevel();
        Seconds(0.2);
        EXPECT_TRUE(cm->endLevelCanvas->activeInHierarchy());
    }
}

}  // namespace
}  // namespace demolab::test
