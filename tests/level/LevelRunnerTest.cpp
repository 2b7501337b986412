/*
 * Plays the real content through the same named actions and report sections that a scripted
 * scenario uses. A JSON step is looked up by its "do" field, parsed, checked and run, and its
 * effect is read back from the report sections. The order matters: a level is selected, started
 * and given frames to be rebuilt and armed before blocks can be broken. The tests depend on the
 * shipped catalogue, so changing its level names or pack sizes can break them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "LevelTestSupport.h"
#include "common/RunnerHooks.h"

namespace demolab::test {
namespace {

struct LevelRunnerTest : LevelFixture {
    LevelRunnerTest() {
        // The hooks come first, since the actions, settings and sections are looked up by name
        // afterwards. DEMOLAB_CONTENT overrides the content folder that would otherwise be
        // searched for.
        RegisterLevelRunnerHooks();
        const char* dir = std::getenv("DEMOLAB_CONTENT");
        Build(LoadCatalogue(dir ? dir : FindContentDir()));
    }
    Status Run(const nlohmann::json& j) {
        const ScenarioAction* a = FindScenarioAction(j["do"].get<std::string>());
        if (!a) return Fail("unknown action");
        // The step goes back to text so that it passes through the same parser as a scenario. An
        // action may have no check; where it has one, a failed check stops the step before run is
        // called.
        Result<ScenarioStep> step = ScenarioStep::Parse(j.dump());
        if (!step) return step.status();
        if (a->check)
            if (Status s = a->check(step.value()); !s) return s;
        return a->run(step.value());
    }
    // The step ran, or the failure with the action's message.
    ::testing::AssertionResult Ran(const nlohmann::json& step) {
        const Status s = Run(step);
        if (s.ok()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << s.message();
    }
    nlohmann::json Section(const std::string& key) {
        for (const ReportSection& s : ReportSections())
            if (s.key == key) return s.fn();
        // An unknown key gives a JSON null, and reading a number from that throws, which fails the
        // test.
        return nullptr;
    }
    void WaitArmed() {
        // Gives up after 200 frames without reporting it, so callers have to assert on the armed
        // state themselves.
        for (int i = 0; i < 200 && (mm->recreating() || dm->buildingTemplates() || dm->reqDestrutableUpd);
             ++i)
            Frames(1);
    }
};

TEST_F(LevelRunnerTest, BreakingAndPushingALevelUnderACapOfTwoHundred) {
    ASSERT_TRUE((*FindSetting("DebriManager.maxDebris"))("200").ok());
    EXPECT_EQ(dm->maxDebris, 200);
    // The cap alone: a loaded machine's dear steps would otherwise make the breaks lean.
    ASSERT_TRUE((*FindSetting("DebriManager.stepBudgetMs"))("0").ok());
    EXPECT_EQ(dm->stepBudgetMs, 0.f);
    Frames(12);
    ASSERT_TRUE(Ran({{"do", "select_level"}, {"pack", 0}, {"level", 3}}));
    ASSERT_TRUE(Ran({{"do", "start_level"}}));
    WaitArmed();
    nlohmann::json level = Section("level");
    EXPECT_EQ(level["name"], "Stone Footbridge");
    const int assigned = level["blocks_assigned"];
    ASSERT_GT(assigned, 100);
    EXPECT_EQ(level["blocks_intact"], assigned);
    EXPECT_GT(Section("joints").get<int>(), assigned);

    // The height cycles through 2, 3, 4, 5 and 6, so the breaks are spread over the structure.
    // Each step must remove exactly one block, which the count of assigned - 80 below relies on.
    for (int i = 0; i < 80; ++i) ASSERT_TRUE(Ran({{"do", "break_block"}, {"point", {0, 2 + i % 5, 0}}}));
    ASSERT_TRUE(Ran({{"do", "impulse"}, {"point", {0, 3, 0}}, {"radius", 60}, {"velocity", {0, 12, 0}}}));
    nlohmann::json frags = Section("fragments");
    EXPECT_LE(frags["active_max"].get<int>(), 200);
    EXPECT_EQ(frags["active"], 200);
    EXPECT_GT(frags["replaced"].get<int>(), 0);
    EXPECT_GT(frags["refused"].get<int>(), 0);
    // The test ticks no frame between the impulse and this report, so gravity has not yet slowed
    // the fragments and the mean is still close to the 12 that was given.
    const auto v = frags["mean_velocity"];
    EXPECT_NEAR(v[0].get<float>(), 0.f, 0.3f);
    EXPECT_NEAR(v[1].get<float>(), 12.f, 0.3f);
    level = Section("level");
    EXPECT_EQ(level["blocks_intact"], assigned - 80);
    // Progress is the share of blocks destroyed: with 120 assigned it would be 1 - 40 / 120 =
    // 0.667. The cast keeps the division from being done in integers, where 40 / 120 is 0.
    EXPECT_FLOAT_EQ(Section("progress").get<float>(), 1.f - static_cast<float>(assigned - 80) / assigned);
    Frames(30);
    // The cap has to hold while the simulation runs too, not just at the moment of breaking.
    EXPECT_LE(Section("fragments")["active_max"].get<int>(), 200);
    EXPECT_GT(Section("physics")["steps"].get<int>(), 0);
}

TEST_F(LevelRunnerTest, BadStepsAreNamed) {
    struct Case {
        nlohmann::json step;
        std::string error;
    };
    // Each row has one mistake: an index just past the last level, a pack out of range, a missing
    // field, and a point with two coordinates. The whole message is compared, so its wording is
    // part of the contract.
    const Case cases[] = {
        {{{"do", "select_level"}, {"pack", 0}, {"level", 8}}, "\"level\" must be from 0 to 7, not 8"},
        {{{"do", "select_pack"}, {"pack", 3}}, "\"pack\" must be from 0 to 2, not 3"},
        {{{"do", "impulse"}, {"point", {0, 1, 0}}, {"velocity", {0, 1, 0}}}, "missing field \"radius\""},
        {{{"do", "break_block"}, {"point", {0, 1}}}, "\"point\" must be [x, y, z]"},
    };
    for (const Case& c : cases) {
        const Status s = Run(c.step);
        EXPECT_FALSE(s.ok()) << c.step.dump();
        EXPECT_EQ(s.message(), c.error) << c.step.dump();
    }
}

TEST_F(LevelRunnerTest, BreakingBeforeTheStartIsRefused) {
    Frames(2);
    EXPECT_EQ(Run({{"do", "break_block"}, {"point", {0, 1, 0}}}).message(),
              "the blocks are not armed yet (start the level first)");
}

// A large level is armed over frames; a scripted break in the meantime arms the rest first
// instead of failing the scenario.
TEST_F(LevelRunnerTest, ABreakWhileTheBlocksAreStillBeingArmedStillBreaks) {
    Frames(12);
    ASSERT_TRUE(Ran({{"do", "select_level"}, {"pack", 2}, {"level", 7}}));
    ASSERT_TRUE(Ran({{"do", "start_level"}}));
    // Unlike WaitArmed, this does not wait for reqDestrutableUpd, so it can stop while the arming
    // is still pending. That is the state this test is after.
    for (int i = 0; i < 200 && (mm->recreating() || dm->buildingTemplates()); ++i) Frames(1);
    EXPECT_EQ(Section("level")["name"], "Citadel");
    const int intact = Section("level")["blocks_intact"];
    ASSERT_TRUE(Ran({{"do", "break_block"}, {"point", {0, 1, 0}}}));
    EXPECT_EQ(Section("level")["blocks_intact"], intact - 1);
}

}  // namespace
}  // namespace demolab::test
