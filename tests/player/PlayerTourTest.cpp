// The player's tour scenario through the runner: fly around a structure and back, take the body,
// walk, jump, and be held at the level's edge. The report's positions are what the controller's
// rules give: 9 m of target per second of a held key, 0.5 of a key for half that, 90 degrees per
// look step, and the box's edge at x = 80.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Time.h"
#include "prefs/TempPrefs.h"
#include "runner/HeadlessRun.h"

using namespace demolab;
using demolab::testing::TempPrefs;
using nlohmann::json;

namespace {

struct TourTest : ::testing::Test {
    json Run(const std::vector<std::string>& extra, const std::string& scenario) {
        std::vector<std::string> args = {"--headless", "--prefs", prefs.path(), "--scenario", scenario};
        args.insert(args.end(), extra.begin(), extra.end());
        RunnerOptions o;
        EXPECT_TRUE(ParseRunnerArgs(args, o).ok());
        std::ostringstream out, err;
        EXPECT_EQ(RunHeadless(o, out, err), 0) << err.str();
        return json::parse(out.str());
    }
    std::string Write(const std::string& text) {
        const std::string p = prefs.dir() + "/steps.json";
        std::ofstream(p) << text;
        return p;
    }
    TempPrefs prefs;
    const std::string tour = std::string(DEMOLAB_SOURCE_DIR) + "/content/demo/player_tour.json";
};

void ExpectAt(const json& player, std::vector<float> where, float tolerance, const std::string& when) {
    ASSERT_TRUE(player.contains("position")) << when;
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(player["position"][i].get<float>(), where[i], tolerance) << when << " axis " << i;
}

TEST_F(TourTest, TheFreeCameraFliesAroundTheStructureAndBack) {
    struct Leg {
        double seconds;
        std::vector<float> at;
        float yaw;
    } legs[] = {
        {3.5, {18, 6, -20}, 0},       // 2 s to the right
        {8.9, {18, 6, 16}, -90},      // turned, 4 s on
        {14.3, {-18, 24, 16}, -180},  // rising half a key for 4 s
        {19.7, {-18, 6, -20}, -270},  // sinking again
        {23.4, {0, 6, -20}, -360},    // back where it started
    };
    for (const Leg& leg : legs) {
        const json r = Run({"--seconds", std::to_string(leg.seconds)}, tour);
        const std::string when = std::to_string(leg.seconds) + " s";
        EXPECT_EQ(r["player"]["form"], "free") << when;
        ExpectAt(r["player"], leg.at, 0.01f, when);
        EXPECT_NEAR(r["player"]["yaw"].get<float>(), leg.yaw, 0.01f) << when;
        EXPECT_NEAR(r["player"]["pitch"].get<float>(), 0.f, 0.01f) << when;
    }
}

TEST_F(TourTest, TheBodyWalksJumpsAndIsHeldAtTheEdge) {
    // Standing: the body was put 1 m above the ground under the free camera; its eye 0.6 m higher.
    json r = Run({"--seconds", "24"}, tour);
    EXPECT_EQ(r["player"]["form"], "body");
    EXPECT_TRUE(r["player"]["grounded"].get<bool>());
    ExpectAt(r["player"], {0.f, 0.5f + 0.8f + 0.6f, -20.f}, 0.1f, "standing");

    r = Run({"--seconds", "26.4"}, tour);  // after 2 s of walking forward
    const float walked = r["player"]["position"][2].get<float>() + 20.f;
    EXPECT_GT(walked, 2.f);
    EXPECT_NEAR(r["player"]["position"][0].get<float>(), 0.f, 0.01f);

    r = Run({"--seconds", "26.9"}, tour);  // in the air after the jump
    EXPECT_FALSE(r["player"]["grounded"].get<bool>());
    EXPECT_GT(r["player"]["position"][1].get<float>(), 2.2f);

    r = Run({}, tour);  // to the end: pushed east for 8 s from x = 74
    EXPECT_EQ(r["ended_by"], "quit");
    ExpectAt(r["player"], {80.f, 1.9f, -20.f}, 0.15f, "at the edge");
    EXPECT_NEAR(r["player"]["velocity"][0].get<float>(), 0.f, 0.05f);  // stopped, not pushing on
    EXPECT_EQ(r["log"]["errors"], 0);
    EXPECT_EQ(r["log"]["warnings"], 0);
}

TEST_F(TourTest, SettingsAndPressesGoThroughTheScreens) {
    const std::string steps = Write(R"json([
        {"at": 0.0, "do": "sandbox", "on": true},
        {"at": 0.1, "do": "press", "widget": "StartButton"},
        {"at": 0.5, "do": "set_setting", "name": "sensetivity", "value": 2.5},
        {"at": 0.5, "do": "set_setting", "name": "FreeCam", "value": true},
        {"at": 0.6, "do": "set_setting", "name": "debrisAmount", "value": 6},
        {"at": 0.7, "do": "press", "widget": "PauseButton"},
        {"at": 0.9, "do": "press", "widget": "SettingsButton"},
        {"at": 1.1, "do": "press", "widget": "BackButton"},
        {"at": 1.3, "do": "press", "widget": "ResumeButton"},
        {"at": 1.5, "do": "look", "yaw": 30, "pitch": 10},
        {"at": 2.5, "do": "quit"}
    ])json");
    const json r = Run({}, steps);
    EXPECT_EQ(r["player"]["form"], "free");
    EXPECT_FLOAT_EQ(r["player"]["sensitivity"].get<float>(), 2.5f);
    EXPECT_FLOAT_EQ(r["settings"]["sensetivity"].get<float>(), 2.5f);
    EXPECT_EQ(r["settings"]["freeCamController"], true);
    EXPECT_EQ(r["settings"]["debrisAmount"], 6);
    EXPECT_EQ(r["game"]["paused"], false);
    EXPECT_EQ(r["player"]["controls"], "play");
}

TEST_F(TourTest, BadStepsNameWhatIsWrong) {
    struct Case {
        const char* step;
        const char* message;
    } cases[] = {
        {R"({"at": 0, "do": "aim", "from": [0, 1], "look_at": [0, 0, 0]})", "\"from\" must be [x, y, z]"},
        {R"({"at": 0, "do": "move", "vector": [9, 0, 0], "seconds": 1})",
         "\"vector\" must be [x, y, z] of numbers from -3 to 3"},
        {R"({"at": 0, "do": "set_setting", "name": "sensetivity", "value": "high"})",
         "\"value\" must be a number"},
        {R"({"at": 0, "do": "form", "body": 1})", "\"body\""},
        {R"({"at": 0, "do": "aim", "from": [1, 2, 3], "look_at": [1, 2, 3]})", "must be apart"},
    };
    for (const Case& c : cases) {
        const std::string path = Write(std::string("[") + c.step + "]");
        RunnerOptions o;
        ASSERT_TRUE(ParseRunnerArgs({"--headless", "--prefs", prefs.path(), "--scenario", path}, o).ok());
        std::ostringstream out, err;
        EXPECT_EQ(RunHeadless(o, out, err), 2) << c.step;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
    // A step that cannot run in the state the game is in ends the run with its reason.
    const std::string early = Write(R"([{"at": 0.1, "do": "form", "body": true}])");
    RunnerOptions o;
    ASSERT_TRUE(ParseRunnerArgs({"--headless", "--prefs", prefs.path(), "--scenario", early}, o).ok());
    std::ostringstream out, err;
    EXPECT_EQ(RunHeadless(o, out, err), 2);
    EXPECT_NE(err.str().find("start a level before choosing a form"), std::string::npos) << err.str();
}

}  // namespace
