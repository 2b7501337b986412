// Cash and star balances: the credit bounds, purchases, the stored balances and the run's cash.
#include <gtest/gtest.h>

#include "WeaponsTestSupport.h"
#include "platform/ui/Widgets.h"
#include "player/PlayerController.h"

namespace demolab::test {
namespace {

using MoneyTest = WeaponsFixture;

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
    m->IncreaseStars(-1);
    m->IncreaseStars(1000001);
    EXPECT_EQ(m->starsBalance, 3);
    m->IncreaseStars(2);
    EXPECT_EQ(PreferenceStore::GetInt("StarsBalance"), 5);
}

TEST_F(MoneyTest, APurchaseOfTheWholeBalanceLeavesZeroAndOneMoreIsRefused) {
    MoneyManager* m = Money(35, 4);
    auto* label = GameObject::Create("Cash")->AddComponent<Text>();
    m->moneyBalanceT = label;
    EXPECT_TRUE(m->ApprovePurchase(35));
    EXPECT_EQ(m->moneyBalance, 0);
    EXPECT_EQ(label->text, "0k");
    EXPECT_FALSE(m->ApprovePurchase(1));
    EXPECT_EQ(m->moneyBalance, 0);
    EXPECT_FALSE(m->ApproveStarsPurchase(5));
    EXPECT_TRUE(m->ApproveStarsPurchase(4));
    EXPECT_EQ(PreferenceStore::GetInt("StarsBalance", -1), 0);
}

TEST_F(MoneyTest, BalancesAreReadAtStartAndEveryLaunchCountsASession) {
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
    MoneyManager::link = {};
}

TEST_F(MoneyTest, ALevelEndAfterAnotherShotCreditsOnlyTheGain) {
    MoneyManager* m = Money();
    float progress = 0.6f;
    MoneyManager::link.currentProgress = [&progress] { return progress; };
    const int first = m->LevelDoneEarnings();
    EXPECT_EQ(first, 13);  // 25 / 1.1 * 0.6
    EXPECT_EQ(m->moneyBalance, 13);
    progress = 0.5f;  // replayed and ended lower: nothing more
    m->LevelDoneEarnings(true);
    EXPECT_EQ(m->moneyBalance, 13);
    progress = 1.f;
    EXPECT_EQ(m->LevelDoneEarnings(true), 22 - 13);
    EXPECT_EQ(m->moneyBalance, 22);
    MoneyManager::link = {};
}

}  // namespace
}  // namespace demolab::test
