#pragma once
// Asks for ad consent, starts the ad network once answered, keeps one interstitial and one
// rewarded ad loaded, shows them on request and turns an earned reward into its effect through
// the hooks the scene connects (services call no game code).
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "services/AdType.h"

namespace demolab {

class AdHandle;
class GameObject;
class Image;
class Text;

class AdsManager : public Component {
    DEMOLAB_COMPONENT(AdsManager)
  public:
    static AdsManager* instance;
    static constexpr const char* kNpaKey = "npaValue";

    // What an earned reward does in the game; the scene connects these.
    struct Rewards {
        std::function<void()> doubleRevenue;
        std::function<void(int)> money;  // thousands
        std::function<void(int)> stars;
        std::function<void()> anotherShot;
    };
    static Rewards rewards;

    Ref<Text> logText, logText2;
    Ref<Text> rewardAdOfferT;
    Ref<GameObject> npaPanel;
    Ref<GameObject> rewardedAdOffer;
    Ref<Image> rewardImg;
    std::string starSprite = "StarIcon", cashSprite = "CashIcon";  // icon groups under rewardImg
    int rewardForOffer = 3;
    // Settings.
    std::string rewardedAd_id = "demolab-desktop-rewarded";
    std::string intersitialAd1 = "demolab-desktop-interstitial";
    std::string bannerAdUnit = "demolab-desktop-banner";
    // The shown ad's full-screen panel: caption, countdown and close button label.
    Ref<GameObject> adPanel;
    Ref<Text> adCaptionT, adCountdownT, adCloseT;
    // Whether the consent panel opens on a first launch; scripted runs ask only when told to.
    bool askConsentOnLaunch = true;

    std::shared_ptr<AdHandle> rewardedAd;
    std::shared_ptr<AdHandle> interstitialAd_F1;
    AdType activeAdType = AdType::Interstitial;
    bool initialized = false;
    int npaValue = -1;
    int adOfferCounter = 2;
    AdType rewardOffer = AdType::RewardMoney;

    // Figures for the run's report.
    struct Counts {
        int loads = 0, fails = 0;
        std::array<int, 5> shown{}, granted{};
    };
    Counts counts;

    void SetNPA(int npa);
    bool isAdReady(AdType type);
    bool ShowAd(AdType type);
    void PingPopAd();
    void ShowInterstitial();
    void ShowRewardedAdForCashStars();
    bool InterstitialAdIsReady() const;
    bool RewardedAdIsReady() const;
    // The shown ad's close button.
    void CloseShownAd();
    // The ad now on screen, or null.
    AdHandle* shownAd() const;
    // Opens the consent panel again (scripted runs that show it).
    void AskConsent();

    AdsManager();
    ~AdsManager() override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnCloned() override;  // a copy loads its own ads

  private:
    void PingAdOffer();
    void StartAds();
    void LoadInterstitial();
    void LoadRewarded();
    void EarnedReward();
    void Log1(const std::string& tag);
    void RefreshAdPanel();

    bool started_ = false;  // the network was asked to initialise
    double nextConsentPoll_ = 0.0;
    bool rewardPending_ = false;  // the shown rewarded ad may still grant its reward once
    AdType shownType_ = AdType::Interstitial;
    int interstitialFails_ = 0, rewardedFails_ = 0;
    double interstitialRetryAt_ = -1.0, rewardedRetryAt_ = -1.0;
};

}  // namespace demolab
