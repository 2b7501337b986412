#pragma once
// Our own ad network for desktop: an interstitial and a rewarded unit that load after a short
// delay of real time, show as a full-screen panel with a countdown and a close button, and report
// closing and (rewarded, watched to the end) an earned reward. Every request carries its extras
// ("npa"), which the network keeps for the report. Loads can be told to fail, as on a dropped
// network. The clock is the caller's real time, passed to Tick.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace demolab {

enum class AdFormat { Interstitial, Rewarded };

struct AdRequest {
    std::map<std::string, std::string> extras;
};

// One ad of a unit: created, loaded once, shown once, then replaced by its owner.
class AdHandle {
  public:
    enum class State { Idle, Loading, Loaded, Failed, Showing, Closed };

    AdHandle(AdFormat format, std::string unitId);

    std::function<void()> onLoaded;
    std::function<void()> onLoadFailed;
    std::function<void()> onClosed;
    std::function<void()> onEarnedReward;

    void Load(const AdRequest& request, double now);
    bool IsLoaded() const { return state_ == State::Loaded; }
    // Opens the panel; false unless loaded.
    bool Show(double now);
    // The close button. A rewarded ad closed before its countdown ends earns nothing.
    void Close();
    // Advances loading and the countdown to `now` (real seconds).
    void Tick(double now);

    State state() const { return state_; }
    AdFormat format() const { return format_; }
    const std::string& unitId() const { return unitId_; }
    bool showing() const { return state_ == State::Showing; }
    // Seconds left on the shown ad's countdown (0 once it ended or when not shown).
    float secondsLeft() const;
    bool rewardEarned() const { return earned_; }

  private:
    AdFormat format_;
    std::string unitId_;
    State state_ = State::Idle;
    double loadDueAt_ = 0.0;
    double showEndsAt_ = 0.0;
    double now_ = 0.0;
    bool earned_ = false;
};

class AdNetwork {
  public:
    struct Settings {
        float loadDelaySeconds = 1.5f;    // a request is answered after this
        float interstitialSeconds = 5.f;  // countdown of a shown interstitial
        float rewardedSeconds = 10.f;     // a rewarded ad must run this long to earn
    };
    struct RequestRecord {
        AdFormat format;
        std::string unitId;
        std::string npa;  // the request's "npa" extra, "" when absent
        bool failed = false;
    };

    static Settings settings;

    // Initialisation completes on the next Tick, then `onComplete` runs.
    static void Initialize(std::function<void()> onComplete);
    static bool initialized();
    static void Tick(double now);

    static void SetFailLoads(bool fail);
    static bool failLoads();

    static const std::vector<RequestRecord>& requests();
    static void Record(RequestRecord r);
    static void MarkLastFailed(AdFormat format, const std::string& unitId);

    // Back to the start state (tests, a new scene).
    static void Reset();
};

}  // namespace demolab
