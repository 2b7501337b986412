// Stars, stored results, locks and the level grid.
#include "CampaignFixture.h"

namespace demolab::test {
namespace {

using CampaignTest = CampaignFixture;

// One call that jumps from nothing to 80 % has to credit every star passed on the way, so the
// level's count, the total and the balance each rise by 3, not by 1.
TEST_F(CampaignTest, ZeroToEightyPercentInOneUpdateAwardsStarsOneToThree) {
    Start();
    cm->curpack = 0;
    cm->curLevel = 0;
    cm->CheckPorgress(0.8f);
    EXPECT_EQ(PreferenceStore::GetInt("0Level0Stars", 0), 3);
    EXPECT_EQ(PreferenceStore::GetInt("TotalStars", 0), 3);
    EXPECT_EQ(money->starsBalance, 3);
    EXPECT_EQ(PreferenceStore::GetInt("StarsBalance", 0), 3);
    EXPECT_FLOAT_EQ(PreferenceStore::GetFloat("0Level0Progress", 0.f), 0.8f);
    ASSERT_NE(GridFill(0), nullptr);
    EXPECT_FLOAT_EQ(GridFill(0)->fillAmount, 0.6f);
    EXPECT_EQ(GridFill(0)->color, CampaignManager::kYellow);

    // 99 % brings the fourth: the fill stays at three stars' and turns red.
    cm->CheckPorgress(0.99f);
    // Only the difference is added: the total goes from 3 to 4, not to 3 + 4 = 7.
    EXPECT_EQ(PreferenceStore::GetInt("0Level0Stars", 0), 4);
    EXPECT_EQ(PreferenceStore::GetInt("TotalStars", 0), 4);
    EXPECT_FLOAT_EQ(GridFill(0)->fillAmount, 0.6f);
    EXPECT_EQ(GridFill(0)->color, CampaignManager::kRed);
}

// Two stars are stored before Start and the run is worth three, so the total goes from 2 to 3 and
// the balance, which starts empty, gains just 1.
TEST_F(CampaignTest, AReplayAwardsOnlyTheMissingStars) {
    PreferenceStore::SetInt("0Level0Stars", 2);
    PreferenceStore::SetInt("TotalStars", 2);
    Start();
    cm->curLevel = 0;
    cm->CheckPorgress(0.8f);
    EXPECT_EQ(PreferenceStore::GetInt("0Level0Stars", 0), 3);
    EXPECT_EQ(PreferenceStore::GetInt("TotalStars", 0), 3);
    EXPECT_EQ(money->starsBalance, 1);
    // A weaker run changes nothing.
    cm->CheckPorgress(0.3f);
    EXPECT_EQ(PreferenceStore::GetInt("TotalStars", 0), 3);
}

TEST_F(CampaignTest, OnlyABetterProgressIsStored) {
    Start();
    cm->curLevel = 1;
    struct Case {
        float run, stored;
    };
    PreferenceStore::SetFloat("0Level1Progress", 0.5f);
    for (const Case c : {Case{0.4f, 0.5f}, Case{0.5f, 0.5f}, Case{0.6f, 0.6f}}) {
        cm->CheckPorgress(c.run);
        EXPECT_FLOAT_EQ(PreferenceStore::GetFloat("0Level1Progress", 0.f), c.stored) << c.run;
    }
    EXPECT_FLOAT_EQ(cm->maxProgress(), 0.6f);
}

// Only the first level's own key is written and TotalStars is left unset, yet its 2 stars are
// enough to open the second level. The need is inclusive, and the grid's locks and LevelValid have
// to agree.
TEST_F(CampaignTest, LevelLocksFollowThePacksStars) {
    PreferenceStore::SetInt("0Level0Stars", 2);
    Start();
    ASSERT_EQ(grid->transform()->childCount(), 3);
    auto locked = [&](int l) {
        return grid->transform()->GetChild(l)->GetChild(2)->gameObject()->activeSelf();
    };
    EXPECT_FALSE(locked(0));
    EXPECT_FALSE(locked(1));  // needs 2: exactly met
    EXPECT_TRUE(locked(2));   // needs 5
    cm->curpack = 0;
    EXPECT_TRUE(cm->LevelValid(1));
    EXPECT_FALSE(cm->LevelValid(2));
    // The button shows the level's index plus one, so index 1 reads "2".
    EXPECT_EQ(grid->transform()->GetChild(1)->GetChild(0)->gameObject()->GetComponent<Text>()->text, "2");
}

// The two checks differ at the boundary. With exactly 6 stars the grid shows pack 1, but NextLevel
// stays on the last level of pack 0; it takes 7 to move on.
TEST_F(CampaignTest, APackOpensAtExactlyItsStarsButNextLevelMovesOnOnlyAboveThem) {
    struct Case {
        int stars;
        bool gridOpen, nextMoves;
    };
    for (const Case c : {Case{5, false, false}, Case{6, true, false}, Case{7, true, true}}) {
        PreferenceStore::OpenInMemory();
        PreferenceStore::SetInt("0Level0Stars", 4);
        // Splits the stars over two levels of pack 0: 5 is 4 + 1, 6 is 4 + 2 and 7 is 4 + 3.
        PreferenceStore::SetInt("0Level1Stars", c.stars - 4);
        Start();
        cm->RegenerateLevels(1);
        Frames(1);
        EXPECT_EQ(lockedPanel->activeSelf(), !c.gridOpen) << c.stars;
        EXPECT_EQ(grid->transform()->childCount(), c.gridOpen ? 2 : 0) << c.stars;
        if (!c.gridOpen) {
            EXPECT_EQ(packNeed->text, std::to_string(c.stars) + "/6");
        }

        cm->RegenerateLevels(0);
        // Index 2 is the last level of pack 0, so NextLevel can only go on by entering pack 1.
        cm->curLevel = 2;
        cm->NextLevel();
        Frames(6);
        EXPECT_EQ(cm->curpack, c.nextMoves ? 1 : 0) << c.stars;
        EXPECT_EQ(cm->curLevel, c.nextMoves ? 0 : 2) << c.stars;
        // Clears this case's managers and widgets, since the next pass calls Start again and
        // builds a whole new set.
        scene.DestroyAll();
        Frames(1);
    }
}

// The manager is handed the label and its text but not the button, whose interactable flag is
// checked all the same.
TEST_F(CampaignTest, TheLevelViewShutsStartOnALockedLevelAndOnEveryLevelOfALockedPack) {
    Start();
    Button* start = GameObject::Create("Start")->AddComponent<Button>();
    GameObject* locked = GameObject::Create("Locked", start->transform());
    Text* need = GameObject::Create("Need", locked->transform())->AddComponent<Text>();
    cm->lockedLabel = locked;
    cm->starsLockedT = need;
    struct Case {
        int pack, level;
        bool open;
        const char* need;
    };
    // A fresh store: pack 0's first level is open, its second needs 2 stars; pack 1 needs 6 stars
    // over all packs, even for its first level, which needs none of the pack's own.
    for (const Case c : {Case{0, 0, true, ""}, Case{0, 1, false, "0/2"}, Case{1, 0, false, "0/6"}}) {
        mm->cpackid = c.pack;
        mm->cmapid = c.level;
        // Emptied before each case so that text from an earlier one can't pass for this one's; an
        // open level has to leave it empty.
        need->text.clear();
        cm->RefreshLevelStats();
        EXPECT_EQ(start->interactable, c.open) << c.pack << "/" << c.level;
        EXPECT_EQ(locked->activeSelf(), !c.open) << c.pack << "/" << c.level;
        EXPECT_EQ(need->text, c.need) << c.pack << "/" << c.level;
    }
}

// LevelValid(1) holds with no stars stored although pack 1 needs 6, because it weighs the level's
// own need and not the pack's. Index 2 lies past the pack's two levels and is refused, so
// NextLevel leaves pack and level as they were.
TEST_F(CampaignTest, TheLastLevelOfTheLastPackHasNoNext) {
    Start();
    cm->curpack = 1;
    EXPECT_TRUE(cm->LevelValid(1));
    EXPECT_FALSE(cm->LevelValid(2));
    cm->curLevel = 1;
    cm->NextLevel();
    Frames(5);
    EXPECT_EQ(cm->curpack, 1);
    EXPECT_EQ(cm->curLevel, 1);
}

// One decimal is kept and the rest cut off: 0.4567 is 45.67 % and reads "45.6%", not "45.7%". From
// 0.995 upward the text jumps to a plain "100%", while 0.994 still reads "99.4%".
TEST_F(CampaignTest, PercentTextsTruncate) {
    struct Case {
        float ratio;
        const char* text;
    };
    for (const Case c :
         {Case{0.f, "0.0%"}, Case{0.5f, "50.0%"}, Case{0.123f, "12.3%"}, Case{0.4567f, "45.6%"},
          Case{0.994f, "99.4%"}, Case{0.995f, "100%"}, Case{0.996f, "100%"}, Case{10.f / 40.f, "25.0%"},
          Case{39.f / 40.f, "97.5%"}, Case{198.f / 200.f, "99.0%"}, Case{199.f / 200.f, "100%"}})
        EXPECT_EQ(CampaignManager::FloatToPrecent(c.ratio), c.text) << c.ratio;
}

// Campaign cash is not proportional to progress: half earns 35 and the whole 60, not 70. The same
// full run in the sandbox earns 22.
TEST_F(CampaignTest, RunCashFollowsTheCampaignAndSandboxFormulas) {
    Start();  // the levels carry the default top earnings of 25k
    struct Case {
        bool sandbox;
        float progress;
        int cash;
    };
    for (const Case c : {Case{false, 0.5f, 35}, Case{false, 1.f, 60}, Case{true, 1.f, 22}}) {
        // Changes the mode without running the toggle's listeners; the earnings must follow the
        // toggle's state alone.
        toggle->SetIsOnWithoutNotify(c.sandbox);
        EXPECT_EQ(money->RunEarnings(c.progress), c.cash)
            << (c.sandbox ? "sandbox " : "campaign ") << c.progress;
    }
}

// The last field is hundredths of a second, and minutes appear only once there are any: 5.25 s
// reads "05:25", while 75.25 s is 1 minute, 15 seconds and 25 hundredths, "1:15:25". 59.99 s must
// stay "59:99" and not roll over into a minute.
TEST_F(CampaignTest, StopwatchTexts) {
    struct Case {
        float seconds;
        const char* text;
    };
    for (const Case c : {Case{5.25f, "05:25"}, Case{42.5f, "42:50"}, Case{75.25f, "1:15:25"},
                         Case{59.99f, "59:99"}, Case{0.f, "00:00"}})
        EXPECT_EQ(TimerClock::FormatTime(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace demolab::test
