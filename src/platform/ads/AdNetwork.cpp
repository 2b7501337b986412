/*
 * Imitates an ad service with timers instead of real requests. A handle's Load sets a due time,
 * Tick turns it into Loaded or Failed, Show starts the ad and Close ends it; time advances only
 * through the values the caller passes in. Initialization, the failure switch and the request log
 * are shared by all handles through one NetState.
 */
#include "platform/ads/AdNetwork.h"

#include <algorithm>
#include <utility>

namespace demolab {
namespace {

struct NetState {
    bool initialized = false;
    bool initPending = false;
    std::function<void()> onInit;
    bool failLoads = false;
    std::vector<AdNetwork::RequestRecord> requests;
};

NetState& Net() {
    static NetState s;
    return s;
}

}  // namespace

AdNetwork::Settings AdNetwork::settings;

AdHandle::AdHandle(AdFormat format, std::string unitId) : format_(format), unitId_(std::move(unitId)) {}

void AdHandle::Load(const AdRequest& request, double now) {
    // A handle that is loading or showing ignores the call; one in another state, even Loaded,
    // starts over.
    if (state_ == State::Loading || state_ == State::Showing) return;
    now_ = now;
    state_ = State::Loading;
    earned_ = false;
    // A negative delay counts as zero. With now at 10 and a delay of 0.5, the load is due at 10.5.
    loadDueAt_ = now + std::max(0.f, AdNetwork::settings.loadDelaySeconds);
    const auto npa = request.extras.find("npa");
    AdNetwork::Record({format_, unitId_, npa == request.extras.end() ? "" : npa->second, false});
}

bool AdHandle::Show(double now) {
    if (state_ != State::Loaded) return false;
    now_ = now;
    state_ = State::Showing;
    const float len = format_ == AdFormat::Rewarded ? AdNetwork::settings.rewardedSeconds
                                                    : AdNetwork::settings.interstitialSeconds;
    showEndsAt_ = now + std::max(0.f, len);
    return true;
}

float AdHandle::secondsLeft() const {
    if (state_ != State::Showing) return 0.f;
    // Measured from the last time passed in, so the value stands still between ticks. An end at 40
    // with now at 25 leaves 15.
    return static_cast<float>(std::max(0.0, showEndsAt_ - now_));
}

void AdHandle::Close() {
    // Closing before the end forfeits the reward, because Tick grants it only while the ad is
    // showing.
    if (state_ != State::Showing) return;
    state_ = State::Closed;
    // The owner may replace (destroy) this handle from its handler: run a copy.
    if (auto cb = onClosed) cb();
}

void AdHandle::Tick(double now) {
    now_ = now;
    if (state_ == State::Loading && now >= loadDueAt_) {
        if (AdNetwork::failLoads()) {
            state_ = State::Failed;
            AdNetwork::MarkLastFailed(format_, unitId_);
            if (onLoadFailed) onLoadFailed();
        } else {
            state_ = State::Loaded;
            if (onLoaded) onLoaded();
        }
        return;
    }
    // The reward is granted once per load, and the ad stays in Showing until Close is called.
    if (state_ == State::Showing && format_ == AdFormat::Rewarded && !earned_ && now >= showEndsAt_) {
        earned_ = true;
        if (onEarnedReward) onEarnedReward();
    }
}

void AdNetwork::Initialize(std::function<void()> onComplete) {
    NetState& s = Net();
    if (s.initialized) {
        if (onComplete) onComplete();
        return;
    }
    // Completion waits for the next Tick; another call before then replaces the waiting callback.
    s.initPending = true;
    s.onInit = std::move(onComplete);
}

bool AdNetwork::initialized() {
    return Net().initialized;
}

void AdNetwork::Tick(double) {
    NetState& s = Net();
    if (!s.initPending) return;
    s.initPending = false;
    // Set before the callback runs, so an Initialize call made inside it completes at once.
    s.initialized = true;
    if (auto cb = std::move(s.onInit)) cb();
}

void AdNetwork::SetFailLoads(bool fail) {
    Net().failLoads = fail;
}
bool AdNetwork::failLoads() {
    return Net().failLoads;
}

const std::vector<AdNetwork::RequestRecord>& AdNetwork::requests() {
    return Net().requests;
}

void AdNetwork::Record(RequestRecord r) {
    std::vector<RequestRecord>& v = Net().requests;
    // A long run keeps the last requests, not all of them.
    if (v.size() >= 1000) v.erase(v.begin(), v.begin() + 500);
    v.push_back(std::move(r));
}

void AdNetwork::MarkLastFailed(AdFormat format, const std::string& unitId) {
    std::vector<RequestRecord>& v = Net().requests;
    // Searches from the newest, as the same unit may have older requests in the log.
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        if (it->format == format && it->unitId == unitId) {
            it->failed = true;
            return;
        }
}

void AdNetwork::Reset() {
    // Also drops an initialization callback that is still waiting.
    Net() = NetState{};
    settings = Settings{};
}

}  // namespace demolab
