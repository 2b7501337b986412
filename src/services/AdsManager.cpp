/*
 * Runs the ads from the consent answer to the reward. Awake reads the stored answer, and Update
 * starts the network once there is one, then drives the two ad handles. Their callbacks mostly
 * just note a time, and Update makes the next load when it comes. ShowAd remembers which kind was
 * shown, so that EarnedReward can pay the matching reward through the static `rewards` functions.
 * Times come from the unscaled clock, so pausing or slowing the game does not hold up ads.
 */
#include "services/AdsManager.h"

#include <algorithm>

#include "platform/ads/AdNetwork.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Widgets.h"
#include "services/AnalyticsManager.h"
#include "services/RewardIcon.h"

namespace demolab {

AdsManager* AdsManager::instance = nullptr;
// Static, so the functions can be set without an instance. An unset one is skipped and that reward
// then has no effect.
AdsManager::Rewards AdsManager::rewards;

namespace {
// A failed load is asked again after 2, 4, 8 then every 16 seconds, so ads come back after a
// network fault without hammering it.
double RetryDelay(int fails) {
    // Fails of 1, 2, 3 and 4 give 2, 4, 8 and 16; 5 gives 32, cut to 16. The inner limit keeps the
    // shift small however long the failures go on. `fails` must be at least 1, which the callers
    // ensure by incrementing first.
    return std::min(16.0, 2.0 * static_cast<double>(1 << std::min(fails - 1, 4)));
}
void Show(const Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.get()) o->SetActive(on);
}
bool Rewarded(AdType t) {
    return t == AdType::DoubleRev || t == AdType::RewardMoney || t == AdType::RewardStars ||
           t == AdType::AnotherShot;
}
size_t Slot(AdType t) {
    const int v = static_cast<int>(t);
    // A value outside the range is counted in slot 0, together with interstitials, so the index
    // stays valid.
    return v >= 0 && v < 5 ? static_cast<size_t>(v) : 0;
}
}  // namespace

AdsManager::AdsManager() = default;
AdsManager::~AdsManager() = default;

void AdsManager::Awake() {
    instance = this;
    npaValue = PreferenceStore::GetInt(kNpaKey, -1);
    if (npaValue != 0 && npaValue != 1) npaValue = -1;  // a damaged answer is asked again
    // With askConsentOnLaunch off the panel stays closed, and no ads start until AskConsent or
    // SetNPA brings an answer.
    Show(npaPanel, npaValue == -1 && askConsentOnLaunch);
}

void AdsManager::OnDestroy() {
    // Leaves the pointer alone when another instance has taken it over.
    if (instance == this) instance = nullptr;
}

void AdsManager::OnCloned() {
    // The copied handles carry callbacks bound to the original object, so the copy drops them and
    // goes through its own start.
    rewardedAd.reset();
    interstitialAd_F1.reset();
    initialized = started_ = false;
}

void AdsManager::Start() {
    nextConsentPoll_ = Time::unscaledTime;
}

void AdsManager::AskConsent() {
    Show(npaPanel, true);
}

void AdsManager::SetNPA(int npa) {
    // Other values are ignored and the panel stays open. A valid answer does not start ads here:
    // Update's poll picks it up within a second. After the start, a new answer applies from the
    // next load.
    if (npa != 0 && npa != 1) return;
    npaValue = npa;
    PreferenceStore::SetInt(kNpaKey, npa);
    Show(npaPanel, false);
}

void AdsManager::Log1(const std::string& tag) {
    if (Text* t = logText.get()) t->text += tag;
}

void AdsManager::StartAds() {
    // Set before the network answers, so that Update does not start it a second time in the
    // meantime.
    started_ = true;
    // Analytics only for a player who allowed personalised ads.
    if (npaValue == 0)
        if (AnalyticsManager* am = AnalyticsManager::instance) am->InitializeAnalytics();
    // Initialization may finish after this object is gone, so the callback holds a Ref and checks
    // it.
    Ref<AdsManager> self(this);
    AdNetwork::Initialize([self] {
        AdsManager* m = self.get();
        if (!m) return;
        Log::Info("InitailizedAds");
        m->initialized = true;
        m->LoadInterstitial();
        m->LoadRewarded();
    });
}

void AdsManager::LoadInterstitial() {
    interstitialAd_F1 = std::make_shared<AdHandle>(AdFormat::Interstitial, intersitialAd1);
    AdHandle* h = interstitialAd_F1.get();
    h->onLoaded = [this] { interstitialFails_ = 0; };
    // Only schedules the retry: loading here would replace the handle whose callback is still
    // running.
    h->onLoadFailed = [this] {
        ++counts.fails;
        interstitialRetryAt_ = Time::unscaledTime + RetryDelay(++interstitialFails_);
    };
    // Replaced once the frame is done with it (its own handler is running now).
    h->onClosed = [this] { interstitialRetryAt_ = Time::unscaledTime; };
    ++counts.loads;
    h->Load({{{"npa", std::to_string(npaValue)}}}, Time::unscaledTime);
}

void AdsManager::LoadRewarded() {
    rewardedAd = std::make_shared<AdHandle>(AdFormat::Rewarded, rewardedAd_id);
    AdHandle* h = rewardedAd.get();
    h->onLoaded = [this] { rewardedFails_ = 0; };
    h->onLoadFailed = [this] {
        ++counts.fails;
        rewardedRetryAt_ = Time::unscaledTime + RetryDelay(++rewardedFails_);
    };
    h->onEarnedReward = [this] { EarnedReward(); };
    // Closing drops a reward not yet earned, so one reported after the close pays nothing.
    h->onClosed = [this] {
        rewardPending_ = false;
        rewardedRetryAt_ = Time::unscaledTime;
    };
    ++counts.loads;
    h->Load({{{"npa", std::to_string(npaValue)}}}, Time::unscaledTime);
}

void AdsManager::Update() {
    const double now = Time::unscaledTime;
    // Consent is looked at once a second of real time until answered.
    if (!started_ && now >= nextConsentPoll_) {
        nextConsentPoll_ = now + 1.0;
        if (npaValue != -1) StartAds();
    }
    AdNetwork::Tick(now);
    if (interstitialAd_F1) interstitialAd_F1->Tick(now);
    if (rewardedAd) rewardedAd->Tick(now);
    // Until the network has reported back, due retries wait.
    if (initialized) {
        if (interstitialRetryAt_ >= 0.0 && now >= interstitialRetryAt_) {
            // A negative time means nothing is scheduled. It is cleared before the load, so that a
            // time set by a failure during the load is kept.
            interstitialRetryAt_ = -1.0;
            LoadInterstitial();
        }
        if (rewardedRetryAt_ >= 0.0 && now >= rewardedRetryAt_) {
            rewardedRetryAt_ = -1.0;
            LoadRewarded();
        }
    }
    RefreshAdPanel();
}

bool AdsManager::InterstitialAdIsReady() const {
    return interstitialAd_F1 && interstitialAd_F1->IsLoaded();
}
bool AdsManager::RewardedAdIsReady() const {
    return rewardedAd && rewardedAd->IsLoaded();
}

// Not a plain query: for a rewarded kind, each positive answer is also reported to analytics.
// ShowAd uses the bare readiness checks instead.
bool AdsManager::isAdReady(AdType type) {
    if (!initialized) return false;
    if (type == AdType::Interstitial) return InterstitialAdIsReady();
    if (!Rewarded(type)) return false;
    if (!RewardedAdIsReady()) return false;
    if (AnalyticsManager* am = AnalyticsManager::instance) am->RewardedAdAailable(type);
    return true;
}

bool AdsManager::ShowAd(AdType type) {
    if (!initialized) return false;
    if (shownAd()) return false;  // one ad on screen at a time
    activeAdType = type;
    bool shown = false;
    if (type == AdType::Interstitial) {
        shown = InterstitialAdIsReady() && interstitialAd_F1->Show(Time::unscaledTime);
    } else if (Rewarded(type)) {
        shown = RewardedAdIsReady() && rewardedAd->Show(Time::unscaledTime);
        // One reward per shown ad, whatever the network's handlers repeat.
        rewardPending_ = shown;
    }
    if (!shown) return false;
    // Set only after a successful show, unlike activeAdType, so a refused request cannot change
    // which reward is paid.
    shownType_ = type;
    ++counts.shown[Slot(type)];
    if (AnalyticsManager* am = AnalyticsManager::instance) am->RewardedAdClicked(activeAdType);
    RefreshAdPanel();
    return true;
}

void AdsManager::EarnedReward() {
    // The first report clears the flag and pays; a repeat for the same ad stops here.
    if (!rewardPending_) return;
    rewardPending_ = false;
    const AdType type = shownType_;
    ++counts.granted[Slot(type)];
    switch (type) {
        case AdType::DoubleRev:
            if (rewards.doubleRevenue) rewards.doubleRevenue();
            break;
        case AdType::RewardMoney:
            if (rewards.money) rewards.money(rewardForOffer);
            // Starts the count afresh, so the next offer needs five more pings.
            adOfferCounter = 0;
            break;
        case AdType::RewardStars:
            if (rewards.stars) rewards.stars(rewardForOffer);
            adOfferCounter = 0;
            break;
        case AdType::AnotherShot:
            if (rewards.anotherShot) rewards.anotherShot();
            break;
        case AdType::Interstitial:
            break;
    }
}

AdHandle* AdsManager::shownAd() const {
    if (interstitialAd_F1 && interstitialAd_F1->showing()) return interstitialAd_F1.get();
    if (rewardedAd && rewardedAd->showing()) return rewardedAd.get();
    return nullptr;
}

void AdsManager::CloseShownAd() {
    if (AdHandle* h = shownAd()) h->Close();
    RefreshAdPanel();
}

void AdsManager::RefreshAdPanel() {
    AdHandle* h = shownAd();
    GameObject* panel = adPanel.get();
    if (!panel) return;
    if (panel->activeSelf() != (h != nullptr)) panel->SetActive(h != nullptr);
    if (!h) return;
    const bool rewarded = h->format() == AdFormat::Rewarded;
    // Rounds up, so 2.3 seconds reads as 3 and the countdown does not reach 0 while a noticeable
    // part of a second remains.
    const int left = static_cast<int>(h->secondsLeft() + 0.999f);
    if (Text* t = adCaptionT.get())
        t->text = rewarded ? "Watch to the end for your reward" : "A word from our sponsor";
    if (Text* t = adCountdownT.get()) {
        if (left > 0)
            t->text = (rewarded ? "Reward in " : "") + std::to_string(left) + " s";
        else
            t->text = rewarded ? "Reward earned" : "";
    }
    if (Text* t = adCloseT.get()) t->text = rewarded && left > 0 ? "CLOSE (no reward)" : "CLOSE";
}

void AdsManager::PingPopAd() {
    PingAdOffer();
}

void AdsManager::ShowInterstitial() {
    if (InterstitialAdIsReady()) ShowAd(AdType::Interstitial);
}

void AdsManager::PingAdOffer() {
    ++adOfferCounter;
    Log1("PAO" + std::to_string(adOfferCounter) + "|");
    // Asks for money although stars may be offered, since both kinds use the same rewarded ad.
    const bool ready = isAdReady(AdType::RewardMoney);
    GameObject* panel = rewardedAdOffer.get();
    if (!ready || (panel && panel->activeSelf())) {
        Log1(ready ? "AlreadyOfred|" : "Ad isNOTready|");
        return;
    }
    // Pings count even while no ad is ready. From the fifth on, each ping can open the offer again
    // until a money or star reward resets the count.
    if (adOfferCounter < 5) return;
    Show(rewardedAdOffer, true);
    Log1("ShownAdOffer|");
    // One value of the draw offers stars, the others cash. The amount and kind are stored for the
    // later button press and payout.
    if (Random::Range(0, 10) == 1) {
        ShowRewardIcon(rewardImg.get(), starSprite);
        rewardForOffer = 3;
        rewardOffer = AdType::RewardStars;
        if (Text* t = rewardAdOfferT.get()) t->text = "+3";
    } else {
        ShowRewardIcon(rewardImg.get(), cashSprite);
        rewardForOffer = 10;
        rewardOffer = AdType::RewardMoney;
        if (Text* t = rewardAdOfferT.get()) t->text = "+10k";
    }
}

void AdsManager::ShowRewardedAdForCashStars() {
    Show(rewardedAdOffer, false);
    // Shows the kind chosen by the last offer. If the ad is no longer ready, ShowAd returns false
    // and nothing is paid.
    ShowAd(rewardOffer);
}

}  // namespace demolab
