/*
 * Checks which events AnalyticsManager writes, in what order and with which parameters, and when
 * it writes nothing. Initialisation has two stages, a background check and a continuation that
 * runs at the start of a later scene tick; events sent before the second stage are dropped. Tests
 * read the log file back and compare it with objects built by Param and Event. The debug label
 * collects a text for each stage, which shows how often initialisation ran.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/analytics/AnalyticsSdk.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Widgets.h"
#include "prefs/TempPrefs.h"
#include "services/AnalyticsManager.h"

using namespace demolab;
using demolab::testing::TempPrefs;
using nlohmann::json;

namespace {

struct AnalyticsManagerTest : ::testing::Test {
    void SetUp() override {
        Time::Reset();
        AnalyticsSdk::Reset();
        GameObject* go = GameObject::Create("Services");
        debT = GameObject::Create("Debug", go->transform())->AddComponent<Text>();
        // The label is linked before the manager wakes, as the scene authors it.
        go->SetActive(false);
        manager = go->AddComponent<AnalyticsManager>();
        manager->debT = debT;
        go->SetActive(true);
    }
    void TearDown() override { AnalyticsSdk::Reset(); }

    // The order matters: a tick made before the check has finished could find no continuation to
    // run, and initialized would still be false.
    void Initialise() {
        manager->InitializeAnalytics();
        AnalyticsSdk::WaitForPendingChecks();
        scene.Tick(1.f / 60);  // the continuation runs at the frame start
        ASSERT_TRUE(manager->initialized);
    }
    std::vector<json> Events() const {
        std::vector<json> out;
        std::ifstream in(prefs.dir() + "/analytics.jsonl");
        for (std::string line; std::getline(in, line);) {
            json e = json::parse(line);
            // The time changes from run to run, so it is removed to allow an exact comparison of
            // the rest.
            e.erase("time");
            out.push_back(e);
        }
        return out;
    }
    // The overload decides the "type" entry. Param("Spent", 0) comes here, because int is an exact
    // match for a literal 0 while a pointer needs a conversion.
    static json Param(const char* name, int v) { return {{"name", name}, {"type", "int"}, {"value", v}}; }
    static json Param(const char* name, const char* v) {
        return {{"name", name}, {"type", "string"}, {"value", v}};
    }
    // An event without parameters is expected to carry an empty array, not to lack the entry. A
    // braced list of Param objects turns into a JSON array, since its elements are not pairs that
    // begin with a string.
    static json Event(const std::string& name, json params = json::array()) {
        return {{"event", name}, {"params", std::move(params)}};
    }

    TempPrefs prefs;
    Scene scene;
    AnalyticsManager* manager = nullptr;
    Text* debT = nullptr;
};

// Sends one event in each stage: before the call, while the check is pending, after the check but
// before the tick, and after the tick. Only the fourth, PickedLevel4, may reach the file.
TEST_F(AnalyticsManagerTest, EventsBeforeInitialisationCompletesAreLostNotQueued) {
    manager->ShortEvent("PickedLevel1");
    manager->InitializeAnalytics();
    manager->ShortEvent("PickedLevel2");  // the check has not come back yet
    EXPECT_EQ(debT->text, "AnalyticsInit|");
    AnalyticsSdk::WaitForPendingChecks();
    manager->ShortEvent("PickedLevel3");  // continuation posted, not yet run
    scene.Tick(1.f / 60);
    EXPECT_TRUE(manager->initialized);
    EXPECT_TRUE(AnalyticsSdk::collectionEnabled());
    EXPECT_EQ(debT->text, "AnalyticsInit|AnalyticsInitialized");
    manager->ShortEvent("PickedLevel4");
    EXPECT_EQ(Events(), std::vector<json>{Event("PickedLevel4")});
}

// Ticks alone must not start initialisation, and the level and session events must be dropped just
// like the short ones.
TEST_F(AnalyticsManagerTest, NothingIsSentInARunThatNeverInitialises) {
    for (int i = 0; i < 3; ++i) scene.Tick(1.f / 60);
    manager->LevelStartEvent(1, 20, 30);
    manager->LevelCompletedEvent(1, 80, 1, 25, false, true);
    manager->SessionEndStats(1, 100, 2);
    EXPECT_TRUE(Events().empty());
}

// The last argument picks the ending of the named event, and the level number goes into its name:
// level 12 gives Level12Completed or Level12Failed. The two calls give four events, and the flags
// are sent as the strings "True" and "False".
TEST_F(AnalyticsManagerTest, LevelEndSendsThePredefinedEventThenTheNamedOne) {
    Initialise();
    manager->LevelCompletedEvent(12, 87, 3, 40, true, true);
    manager->LevelCompletedEvent(12, 10, 4, 2, false, false);
    const json done =
        json::array({Param("Level", 12), Param("CompletePercent", 87), Param("TryCount", 3),
                     Param("LevelRevenue", 40), Param("AnotherShotUsed", "True"), Param("Complete", "True")});
    const json failed = json::array({Param("Level", 12), Param("CompletePercent", 10), Param("TryCount", 4),
                                     Param("LevelRevenue", 2), Param("AnotherShotUsed", "False"),
                                     Param("Complete", "False")});
    EXPECT_EQ(Events(), (std::vector<json>{Event("level_end", done), Event("Level12Completed"),
                                           Event("level_end", failed), Event("Level12Failed")}));
}

// Parameters are held in arrays, so their order is compared as well as their values. An available
// ad and a clicked one share the event name ad_impression and differ in Status. A weapon unlocked
// for 0 still sends its Spent parameter.
TEST_F(AnalyticsManagerTest, EachOperationSendsItsEventAndParameters) {
    Initialise();
    manager->ShortEvent("CrossPromo_Show");
    manager->RewardedAdAailable(AdType::RewardStars);
    manager->RewardedAdClicked(AdType::DoubleRev);
    manager->LevelStartEvent(5, 35, 15);
    manager->WeaponUpgradeEvent("Rocket", "Radius", 3, 120);
    manager->WeaponUnlockEvent("Tornado", 0);
    manager->SessionEndStats(7, 350, 12);
    const std::vector<json> expected = {
        Event("CrossPromo_Show"),
        Event("ad_impression", {Param("AdType", "RewardStars"), Param("Status", "Available")}),
        Event("ad_impression", {Param("AdType", "DoubleRev"), Param("Status", "Show")}),
        Event("level_start", {Param("Level", 5), Param("PowerUsed", 35), Param("PowerUnUsed", 15)}),
        Event("Gun_upgrade", {Param("Gun", "Rocket"), Param("Parameter", "Radius"), Param("New Level", 3),
                              Param("Spent", 120)}),
        Event("Gun_unlock", {Param("Gun", "Tornado"), Param("Spent", 0)}),
        Event("session_revenue", {Param("Session", 7), Param("Cash", 350), Param("Stars", 12)}),
    };
    EXPECT_EQ(Events(), expected);
}

TEST_F(AnalyticsManagerTest, DisabledAnalyticsDropEverything) {
    Initialise();
    // The flag is set after a successful initialisation, so it alone must be what stops the
    // events.
    manager->disableAnalytics = true;
    manager->ShortEvent("Multiplayer");
    manager->LevelCompletedEvent(2, 50, 1, 10, false, true);
    EXPECT_TRUE(Events().empty());
}

// A later manager must neither take over the shared instance when it wakes nor clear it when it is
// destroyed.
TEST_F(AnalyticsManagerTest, ASecondManagerLeavesTheFirstInPlace) {
    AnalyticsManager* second = GameObject::Create("Other")->AddComponent<AnalyticsManager>();
    EXPECT_EQ(AnalyticsManager::instance, manager);
    scene.DestroyImmediate(second->gameObject());
    EXPECT_EQ(AnalyticsManager::instance, manager);
}

TEST_F(AnalyticsManagerTest, InitialisingTwiceChecksOnce) {
    Initialise();
    manager->InitializeAnalytics();
    // A second run would have added another "AnalyticsInit|" to the label.
    EXPECT_EQ(debT->text, "AnalyticsInit|AnalyticsInitialized");
}

}  // namespace
