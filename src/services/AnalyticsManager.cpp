/*
 * Turns game happenings into named analytics events with parameters and passes them to the SDK.
 * InitializeAnalytics has to run first: it starts an asynchronous dependency check whose
 * continuation enables collection and sets initialized. Each event method begins with the Active
 * test, so an event sent before that moment, or while analytics are disabled, is lost and not
 * queued for later.
 */
#include "services/AnalyticsManager.h"

#include "platform/analytics/AnalyticsSdk.h"
#include "platform/ui/Widgets.h"

namespace demolab {

AnalyticsManager* AnalyticsManager::instance = nullptr;

namespace {
// Flags are sent as the text True or False.
const char* TrueFalse(bool b) {
    return b ? "True" : "False";
}
}  // namespace

void AnalyticsManager::Awake() {
    // A second copy leaves the first in place.
    if (!instance) instance = this;
}

// A second copy never took the instance, so its destruction must not clear the first one's.
void AnalyticsManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void AnalyticsManager::AppendDebug(const std::string& tag) {
    if (Text* t = debT.get()) t->text += tag;
}

void AnalyticsManager::InitializeAnalytics() {
    if (initialized) return;
    AppendDebug("AnalyticsInit|");
    // One check at a time; its continuation finishes the set-up.
    if (checking_) return;
    // Set before the check starts and cleared in its continuation, so a second call in between
    // cannot start another check.
    checking_ = true;
    // The continuation may outlive this component, so it holds a Ref and looks the manager up
    // again instead of capturing this.
    Ref<AnalyticsManager> self(this);
    AnalyticsSdk::CheckAndFixDependenciesAsync([self](DependencyStatus) {
        // Runs on the main thread; the check's result is not looked at.
        AnalyticsManager* m = self.get();
        if (!m) return;  // the manager went away while the check ran
        m->checking_ = false;
        m->AppendDebug("AnalyticsInitialized");
        AnalyticsSdk::SetAnalyticsCollectionEnabled(true);
        // Set last, since this is what lets events through; by now collection is enabled.
        m->initialized = true;
    });
}

void AnalyticsManager::ShortEvent(const std::string& eventName) {
    if (!Active()) return;
    AnalyticsSdk::LogEvent(eventName);
}

// Shares one event name with RewardedAdClicked; the Status parameter, Available or Show, tells the
// two apart.
void AnalyticsManager::RewardedAdAailable(AdType adType) {
    if (!Active()) return;
    AnalyticsSdk::LogEvent(AnalyticsSdk::kEventAdImpression,
                           {{"AdType", AdTypeName(adType)}, {"Status", "Available"}});
}

void AnalyticsManager::RewardedAdClicked(AdType adType) {
    if (!Active()) return;
    AnalyticsSdk::LogEvent(AnalyticsSdk::kEventAdImpression,
                           {{"AdType", AdTypeName(adType)}, {"Status", "Show"}});
}

void AnalyticsManager::LevelStartEvent(int level, int powerUsed, int powerUnUsed) {
    if (!Active()) return;
    AnalyticsSdk::LogEvent(AnalyticsSdk::kEventLevelStart,
                           {{"Level", level}, {"PowerUsed", powerUsed}, {"PowerUnUsed", powerUnUsed}});
}

void AnalyticsManager::LevelCompletedEvent(int level, int completePercent, int tryCount, int revenue,
                                           bool anotherShotUsed, bool completed) {
    if (!Active()) return;
    AnalyticsSdk::LogEvent(AnalyticsSdk::kEventLevelEnd, {{"Level", level},
                                                          {"CompletePercent", completePercent},
                                                          {"TryCount", tryCount},
                                                          {"LevelRevenue", revenue},
                                                          {"AnotherShotUsed", TrueFalse(anotherShotUsed)},
                                                          {"Complete", TrueFalse(completed)}});
    // A second event carries the level and result in its name: level 7 gives Level7Completed or
    // Level7Failed. The first event holds the details as parameters.
    AnalyticsSdk::LogEvent("Level" + std::to_string(level) + (completed ? "Completed" : "Failed"));
}

void AnalyticsManager::WeaponUpgradeEvent(const std::string& gunname, const std::string& param, int newLevel,
                                          int spent) {
    if (!Active()) return;
    AnalyticsSdk::LogEvent(
        "Gun_upgrade", {{"Gun", gunname}, {"Parameter", param}, {"New Level", newLevel}, {"Spent", spent}});
}

void AnalyticsManager::WeaponUnlockEvent(const std::string& gunname, int spent) {
    if (!Active()) return;
    AnalyticsSdk::LogEvent("Gun_unlock", {{"Gun", gunname}, {"Spent", spent}});
}

void AnalyticsManager::SessionEndStats(int sessionNum, int cash, int stars) {
    if (!Active()) return;
    AnalyticsSdk::LogEvent("session_revenue", {{"Session", sessionNum}, {"Cash", cash}, {"Stars", stars}});
}

}  // namespace demolab
