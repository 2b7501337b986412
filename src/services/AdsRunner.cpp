/*
 * Registers what a scripted run uses to drive and inspect the ads: three scenario actions, a set
 * of settings and two report sections. RegisterAdsRunnerHooks hands the runner a handler for each.
 * An action first has its step checked by the small lambda beside it, and its handler returns a
 * Status that carries any failure. Settings write straight into scene components or
 * AdNetwork::settings, while the report sections read the managers' public fields and the
 * network's and analytics SDK's own records.
 */
#include "services/AdsRunner.h"

#include <nlohmann/json.hpp>

#include "common/RunnerHooks.h"
#include "platform/ads/AdNetwork.h"
#include "platform/analytics/AnalyticsSdk.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/AnotherShotReward.h"
#include "services/CrossPromo.h"

namespace demolab {

namespace {

using nlohmann::json;

// Searches the current scene instead of using a static instance, which CrossPromo does not have.
// The result is null without a scene or a match, so each setting below tests it and otherwise
// changes nothing.
template <class T>
T* Find() {
    Scene* s = Scene::Current();
    return s ? s->FindObjectOfType<T>(true) : nullptr;
}

// A false Status means failure, so handlers return it at once and may then use
// AdsManager::instance without a null test.
Status NeedAds() {
    if (!AdsManager::instance) return Fail("there is no ads manager");
    return Status();
}

// npa 0 or 1 answers the consent panel as its buttons do; -1 opens it (a scripted run does not
// ask on its own).
Status RunConsent(const ScenarioStep& step) {
    if (Status s = NeedAds(); !s) return s;
    int npa = 0;
    if (Status s = step.ReadInt("npa", -1, 1, npa); !s) return s;
    if (npa == -1)
        AdsManager::instance->AskConsent();
    else
        AdsManager::instance->SetNPA(npa);
    return Status();
}

Status RunAds(const ScenarioStep& step) {
    bool fail = false;
    if (Status s = step.ReadBool("fail_loads", fail); !s) return s;
    // The switch belongs to AdNetwork, so this step works even when the scene has no ads manager.
    AdNetwork::SetFailLoads(fail);
    return Status();
}

// The ad on screen is watched to its end (the countdown runs out first) or closed at once.
Status RunWatchAd(const ScenarioStep& step) {
    if (Status s = NeedAds(); !s) return s;
    bool complete = true;
    if (Status s = step.ReadBool("complete", complete); !s) return s;
    AdsManager* ads = AdsManager::instance;
    AdHandle* h = ads->shownAd();
    if (!h) return Fail("no ad is on screen (show one first: the x2 button, another shot or the offer)");
    // Must come before CloseShownAd, so that the ad is closed as a finished one. The step is far
    // beyond the 600 seconds that the rewardedSeconds setting allows.
    if (complete) h->Tick(1e18);  // the countdown has run out
    ads->CloseShownAd();
    return Status();
}

// Turns counts indexed by AdType into an object keyed by type name. The 5 here, the array size and
// AdsManager::Counts must change together if AdType gains a value.
json ByType(const std::array<int, 5>& v) {
    json j = json::object();
    for (int t = 0; t < 5; ++t) j[AdTypeName(static_cast<AdType>(t))] = v[static_cast<size_t>(t)];
    return j;
}

// Every key is written even when there is no ads manager: npa is then -1, counts are 0 and flags
// are false, so a reader of the report can rely on the same shape.
json AdsSection() {
    json j = json::object();
    AdsManager* a = AdsManager::instance;
    j["npa"] = a ? a->npaValue : -1;
    j["initialized"] = a && a->initialized;
    j["consent_panel"] = a && a->npaPanel && a->npaPanel->activeSelf();
    j["loads"] = a ? a->counts.loads : 0;
    j["fails"] = a ? a->counts.fails : 0;
    j["shown"] = ByType(a ? a->counts.shown : std::array<int, 5>{});
    j["granted"] = ByType(a ? a->counts.granted : std::array<int, 5>{});
    j["offer_counter"] = a ? a->adOfferCounter : 0;
    j["offer_open"] = a && a->rewardedAdOffer && a->rewardedAdOffer->activeSelf();
    j["offer_type"] = a ? AdTypeName(a->rewardOffer) : "";
    const AnotherShotReward* r = AnotherShotReward::instance;
    // The gun keeps its last value after the offer is withdrawn, because ResetPings clears only
    // wasPinged; read it together with offered. It is -1 when the component is absent.
    j["another_shot"] = {{"offered", r && r->wasPinged}, {"gun", r ? r->gunType : -1}};
    j["interstitial_ready"] = a && a->InterstitialAdIsReady();
    j["rewarded_ready"] = a && a->RewardedAdIsReady();
    j["ad_on_screen"] = a && a->shownAd();
    json npa = json::array();
    // One entry per request the network recorded, holding the npa value that request carried. This
    // shows what was really sent, whereas the npa key above is the manager's present value.
    for (const AdNetwork::RequestRecord& r : AdNetwork::requests()) npa.push_back(r.npa);
    j["request_npa"] = std::move(npa);
    return j;
}

json AnalyticsSection() {
    json j = json::object();
    AnalyticsManager* m = AnalyticsManager::instance;
    j["initialized"] = m && m->initialized;
    json events = json::object();
    // The counts come from the SDK, not the manager, so they are reported even if the manager is
    // gone.
    for (const auto& [name, n] : AnalyticsSdk::writtenCounts()) events[name] = n;
    j["events"] = std::move(events);
    return j;
}

}  // namespace

void RegisterAdsRunnerHooks() {
    // The range in the check repeats the one RunConsent reads; keep both the same.
    RegisterScenarioAction("consent", {"npa"}, RunConsent,
                           [](const ScenarioStep& step) { return step.CheckInt("npa", -1, 1); });
    RegisterScenarioAction("ads", {"fail_loads"}, RunAds,
                           [](const ScenarioStep& step) { return step.CheckBool("fail_loads"); });
    // The list of fields is empty because complete is optional: it is checked just when present,
    // and RunWatchAd starts from true.
    RegisterScenarioAction("watch_ad", {}, RunWatchAd, [](const ScenarioStep& step) {
        return step.Has("complete") ? step.CheckBool("complete") : Status();
    });
    RegisterBoolSetting("AdsManager.askConsentOnLaunch", [](bool v) {
        if (AdsManager* a = Find<AdsManager>()) a->askConsentOnLaunch = v;
    });
    RegisterBoolSetting("CrossPromo.enabled", [](bool v) {
        if (CrossPromo* c = Find<CrossPromo>()) c->enabled = v;
    });
    RegisterStringSetting("AdsManager.rewardedAd_id", [](const std::string& v) {
        if (AdsManager* a = Find<AdsManager>()) a->rewardedAd_id = v;
    });
    RegisterStringSetting("AdsManager.intersitialAd1", [](const std::string& v) {
        if (AdsManager* a = Find<AdsManager>()) a->intersitialAd1 = v;
    });
    RegisterStringSetting("AdsManager.bannerAdUnit", [](const std::string& v) {
        if (AdsManager* a = Find<AdsManager>()) a->bannerAdUnit = v;
    });
    RegisterStringSetting("CrossPromo.newGameLink", [](const std::string& v) {
        // The store button opens only web addresses: anything else keeps the link it had.
        if (!Application::IsWebAddress(v)) {
            Log::Warning("CrossPromo.newGameLink must be an http or https address; kept the store link");
            return;
        }
        if (CrossPromo* c = Find<CrossPromo>()) c->newGameLink = v;
    });
    // These two go to the network's static settings and need no component in the scene.
    RegisterFloatSetting("AdNetwork.rewardedSeconds", 0.0, 600.0,
                         [](double v) { AdNetwork::settings.rewardedSeconds = static_cast<float>(v); });
    RegisterFloatSetting("AdNetwork.loadDelaySeconds", 0.0, 600.0,
                         [](double v) { AdNetwork::settings.loadDelaySeconds = static_cast<float>(v); });
    RegisterReportSection("ads", AdsSection);
    RegisterReportSection("analytics", AnalyticsSection);
}

}  // namespace demolab
