// Cash and star balances: the credit bounds, purchases, the stored balances and the run's cash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WeaponsTestSupport.h"
#include "platform/core/Log.h"
#include "platform/ui/Widgets.h"
#include "player/PlayerController.h"

namespace demolab::test {
namespace {

using MoneyTest = WeaponsFixture;

// The rows share one manager, so their order counts and each balance builds on the row before.
// From 10, the credit of 1000000 gives 1000010, the two out of range leave it there, 0 adds
// nothing and 7 gives 1000017. The store is read after each credit because the new balance must be
// saved at once.
TEST_F(MoneyTest, ACreditIsAcceptedFrom0To1000000Only) {
    MoneyManager* m = Money(10, 3);
    const struct {
        int credit;
        int balance;
    } cases[] = {{1000000, 1000010}, {1000001, 1000010}, {-5, 1000010}, {0, 1000010}, {7, 1000017}};
    for (const auto& c : cases) {
        m->IncreaseBalance(c.credit);
        EXPECT_EQ(m->moneyBalance, c.balance) << c.credit;
        EXPECT_EQ(PreferenceStore::GetInt("MoneyBalance"), c.balance) << c.credit;
    }
    // Stars keep the same bounds. Both credits are refused whole, not cut to the nearest limit, so
    // 3 remains and 2 more make 5.
    m->IncreaseStars(-1);
    m->IncreaseStars(1000001);
    EXPECT_EQ(m->starsBalance, 3);
    m->IncreaseStars(2);
    EXPECT_EQ(PreferenceStore::GetInt("StarsBalance"), 5);
}

// Balances stop at 2,000,000,000 (cash in thousands) and never wrap; stored values outside 0 to
// that read as the nearest end, each with its message.
TEST_F(MoneyTest, BalancesStopAtTheirMaximumAndOutOfRangeStoredValuesAreReadAsItsEnds) {
    // Stored values are 64 bits wide so that a row can hold more than an int. In the first row
    // 2200 credits of 1000000 come to 2200000000, past the int limit of 2147483647; the total
    // stops at 2000000000 after 2000 of them and the rest are refused whole. The negative star
    // value in the last row is that same 2200000000 wrapped to 32 bits. In the second row 10 of
    // the cash credit fits and 999990 is reported as left over.
    const struct {
        const char* what;
        long long storedCash, storedStars;
        int credits;      // credits of 1,000,000 cash and 1,000,000 stars after start
        int cash, stars;  // the balances then, in the store too
        std::vector<std::string> messages;
    } cases[] = {
        {"2,200 credits of a million from 0",
         0,
         0,
         2200,
         2000000000,
         2000000000,
         {"Cash is at its maximum of 2000000000k: 1000000k of a credit of 1000000k was not added",
          "Stars are at their maximum of 2000000000: 1000000 of 1000000 were not added"}},
        {"a credit that passes the maximum fills it",
         1999999990,
         1999999999,
         1,
         2000000000,
         2000000000,
         {"Cash is at its maximum of 2000000000k: 999990k of a credit of 1000000k was not added",
          "Stars are at their maximum of 2000000000: 999999 of 1000000 were not added"}},
        {"stored near the int limit",
         2147000000,
         2147483647,
         1,
         2000000000,
         2000000000,
         {"Stored balance \"MoneyBalance\" is 2147000000, above the maximum; read as 2000000000",
          "Stored balance \"StarsBalance\" is 2147483647, above the maximum; read as 2000000000"}},
        {"stored beyond 32 bits",
         1LL << 40,
         1LL << 40,
         1,
         2000000000,
         2000000000,
         {"Stored balance \"MoneyBalance\" is 1099511627776, above the maximum; read as 2000000000"}},
        {"stored negative",
         -5,
         -2094967296,
         1,
         1000000,
         1000000,
         {"Stored balance \"MoneyBalance\" is -5, below 0; read as 0",
          "Stored balance \"StarsBalance\" is -2094967296, below 0; read as 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The store is filled and the capture opened before the manager exists, so that it starts
        // from this row's values and its messages about them are caught.
        PreferenceStore::SetInt64(MoneyManager::kMoneyKey, c.storedCash);
        PreferenceStore::SetInt64(MoneyManager::kStarsKey, c.storedStars);
        LogCapture cap;
        GameObject* go = GameObject::Create("Money");
        MoneyManager* m = go->AddComponent<MoneyManager>();
        for (int i = 0; i < c.credits; ++i) {
            m->IncreaseBalance(MoneyManager::kMaxCredit);
            m->IncreaseStars(MoneyManager::kMaxCredit);
        }
        EXPECT_EQ(m->moneyBalance, c.cash);
        EXPECT_EQ(m->starsBalance, c.stars);
        EXPECT_EQ(PreferenceStore::GetInt64(MoneyManager::kMoneyKey), c.cash);
        EXPECT_EQ(PreferenceStore::GetInt64(MoneyManager::kStarsKey), c.stars);
        // The listed messages must appear, but others may too: rows stored above the maximum also
        // make a credit that no longer fits, which their lists leave out.
        for (const std::string& msg : c.messages) EXPECT_TRUE(cap.Contains(msg)) << msg;
        // Switched off so that this row's manager is not still active beside the next one.
        go->SetActive(false);
    }
    // A negative price would be a credit in disguise.
    MoneyManager* m = Money(10, 10);
    // Taking -5 from 10 would leave 15, so the 10 still in the store shows that neither call
    // changed it.
    EXPECT_FALSE(m->ApprovePurchase(-5));
    EXPECT_FALSE(m->ApproveStarsPurchase(-5));
    EXPECT_EQ(PreferenceStore::GetInt("MoneyBalance"), 10);
    EXPECT_EQ(PreferenceStore::GetInt("StarsBalance"), 10);
}

// Balances change in the store, not from a copy held since start: what another writer stored
// meanwhile is kept.
TEST_F(MoneyTest, ACreditOrPurchaseChangesTheStoredBalanceNotAStaleCopy) {
    MoneyManager* m = Money(100, 5);
    PreferenceStore::SetInt("MoneyBalance", 620);  // as another game would have written it
    PreferenceStore::SetInt("StarsBalance", 15);
    // Added to the held 100, this credit would store 101 and lose what the other writer saved;
    // added to the stored 620 it gives 621. The purchase of 600 below depends on this too, since
    // 101 would not cover it.
    m->IncreaseBalance(1);
    m->IncreaseStars(1);
    EXPECT_EQ(PreferenceStore::GetInt("MoneyBalance"), 621);
    EXPECT_EQ(PreferenceStore::GetInt("StarsBalance"), 16);
    EXPECT_EQ(m->moneyBalance, 621);
    EXPECT_TRUE(m->ApprovePurchase(600));
    EXPECT_EQ(PreferenceStore::GetInt("MoneyBalance"), 21);
}

TEST_F(MoneyTest, APurchaseOfTheWholeBalanceLeavesZeroAndOneMoreIsRefused) {
    MoneyManager* m = Money(35, 4);
    auto* label = GameObject::Create("Cash")->AddComponent<Text>();
    // The label is attached first because the purchase itself rewrites it, with a k since cash is
    // counted in thousands.
    m->moneyBalanceT = label;
    EXPECT_TRUE(m->ApprovePurchase(35));
    EXPECT_EQ(m->moneyBalance, 0);
    EXPECT_EQ(label->text, "0k");
    EXPECT_FALSE(m->ApprovePurchase(1));
    EXPECT_EQ(m->moneyBalance, 0);
    // A refused purchase takes nothing, so the 4 stars are still there for the next call.
    EXPECT_FALSE(m->ApproveStarsPurchase(5));
    EXPECT_TRUE(m->ApproveStarsPurchase(4));
    // The default of -1 tells a stored 0 from a key that is absent.
    EXPECT_EQ(PreferenceStore::GetInt("StarsBalance", -1), 0);
}

TEST_F(MoneyTest, BalancesAreReadAtStartAndEveryLaunchCountsASession) {
    // Set before the manager is created, because its start raises the stored count by one.
    PreferenceStore::SetInt("SessionNum", 4);
    MoneyManager* m = Money(120, 9);
    EXPECT_EQ(m->moneyBalance, 120);
    EXPECT_EQ(m->startSessionBalance, 120);
    EXPECT_EQ(m->starsBalance, 9);
    EXPECT_EQ(PreferenceStore::GetInt("SessionNum"), 5);
}

TEST_F(MoneyTest, RunCashFollowsTheCampaignAndSandboxCurves) {
    MoneyManager* m = Money();
    bool campaign = true;
    // The callback refers to the local flag, so flipping the flag further down switches the curve
    // without linking again.
    MoneyManager::link.campaignLevel = [&campaign] { return campaign; };
    // The default level pays on a scale of 25.
    EXPECT_EQ(m->RunEarnings(0.5f), 35);
    EXPECT_EQ(m->RunEarnings(1.f), 60);
    EXPECT_EQ(m->RunEarnings(0.f), 1);  // a campaign run pays a little even at 0 %
    auto* live = GameObject::Create("Live")->AddComponent<Text>();
    m->moneyEarnedT = live;
    m->UpdateRunEarnings(0.f);
    EXPECT_EQ(live->text, "1k");
    campaign = false;
    EXPECT_EQ(m->RunEarnings(1.f), 22);
    // The link is static and would outlive the local flag its callback refers to, so it is emptied
    // before the test returns. The checks above use EXPECT, which carries on after a failure and
    // so still reaches this line.
    MoneyManager::link = {};
}

TEST_F(MoneyTest, ALevelEndAfterAnotherShotCreditsOnlyTheGain) {
    MoneyManager* m = Money();
    float progress = 0.6f;
    MoneyManager::link.currentProgress = [&progress] { return progress; };
    const int first = m->LevelDoneEarnings();
    // The product is about 13.6 and the fraction is dropped, just as a full run's 22.7 pays 22.
    EXPECT_EQ(first, 13);  // 25 / 1.1 * 0.6
    EXPECT_EQ(m->moneyBalance, 13);
    progress = 0.5f;  // replayed and ended lower: nothing more
    // Progress of 0.5 is worth only 11, less than the 13 already paid, and the difference is not
    // taken back.
    m->LevelDoneEarnings(true);
    EXPECT_EQ(m->moneyBalance, 13);
    progress = 1.f;
    // The return value is the 9 newly added, not the 22 the whole run is worth.
    EXPECT_EQ(m->LevelDoneEarnings(true), 22 - 13);
    EXPECT_EQ(m->moneyBalance, 22);
    MoneyManager::link = {};
}

}  // namespace
}  // namespace demolab::test
