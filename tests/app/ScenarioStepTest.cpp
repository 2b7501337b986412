/*
 * Parses short JSON texts into steps and checks the exact message of reads that fail, the values
 * from reads that pass, and the refusal of malformed text. Reads return a status and deliver their
 * value through an output variable.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/ScenarioStep.h"

using namespace demolab;

namespace {

// The file name given here is the one Place() reports in the test below.
ScenarioStep Step(const std::string& text) {
    Result<ScenarioStep> step = ScenarioStep::Parse(text, "play.json");
    EXPECT_TRUE(step) << step.message();
    return std::move(step).value();
}

// Each read fails with the field named and says what it wanted; the runner puts the place first.
TEST(ScenarioStepTest, ReadsNameTheFieldAndWhatIsWrong) {
    // Each field breaks one rule: "b" is a number rather than a boolean, "v" lacks a component,
    // and 2e6 in "w" exceeds the 1000000 limit.
    const ScenarioStep s = Step(
        R"({"n": 2.0, "f": 2.5, "b": 1, "t": 5, "s": "five", "v": [1, 2], "w": [0, 2e6, 0], "p": [1, 2, 3]})");
    long long n = 0;
    double d = 0;
    bool b = false;
    std::string t;
    Vector3 v(0.f);
    // The reads run while this array is initialised, from top to bottom; the loop afterwards only
    // compares messages.
    struct Case {
        Status got;
        const char* message;
    } cases[] = {
        {s.ReadInt("missing", 0, 5, n), "missing field \"missing\""},
        {s.ReadInt("f", 0, 5, n), "\"f\" must be a whole number"},
        {s.ReadInt("n", 3, 5, n), "\"n\" must be from 3 to 5, not 2.0"},
        {s.ReadNumber("t", 0.0, 4.5, d), "\"t\" must be from 0 to 4.5, not 5"},
        {s.ReadNumber("s", 0.0, 1.0, d), "\"s\" must be a number"},
        {s.ReadBool("b", b), "\"b\" must be true or false"},
        {s.ReadText("t", t), "\"t\" must be a text"},
        {s.ReadVector("v", 10.0, v), "\"v\" must be [x, y, z]"},
        {s.ReadPoint("w", v), "\"w\" must be [x, y, z] of numbers from -1000000 to 1000000"},
        {s.CheckOptionalNumber("f", 0.0, 1.0), "\"f\" must be from 0 to 1, not 2.5"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got.message(), c.message);

    // What passes comes out as written; a whole number may carry a zero fraction.
    ASSERT_TRUE(s.ReadInt("n", 0, 5, n).ok());
    EXPECT_EQ(n, 2);
    ASSERT_TRUE(s.ReadPoint("p", v).ok());
    EXPECT_EQ(v, Vector3(1.f, 2.f, 3.f));
    EXPECT_TRUE(s.CheckOptionalNumber("left_out", 0.0, 1.0).ok());
    // The fallback 7 applies only to the absent field; "f" is present and yields its own 2.5.
    EXPECT_EQ(s.NumberOr("left_out", 7.f), 7.f);
    EXPECT_EQ(s.NumberOr("f", 7.f), 2.5f);
    EXPECT_EQ(s.Place(), "play.json:1:1");
}

TEST(ScenarioStepTest, AStepThatIsNoJsonIsRefusedWithItsPlace) {
    // The trailing comma makes this invalid JSON.
    Result<ScenarioStep> bad = ScenarioStep::Parse(R"({"at": 1,})", "play.json");
    ASSERT_FALSE(bad);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the column open.
    EXPECT_EQ(bad.message().rfind("play.json:1:", 0), 0u) << bad.message();
    // A step that is no object has no fields.
    const ScenarioStep seven = Step("7");
    EXPECT_FALSE(seven.isObject());
    EXPECT_EQ(seven.CheckInt("at", 0, 1).message(), "missing field \"at\"");
}

}  // namespace
