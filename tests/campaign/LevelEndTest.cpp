// Progress, the finish button and the level's end.
#include "CampaignFixture.h"
#include "common/Gun.h"

namespace demolab::test {
namespace {

using LevelEndTest = CampaignFixture;

// The breaks come 2 s apart, so at the 3.9 s check almost 8 s have passed since the first one. The
// button is still hidden, which shows that each break starts the four-second wait again.
TEST_F(LevelEndTest, TheFinishButtonShowsFourSecondsAfterTheLastBreakOnceEveryWeaponIsUsed) {
    Start();
    GameManager::instance->ForceSetSpeedLevel(5);  // time scale 1: game seconds are frame seconds
    std::vector<Destructable*> blocks = Blocks(6);
    cm->curLevel = 0;
    cm->playingCampaign = true;
    // Checked first because a gun with shots left would also hide the button, and the timing below
    // would then prove nothing.
    ASSERT_TRUE(weaponry->AllGunsUsed());
    for (int i = 0; i < 3; ++i) {
        dm->RemoveDestructable(blocks[static_cast<size_t>(i)]);
        Seconds(2.f);
        EXPECT_FALSE(finishBtn->activeSelf()) << "break " << i;
    }
    Seconds(1.9f);  // 3.9 s after the last break
    EXPECT_FALSE(finishBtn->activeSelf());
    Seconds(0.2f);
    EXPECT_TRUE(finishBtn->activeSelf());
    EXPECT_FLOAT_EQ(dm->mapProgress(), 0.5f);
    EXPECT_EQ(PreferenceStore::GetInt("0Level0Stars", 0), 2);  // 50 %: stars 1 and 2
}

TEST_F(LevelEndTest, AShotLeftKeepsTheButtonHiddenAndALastShotThatBreaksNothingStillBringsIt) {
    Start();
    GameManager::instance->ForceSetSpeedLevel(5);
    auto gun = std::make_shared<Gun>();
    gun->amountCampaign = 1;
    // The list now holds this one gun, so its amountCampaign alone decides whether a shot is left.
    weaponry->guns = {gun};
    std::vector<Destructable*> blocks = Blocks(4);
    cm->curLevel = 0;
    cm->playingCampaign = true;
    dm->RemoveDestructable(blocks[0]);
    // Six seconds is well past the four-second wait, so the unused shot is what holds the button
    // back.
    Seconds(6.f);
    EXPECT_FALSE(finishBtn->activeSelf());  // a shot is still in hand
    // The last shot misses: nothing breaks, yet the button comes 4 s later.
    gun->amountCampaign = 0;
    // The wait runs from the moment the last shot is gone, not from the break, which by now is 9.9
    // s old.
    Seconds(3.9f);
    EXPECT_FALSE(finishBtn->activeSelf());
    Seconds(0.3f);
    EXPECT_TRUE(finishBtn->activeSelf());
}

TEST_F(LevelEndTest, OutsideACampaignRunTheLabelsAndCashUpdateButNoStarsAndNoFinishTimer) {
    Start();
    Text* progress = GameObject::Create("Progress")->AddComponent<Text>();
    Text* cash = GameObject::Create("Cash")->AddComponent<Text>();
    dm->progressT = progress;
    money->moneyEarnedT = cash;
    toggle->SetIsOnWithoutNotify(true);
    std::vector<Destructable*> blocks = Blocks(4);
    dm->RemoveDestructable(blocks[0]);
    dm->RemoveDestructable(blocks[1]);
    Frames(2);
    EXPECT_EQ(progress->text, "50.0%");
    // 25 / 1.1 is about 22.7 and half of that about 11.4, which the label shows as whole
    // thousands.
    EXPECT_EQ(cash->text, "11k");  // 25 / 1.1 x 0.5
    EXPECT_EQ(PreferenceStore::GetInt("TotalStars", 0), 0);
    EXPECT_FALSE(dm->levelDoneTimerRunning());
    Seconds(5.f);
    EXPECT_FALSE(finishBtn->activeSelf());
}

TEST_F(LevelEndTest, FinishingStoresTheTryCreditsCashAndOpensTheNextLevelOnlyWhenPassed) {
    Start();
    Text* best = GameObject::Create("Best")->AddComponent<Text>();
    dm->progressBestT = best;
    std::vector<Destructable*> blocks = Blocks(10);
    cm->StartLevel(0);
    Frames(3);
    cm->StartCampaign();
    ASSERT_TRUE(cm->playingCampaign);
    // 8 of 10 blocks give the 0.8 that the stars, the best label and the stored try are checked
    // against.
    for (int i = 0; i < 8; ++i) dm->RemoveDestructable(blocks[static_cast<size_t>(i)]);
    Frames(2);
    EXPECT_EQ(PreferenceStore::GetInt("0Level0Stars", 0), 3);
    dm->FinishLevel();
    EXPECT_EQ(best->text, "Best:80.0%");
    EXPECT_FALSE(cm->playingCampaign);
    EXPECT_EQ(PreferenceStore::GetInt("Pack0Level0Tries", 0), 1);
    EXPECT_FLOAT_EQ(PreferenceStore::GetFloat("Pack0Level0Try1", 0.f), 0.8f);
    const int expected = money->RunEarnings(0.8f);
    // A positive amount keeps the balance checks from passing on a run that paid nothing.
    EXPECT_GT(expected, 0);
    EXPECT_EQ(money->moneyBalance, expected);
    EXPECT_EQ(PreferenceStore::GetInt("MoneyBalance", 0), expected);
    EXPECT_TRUE(next->interactable);  // 3 of the pack's stars open level 2 (needs 2)
    EXPECT_TRUE(GameManager::instance->timeFreeze);

    // A second try that stays below the pass mark: the next level stays shut for this run.
    cm->RetryLevel();
    Frames(6);
    cm->StartCampaign();
    // No block is removed in this try. It still counts as a try, and it shuts the button that the
    // first run had opened.
    dm->FinishLevel();
    EXPECT_EQ(PreferenceStore::GetInt("Pack0Level0Tries", 0), 2);
    EXPECT_FALSE(next->interactable);
}

}  // namespace
}  // namespace demolab::test
