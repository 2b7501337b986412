/*
 * Keeps two balances in the preference store, with copies in the component for the labels and for
 * the wallet's questions. Awake loads the copies; after that a credit or a purchase goes through
 * Change, which reads the store again, writes the clamped sum and refreshes the copy, and
 * UpdateBalance then redraws. RunEarnings turns the destroyed share into cash: the progress
 * listener shows it during the run, and LevelDoneEarnings credits it at the end. The functions in
 * `link` are connected from outside and may be empty, so each is tested before its call.
 */
#include "game/MoneyManager.h"

#include <algorithm>
#include <cmath>

#include "common/MapInstance.h"
#include "destruction/DebriManager.h"
#include "game/GameManager.h"
#include "game/MapManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Widgets.h"
#include "services/AnalyticsManager.h"
#include "services/UserLogger.h"

namespace demolab {

// Set in Awake and cleared in OnDestroy, so code that uses it must allow for null.
MoneyManager* MoneyManager::instance = nullptr;
MoneyManager::Link MoneyManager::link;

namespace {

constexpr float kDefaultMaxEarnings = 25.f;  // a level without settings pays like an average one
constexpr int kBuilderBlocksPerStep = 19;    // edited blocks per step of a builder map's cash scale
constexpr float kBuilderExponent = 0.4f;
// Reached at 34010 blocks: 34010 / 19 is 1790, and 1789.5 to the power 0.4 is just above 20. Such
// a map pays at most 20 * 2 = 40 thousand.
constexpr float kBuilderCap = 20.f;
constexpr float kCampaignOffset = 0.005f;  // a campaign run pays a little even at 0 %
constexpr float kCampaignExponent = 0.75f;
constexpr float kCampaignScale = 1.2f * 2.f;
constexpr float kSandboxDivisor = 1.1f;
constexpr float kStoreNoticeSeconds = 8.f;  // long enough to read twice

// "+ 12k": built by appending (GCC 12 warns falsely on a literal plus a temporary string).
std::string Plus(const char* prefix, int thousands) {
    std::string s(prefix);
    s += MoneyManager::CashText(thousands);
    return s;
}

void Write(const Ref<Text>& label, const std::string& text) {
    if (Text* t = label.get()) t->text = text;
}

}  // namespace

std::string MoneyManager::CashText(int thousands) {
    std::string s = std::to_string(thousands);
    s += 'k';
    return s;
}

// Reads 64 bits so that a number too large for an int is seen as such: 3000000000 is read as
// kMaxBalance. The store itself is not corrected here; the next Change writes a value in range.
// Only Awake asks for the warning, so later reads don't repeat it.
int MoneyManager::StoredBalance(const char* key, bool warn) {
    const long long v = PreferenceStore::GetInt64(key, 0);
    if (v >= 0 && v <= kMaxBalance) return static_cast<int>(v);
    const int used = v < 0 ? 0 : kMaxBalance;
    if (warn)
        Log::Warning(
            std::string("Stored balance \"") + key + "\" is " + std::to_string(v) +
            (v < 0 ? ", below 0; read as 0" : ", above the maximum; read as " + std::to_string(used)));
    return used;
}

// The transaction holds the read and the write together. The result is what really changed after
// clamping: 25 added to 1999999990 stops at 2000000000 and returns 10, which lets the callers
// report the lost rest.
long long MoneyManager::Change(const char* key, long long delta, int& mirror) {
    PreferenceStore::Transaction tx;
    const long long before = StoredBalance(key, false);
    const long long after = std::clamp(before + delta, 0LL, static_cast<long long>(kMaxBalance));
    PreferenceStore::SetInt(key, static_cast<int>(after));
    mirror = static_cast<int>(after);
    return after - before;
}

void MoneyManager::Awake() {
    moneyBalance = StoredBalance(kMoneyKey, true);
    starsBalance = StoredBalance(kStarsKey, true);
    instance = this;
    Wallet::current = this;
    // Kept so that OnApplicationQuit can report the session's net change, which is negative when
    // more was spent than earned.
    startSessionBalance = moneyBalance;
    startSessionStars = starsBalance;
    // Every launch is one session.
    {
        PreferenceStore::Transaction tx;
        const long long n = PreferenceStore::GetInt64(kSessionKey, 0);
        // The count has to fit an int, so it stays at 2147483647 once there; a negative stored
        // count starts again at 1.
        PreferenceStore::SetInt(kSessionKey, static_cast<int>(std::clamp(n + 1, 1LL, 2147483647LL)));
    }
    UpdateBalance();
    // The listener captures `this`, so its id is kept and OnDestroy must remove it, or the event
    // would call into a destroyed component.
    progressListener_ = DebriManager::onProgressShown.AddListener([this](float p) { UpdateRunEarnings(p); });
}

// The balances are the first progress a player sees: say here when the store could not give them
// as saved (the message line is awake by the first frame).
void MoneyManager::Start() {
    const std::string notice = PreferenceStore::playerNotice();
    if (!notice.empty())
        if (UserLogger* u = UserLogger::instance) u->LogMessage(notice, kStoreNoticeSeconds);
}

void MoneyManager::OnDestroy() {
    DebriManager::onProgressShown.RemoveListener(progressListener_);
    // Cleared only while they still point here: another manager may have run its Awake since, and
    // its registration must stay.
    if (instance == this) instance = nullptr;
    if (Wallet::current == this) Wallet::current = nullptr;
}

void MoneyManager::OnApplicationQuit() {
    if (AnalyticsManager* am = AnalyticsManager::instance)
        am->SessionEndStats(PreferenceStore::GetInt(kSessionKey, 0), moneyBalance - startSessionBalance,
                            starsBalance - startSessionStars);
}

// A credit that is negative or above kMaxCredit is dropped without a message and changes neither
// store nor labels. Zero is accepted and adds nothing.
void MoneyManager::IncreaseBalance(int earned) {
    if (!CreditAccepted(earned)) return;
    if (const long long added = Change(kMoneyKey, earned, moneyBalance); added < earned)
        Log::Warning("Cash is at its maximum of " + CashText(kMaxBalance) + ": " +
                     CashText(earned - static_cast<int>(added)) + " of a credit of " + CashText(earned) +
                     " was not added");
    UpdateBalance();
}

void MoneyManager::IncreaseStars(int earned) {
    if (!CreditAccepted(earned)) return;
    if (const long long added = Change(kStarsKey, earned, starsBalance); added < earned)
        Log::Warning("Stars are at their maximum of " + std::to_string(kMaxBalance) + ": " +
                     std::to_string(earned - added) + " of " + std::to_string(earned) + " were not added");
    UpdateBalance();
}

bool MoneyManager::ApprovePurchase(int price) {
    // Spans both the check and the payment, so the price is compared with the same balance it is
    // taken from. Change opens its own transaction inside this one.
    PreferenceStore::Transaction tx;
    moneyBalance = StoredBalance(kMoneyKey, false);
    // A negative price would be a credit in disguise.
    const bool paid = price >= 0 && moneyBalance >= price;
    // The balance covers the price here, so the clamp at 0 in Change can't swallow part of the
    // payment.
    if (paid) Change(kMoneyKey, -static_cast<long long>(price), moneyBalance);
    UpdateBalance();
    return paid;
}

bool MoneyManager::ApproveStarsPurchase(int price) {
    PreferenceStore::Transaction tx;
    starsBalance = StoredBalance(kStarsKey, false);
    const bool paid = price >= 0 && starsBalance >= price;
    if (paid) Change(kStarsKey, -static_cast<long long>(price), starsBalance);
    UpdateBalance();
    return paid;
}

// Draws from the copies, not from the store, so it has to follow whatever changes them.
void MoneyManager::UpdateBalance() {
    Write(moneyBalanceT, CashText(moneyBalance));
    Write(starsBalanceT, std::to_string(starsBalance));
}

void MoneyManager::ShowMoneyCanvas() {
    UpdateBalance();
    if (GameObject* c = moneyCanvas.get()) c->SetActive(true);
}

void MoneyManager::HideMoneyCanvas() {
    if (GameObject* c = moneyCanvas.get()) c->SetActive(false);
}

float MoneyManager::Progress() const {
    return link.currentProgress ? link.currentProgress() : 0.f;
}

float MoneyManager::MaxEarnings() const {
    if (MapManager* mm = MapManager::instance)
        if (MapInstance* mi = mm->GetCurrentMapInstance()) return mi->maxEarnings;
    return kDefaultMaxEarnings;
}

// Cash in thousands for a destroyed share of 0..1, with the fraction dropped. A custom map is
// tested first, so the campaign rule can't apply to it; what is left pays by the sandbox rule.
int MoneyManager::RunEarnings(float progress) const {
    GameManager* gm = GameManager::instance;
    if (gm && gm->isPlayingCustomMap()) {
        const int n = link.builderObjectsAmount ? link.builderObjectsAmount() : 0;
        // The integer division makes the pay rise in steps: 38 blocks give 2 - 0.5 = 1.5, whose
        // power 0.4 is 1.18, floored to 1, so full destruction pays 2. With 19 blocks the floor
        // still gives 0.
        const float q = static_cast<float>(n / kBuilderBlocksPerStep) - 0.5f;
        // Below 19 blocks `q` is -0.5, and a negative base with a fractional exponent would give
        // NaN.
        float c = q < 0.f ? 0.f : std::floor(std::pow(q, kBuilderExponent));
        c = std::min(c, kBuilderCap);
        return static_cast<int>(c * progress * 2.f);
    }
    // With the default maximum of 25 the factor is 60: nothing destroyed pays 1 (0.0188 * 60 =
    // 1.1), everything destroyed pays 60.
    if (link.campaignLevel && link.campaignLevel())
        return static_cast<int>(std::pow(progress + kCampaignOffset, kCampaignExponent) * MaxEarnings() *
                                kCampaignScale);
    return static_cast<int>(MaxEarnings() / kSandboxDivisor * progress);
}

// Zero is written without the "k", so CashText is bypassed for it.
void MoneyManager::UpdateRunEarnings(float progress) {
    const int a = RunEarnings(progress);
    Write(moneyEarnedT, a != 0 ? CashText(a) : std::string("0"));
    Write(moneyEarnedEndLevelT, a != 0 ? Plus("+ ", a) : std::string("+ 0"));
}

// Pays the run. A first end of 10 is remembered in `lastEarned`; if play goes on and the run ends
// at 14, only 4 more are credited. A lower second end gives a negative amount, which
// IncreaseBalance refuses. The ad's offer is written before the subtraction, so it refers to the
// whole run.
int MoneyManager::LevelDoneEarnings(bool additionalPlay) {
    int earned = RunEarnings(Progress());
    Write(multiplyRunRevT, Plus("+", earned * 2));
    if (additionalPlay) {
        earned -= lastEarned;  // only what this end adds to the first one
    } else {
        lastEarned = earned;
    }
    IncreaseBalance(earned);
    const bool ready = link.doubleRevReady && link.doubleRevReady();
    if (GameObject* b = multiplyRunRevBut.get()) b->SetActive(earned > 0 && ready);
    return earned;
}

// Only shows the ad and hides the button; the cash itself comes from VerifyDoubleRevenue.
void MoneyManager::DoubleRunRevenue() {
    if (link.showDoubleRevAd && link.showDoubleRevAd())
        if (GameObject* b = multiplyRunRevBut.get()) b->SetActive(false);
}

// Adds twice the run's cash to what the level's end paid: for a run of 10 it credits 20 and the
// label reads "+ 30k". The progress is read afresh, so this must run before it is reset.
void MoneyManager::VerifyDoubleRevenue() {
    const int run = RunEarnings(Progress());
    IncreaseBalance(run * 2);
    Write(moneyEarnedEndLevelT, Plus("+ ", run * 3));
}

}  // namespace demolab
