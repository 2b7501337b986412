#pragma once
// The one place that reports usage events to the analytics service. Every operation is dropped
// silently until the service is initialised, and always while analytics are disabled.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "services/AdType.h"

namespace demolab {

class Text;

class AnalyticsManager : public Component {
    DEMOLAB_COMPONENT(AnalyticsManager)
  public:
    static AnalyticsManager* instance;

    bool initialized = false;
    bool disableAnalytics = false;
    Ref<Text> debT;  // diagnostic label, may be absent

    void ShortEvent(const std::string& eventName);
    void RewardedAdAailable(AdType adType);
    void RewardedAdClicked(AdType adType);
    void LevelStartEvent(int level, int powerUsed, int powerUnUsed);
    void LevelCompletedEvent(int level, int completePercent, int tryCount, int revenue, bool anotherShotUsed,
                             bool completed);
    void WeaponUpgradeEvent(const std::string& gunname, const std::string& param, int newLevel, int spent);
    void WeaponUnlockEvent(const std::string& gunname, int spent);
    void SessionEndStats(int sessionNum, int cash, int stars);
    void InitializeAnalytics();

    void Awake() override;
    void OnDestroy() override;

  private:
    bool Active() const { return initialized && !disableAnalytics; }
    void AppendDebug(const std::string& tag);
    bool checking_ = false;  // a dependency check is under way
};

}  // namespace demolab
