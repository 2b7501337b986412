#pragma once
// The player's two currencies: cash (in thousands, shown with "k"), earned by destroying
// structures and spent on weapon upgrades, and stars, earned in the campaign and spent on unlocks.
// Both balances are changed in the store itself (read, change and write in one transaction), so
// nothing is written back from a copy held since start; each holds at most kMaxBalance. Also the
// cash of the current run, live and at the level's end, and its doubling through a rewarded ad.
#include <functional>
#include <string>

#include "common/Wallet.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace demolab {

class GameObject;
class Text;

class MoneyManager : public Component, public Wallet {
    DEMOLAB_COMPONENT(MoneyManager)
  public:
    static MoneyManager* instance;

    static constexpr int kMaxCredit = 1000000;  // a single credit above this is a fault, not a reward
    // A balance stops here (cash in thousands): well inside an int, so no sum can wrap.
    static constexpr int kMaxBalance = 2000000000;
    static constexpr const char* kMoneyKey = "MoneyBalance";
    static constexpr const char* kStarsKey = "StarsBalance";
    static constexpr const char* kSessionKey = "SessionNum";

    // What the run's cash depends on outside this Part; the campaign, the builder and the ads
    // service connect these when they exist.
    struct Link {
        std::function<bool()> campaignLevel;        // the sandbox toggle is off
        std::function<int()> builderObjectsAmount;  // edited blocks of a builder map
        std::function<float()> currentProgress;     // destroyed share, 0..1
        std::function<bool()> doubleRevReady;       // a DoubleRev rewarded ad is ready
        std::function<bool()> showDoubleRevAd;      // shows it; true when shown
    };
    static Link link;

    Ref<Text> moneyBalanceT, starsBalanceT;
    Ref<Text> moneyEarnedT;
    Ref<Text> moneyEarnedEndLevelT;
    Ref<Text> multiplyRunRevT;
    int moneyBalance = 0;  // thousands
    int starsBalance = 0;
    Ref<GameObject> moneyCanvas;
    Ref<GameObject> multiplyRunRevBut;
    int startSessionBalance = 0, startSessionStars = 0;
    int lastEarned = 0;

    void IncreaseBalance(int earned);
    void IncreaseStars(int earned);
    [[nodiscard]] bool ApprovePurchase(int price) override;
    [[nodiscard]] bool ApproveStarsPurchase(int price) override;
    int CashHeld() const override { return moneyBalance; }
    int StarsHeld() const override { return starsBalance; }
    void UpdateBalance();
    void ShowMoneyCanvas();
    void HideMoneyCanvas();
    int RunEarnings(float progress) const;
    void UpdateRunEarnings(float progress);
    int LevelDoneEarnings() { return LevelDoneEarnings(false); }
    int LevelDoneEarnings(bool additionalPlay);
    void DoubleRunRevenue();
    void VerifyDoubleRevenue();

    // "12k" for 12 thousand.
    static std::string CashText(int thousands);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

  private:
    static bool CreditAccepted(int earned) { return earned >= 0 && earned <= kMaxCredit; }
    // Adds `delta` to the stored balance under `key` (clamped to 0..kMaxBalance) and mirrors the
    // result into `mirror`; returns the amount that was added.
    static long long Change(const char* key, long long delta, int& mirror);
    // The stored balance, 0..kMaxBalance; `warn` says when it was outside.
    static int StoredBalance(const char* key, bool warn);
    float Progress() const;
    float MaxEarnings() const;
    Event<float>::Id progressListener_ = 0;  // on DebriManager::onProgressShown
};

}  // namespace demolab
