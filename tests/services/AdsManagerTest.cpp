/*
 * Runs the ads, analytics and cross-promotion components in a Scene, one simulated frame at a
 * time, and checks what reaches the ad network, the preference store and the analytics log. Time,
 * AnalyticsSdk, AdNetwork and AdsManager::rewards are static and outlive a test, so the fixture
 * resets them before it builds its objects. Tests that show ads first go through Ready, which
 * answers the consent question and ticks until the ads have loaded. Rewards come back through
 * callbacks that add to counters, and events are read back from a file of JSON lines.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/ads/AdNetwork.h"
#include "platform/analytics/AnalyticsSdk.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/prefs/PreferenceStore.h"
#include "prefs/TempPrefs.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/CrossPromo.h"

using namespace demolab;
using demolab::testing::TempPrefs;
using nlohmann::json;

namespace {

struct AdsTest : ::testing::Test {
    void SetUp() override {
        Time::Reset();
        AnalyticsSdk::Reset();
        AdNetwork::Reset();
        AdsManager::rewards = {};
        Random::InitState(1);
        services = GameObject::Create("Services");
        // The parent stays inactive while components are added and linked, so they wake at
        // SetActive(true) below, when the offer and the consent panel are already set.
        services->SetActive(false);
        analytics = services->AddComponent<AnalyticsManager>();
        ads = services->AddComponent<AdsManager>();
        offer = GameObject::Create("Offer", services->transform());
        ads->rewardedAdOffer = offer;
        offer->SetActive(false);
        consent = GameObject::Create("Consent", services->transform());
        ads->npaPanel = consent;
        services->SetActive(true);
        AdsManager::rewards.money = [this](int k) { cash += k; };
        AdsManager::rewards.stars = [this](int n) { stars += n; };
        AdsManager::rewards.doubleRevenue = [this] { ++doubled; };
    }
    void TearDown() override {
        scene.DestroyAll();
        // The callbacks hold this fixture's address, so they are emptied before it is destroyed.
        AdsManager::rewards = {};
        AnalyticsSdk::Reset();
        AdNetwork::Reset();
    }
    // Rounds to whole frames of 1/60 s, so 0.5 s is 30 ticks. Waiting for pending checks before a
    // tick lets a finished check deliver its continuation in that tick, which keeps the results
    // independent of thread timing.
    void Seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 60.0 + 0.5); ++i) {
            AnalyticsSdk::WaitForPendingChecks();
            scene.Tick(1.f / 60);
        }
    }
    // Consent given, the network up and both ads loaded.
    void Ready(int npa = 0) {
        ads->SetNPA(npa);
        // The load delay comes from the settings, so this wait follows it if the setting changes.
        Seconds(1.2 + AdNetwork::settings.loadDelaySeconds + 0.2);
        ASSERT_TRUE(ads->initialized);
        ASSERT_TRUE(ads->RewardedAdIsReady());
    }
    // Reads the file from its start on each call, so the result holds all events so far. If there
    // is no file the loop never runs and the result is empty, which is how tests see that nothing
    // was written.
    std::vector<json> Events() const {
        std::vector<json> out;
        std::ifstream in(prefs.dir() + "/analytics.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
        return out;
    }
    // Counts parameters, not events, and skips impressions with another Status such as "Show".
    // Each event must have a params entry, because operator[] on a const json object requires the
    // key to exist.
    int Available() const {
        int n = 0;
        for (const json& e : Events())
            for (const json& p : e["params"])
                if (p["name"] == "Status" && p["value"] == "Available") ++n;
        return n;
    }

    // Members are destroyed in reverse order, so prefs outlives the scene.
    TempPrefs prefs;
    Scene scene;
    GameObject* services = nullptr;
    GameObject* offer = nullptr;
    GameObject* consent = nullptr;
    AnalyticsManager* analytics = nullptr;
    AdsManager* ads = nullptr;
    int cash = 0, stars = 0, doubled = 0;
};

// SetNPA is never called here, so both the check and the show must refuse all values from 0 to 4,
// even after 5 s of frames. The consent key must stay absent, which is different from a stored 0.
TEST_F(AdsTest, BeforeConsentNoAdIsReadyAndNothingIsWritten) {
    EXPECT_TRUE(consent->activeSelf()) << "a first launch asks";
    Seconds(5.0);
    for (int t = 0; t < 5; ++t) {
        EXPECT_FALSE(ads->isAdReady(static_cast<AdType>(t)));
        EXPECT_FALSE(ads->ShowAd(static_cast<AdType>(t)));
    }
    ads->PingPopAd();
    EXPECT_FALSE(ads->initialized);
    EXPECT_TRUE(AdNetwork::requests().empty()) << "no ad is asked for";
    EXPECT_FALSE(PreferenceStore::HasKey(AdsManager::kNpaKey));
    EXPECT_FALSE(analytics->initialized);
    EXPECT_TRUE(Events().empty());
}

TEST_F(AdsTest, TheAnswerIsStoredAskedOnceAndCarriedOnEveryRequest) {
    // Refused first; the network starts on that answer, a later change of mind reaches the store.
    for (int npa : {1, 0}) {
        SCOPED_TRACE(npa);
        ads->SetNPA(npa);
        EXPECT_FALSE(consent->activeSelf());
        // The default of -1 is not a possible answer, so a missing key fails here instead of
        // passing as 0.
        EXPECT_EQ(PreferenceStore::GetInt(AdsManager::kNpaKey, -1), npa);
        // The next launch does not ask.
        GameObject* again = GameObject::Create("Again");
        // A second manager plays the next launch: it wakes with its own panel linked and must find
        // the stored answer by itself.
        again->SetActive(false);
        GameObject* panel = GameObject::Create("Panel2", again->transform());
        auto* second = again->AddComponent<AdsManager>();
        second->npaPanel = panel;
        again->SetActive(true);
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_EQ(second->npaValue, npa);
        scene.DestroyImmediate(again);
        scene.Tick(1.f / 60);
    }
    Ready(1);
    // Without this check the loop below would pass on an empty list. The loop above left the
    // stored answer at 0, and Ready has set it back to 1.
    ASSERT_FALSE(AdNetwork::requests().empty());
    for (const AdNetwork::RequestRecord& r : AdNetwork::requests()) EXPECT_EQ(r.npa, "1");
    EXPECT_FALSE(analytics->initialized) << "refused: analytics never start";
    EXPECT_TRUE(Events().empty());
}

// The count is compared with an earlier value because Ready has already asked for readiness and
// may have logged impressions of its own.
TEST_F(AdsTest, OneAvailableImpressionPerReadinessCheck) {
    Ready(0);
    ASSERT_TRUE(analytics->initialized);
    const int before = Available();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(ads->isAdReady(AdType::DoubleRev));
    EXPECT_TRUE(ads->isAdReady(AdType::Interstitial));  // the interstitial's check logs nothing
    EXPECT_EQ(Available(), before + 3);
}

// The counter starts at 2 and the offer opens at 5, so the pings take it through 3 and 4 to 5. A
// granted offer sets it to 0, and the next one then needs five pings.
TEST_F(AdsTest, TheOfferOpensOnTheThirdPingAndAGrantedOfferRestartsTheCounter) {
    Ready(0);
    ads->PingPopAd();
    EXPECT_FALSE(offer->activeSelf()) << "3 < 5";
    ads->PingPopAd();
    EXPECT_FALSE(offer->activeSelf());
    ads->PingPopAd();
    ASSERT_TRUE(offer->activeSelf()) << "the counter starts at 2: the third ping opens it";
    ads->ShowRewardedAdForCashStars();
    EXPECT_FALSE(offer->activeSelf());
    ASSERT_NE(ads->shownAd(), nullptr);
    Seconds(AdNetwork::settings.rewardedSeconds + 0.5);
    ads->CloseShownAd();
    EXPECT_EQ(ads->adOfferCounter, 0);
    // The sum must match rewardForOffer whichever reward was drawn: 10 + 0 for cash or 0 + 3 for
    // stars.
    EXPECT_EQ(cash + stars, ads->rewardForOffer);
    EXPECT_TRUE(cash == 10 || stars == 3);
    // Five pings more before the next offer.
    Seconds(AdNetwork::settings.loadDelaySeconds + 0.5);
    for (int i = 0; i < 4; ++i) ads->PingPopAd();
    EXPECT_FALSE(offer->activeSelf());
    ads->PingPopAd();
    EXPECT_TRUE(offer->activeSelf());
}

TEST_F(AdsTest, AnAdClosedEarlyGrantsNothingAndAWatchedOneGrantsOnce) {
    Ready(0);
    ASSERT_TRUE(ads->ShowAd(AdType::DoubleRev));
    Seconds(AdNetwork::settings.rewardedSeconds / 2);
    ads->CloseShownAd();
    // A countdown that kept running after the close would end within this wait and grant the
    // reward. The wait also gives the next ad time to load.
    Seconds(AdNetwork::settings.rewardedSeconds);
    EXPECT_EQ(doubled, 0) << "closed before its countdown ended";
    EXPECT_EQ(ads->counts.granted[1], 0);
    ASSERT_TRUE(ads->RewardedAdIsReady()) << "the next one loaded after the close";
    ASSERT_TRUE(ads->ShowAd(AdType::DoubleRev));
    // The handle is taken while the ad is showing, so that its reward callback can be called a
    // second time before the close.
    AdHandle* shown = ads->shownAd();
    Seconds(AdNetwork::settings.rewardedSeconds + 0.5);
    // The network reports the reward again, as some do on close.
    if (shown->onEarnedReward) shown->onEarnedReward();
    ads->CloseShownAd();
    EXPECT_EQ(doubled, 1);
    EXPECT_EQ(ads->counts.granted[1], 1);
}

TEST_F(AdsTest, FailedLoadsAreRetriedSoAdsComeBackAfterANetworkFault) {
    // Failure is switched on before consent, so the very first loads fail too.
    AdNetwork::SetFailLoads(true);
    ads->SetNPA(1);
    Seconds(30.0);
    EXPECT_FALSE(ads->RewardedAdIsReady());
    EXPECT_GT(ads->counts.fails, 4) << "retried, not given up";
    AdNetwork::SetFailLoads(false);
    // The test asks for nothing after the fault ends, so the ads must come from a retry that the
    // manager makes itself within this time.
    Seconds(16.0 + AdNetwork::settings.loadDelaySeconds + 0.5);
    EXPECT_TRUE(ads->RewardedAdIsReady());
    EXPECT_TRUE(ads->InterstitialAdIsReady());
}

TEST_F(AdsTest, TheCrossPromotionShowsOnceAcrossRestarts) {
    std::vector<std::string> opened;
    Application::SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // Builds one launch of the promotion, linked while inactive as in SetUp. The panel parameter
    // is a reference to a pointer, so the caller's variable moves on to the new panel at the
    // second launch.
    auto launch = [&](GameObject*& panel) {
        GameObject* root = GameObject::Create("Promo");
        root->SetActive(false);
        panel = GameObject::Create("FullCrossPromo", root->transform());
        panel->SetActive(false);
        auto* promo = root->AddComponent<CrossPromo>();
        promo->FullCrossPromo = panel;
        root->SetActive(true);
        return promo;
    };
    GameObject* panel = nullptr;
    CrossPromo* promo = launch(panel);
    Seconds(59.0);
    EXPECT_FALSE(panel->activeSelf()) << "not before a minute";
    // This brings the total to 61 s, just past the minute.
    Seconds(2.0);
    ASSERT_TRUE(panel->activeSelf());
    promo->SeeNewGamePage();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], promo->newGameLink);
    promo->CloseFullPromo();
    EXPECT_FALSE(panel->activeSelf());
    Seconds(5.0);
    EXPECT_FALSE(panel->activeSelf()) << "closed: never again in this run";
    scene.DestroyImmediate(promo->gameObject());
    // A restart on the same store.
    PreferenceStore::Close();
    // Reopening the same path means the second launch sees what was stored by the first, not what
    // its component remembered.
    ASSERT_TRUE(PreferenceStore::Open(prefs.path()));
    // The clock starts again from zero, so the 65 s below pass the one-minute mark of the new
    // launch.
    Time::Reset();
    launch(panel);
    Seconds(65.0);
    EXPECT_FALSE(panel->activeSelf()) << "closed once: never on a later launch";
    // The opener refers to the local list of opened links, so it is replaced before that list goes
    // away.
    Application::SetUrlOpener({});
}

}  // namespace
