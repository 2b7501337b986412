// The runner plays online: the online actions and report, the wait step, --server and --realtime.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/net/EmbeddedServer.h"
#include "prefs/TempPrefs.h"
#include "runner/HeadlessRun.h"
#include "runner/RunnerOptions.h"

namespace demolab::test {
namespace {

using nlohmann::json;

struct OnlineRunnerTest : ::testing::Test {
    struct Run {
        int status = -1;
        std::string out, err;
    };
    // Runs one scenario in this process through the same parsing and run functions for each test.
    // A refused command line comes back as a Run too, so tests check status and error text in one
    // way wherever the failure arose.
    Run RunScenario(const std::string& steps, std::vector<std::string> args = {}) {
        const std::string path = prefs.dir() + "/scenario.json";
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the runner reads it.
        std::ofstream(path) << steps;
        // The test's own options come first and the fixed ones are added behind them.
        args.insert(args.end(), {"--headless", "--prefs", prefs.path(), "--scenario", path});
        RunnerOptions o;
        Run r;
        if (Status parsed = ParseRunnerArgs(args, o); !parsed) {
            r.status = kExitBadInput;
            r.err = parsed.message();
            return r;
        }
        std::ostringstream out, err;
        r.status = RunHeadless(o, out, err);
        r.out = out.str();
        r.err = err.str();
        return r;
    }
    // Gives each test its own preferences and the folder for the scenario file, so runs share
    // nothing between tests.
    demolab::testing::TempPrefs prefs;
};

TEST_F(OnlineRunnerTest, AWaitHoldsTheScenarioUntilTheRoomAnswers) {
    net::EmbeddedServer server;
    ASSERT_TRUE(server.Start(0).ok());
    // Each wait guards the step after it: a room can be created only from the lobby, and the duel
    // settings need the mode to have changed. The player count is given as 1.0 and must still
    // match a count of 1.
    const Run r = RunScenario(R"([
        {"at": 0.0, "do": "nickname", "name": "Runner"},
        {"at": 0.1, "do": "online", "on": true},
        {"at": 0.2, "do": "wait", "until": {"online.state": "lobby"}, "timeout": 20},
        {"at": 0.3, "do": "create_room", "name": "Scripted"},
        {"at": 0.4, "do": "wait", "until": {"online.room": "Scripted", "online.players": 1.0}, "timeout": 20},
        {"at": 0.5, "do": "switch_mode"},
        {"at": 0.6, "do": "wait", "until": {"online.mode": "Duel"}, "timeout": 20},
        {"at": 0.7, "do": "duel_config", "firepower": 3, "blocks": 4}
    ])",
                              {"--realtime", "--server", server.address().text()});
    // Stops here if the run failed, because its output may then not be JSON to parse.
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const json online = json::parse(r.out)["online"];
    EXPECT_EQ(online["state"], "room");
    EXPECT_EQ(online["room"], "Scripted");
    EXPECT_EQ(online["master"], true);
    EXPECT_EQ(online["player_names"], json::array({"Runner"}));
    EXPECT_EQ(online["mode"], "Duel");
    // Firepower 3 and blocks 4 read as 30 and 80, that is 10 for each step of firepower and 20 for
    // each step of blocks.
    EXPECT_EQ(online["duel"]["config"], "30/80");
    EXPECT_EQ(online["duel"]["panel"], true);
    EXPECT_EQ(online["received"]["7"], 1);  // the mode goes to everybody, the host too
    EXPECT_EQ(online["refused"], 0);
}

TEST_F(OnlineRunnerTest, AWaitThatTimesOutEndsTheRunAndSaysWhatItWaitedFor) {
    // Nothing in this scenario turns the freeze on, so the wait can end only by its timeout, and
    // the quit after it is not reached.
    const Run r = RunScenario(R"([
        {"at": 0.0, "do": "wait", "until": {"game.time_freeze": true}, "timeout": 0.5},
        {"at": 0.1, "do": "quit"}
    ])");
    EXPECT_EQ(r.status, kExitBadInput);
    // Steps are numbered from 0 in messages. The error also gives the value found beside the one
    // wanted.
    EXPECT_NE(r.err.find("step 0 (\"wait\"): still waiting after 0.5"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("game.time_freeze is false, not true"), std::string::npos) << r.err;
}

TEST_F(OnlineRunnerTest, LaterStepsMoveOnByTheTimeAWaitHeld) {
    // The freeze is the wait's own condition after 1 s: "at" 0.2 runs 0.2 s after the wait ends.
    const Run r = RunScenario(R"([
        {"at": 0.0, "do": "wait", "until": {"game.time_freeze": false}, "timeout": 5},
        {"at": 0.5, "do": "freeze", "on": true},
        {"at": 0.6, "do": "wait", "until": {"game.time_freeze": true}, "timeout": 5},
        {"at": 0.7, "do": "quit"}
    ])");
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const json report = json::parse(r.out);
    // The quit ends the run normally, so the report still shows the state the freeze step left.
    EXPECT_EQ(report["game"]["time_freeze"], true);
    // Each wait may take up to 5 s, so staying under one second shows that they ended on their
    // condition and not on the clock.
    EXPECT_LT(report["real_seconds"].get<double>(), 1.0);
}

TEST_F(OnlineRunnerTest, BadOnlineStepsAndOptionsAreRefusedBeforeTheRun) {
    // Each case has a single mistake and a fragment of the message it must cause. The option cases
    // use an empty scenario, so only the option can be at fault.
    struct Case {
        std::string steps;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {R"([{"at": 0, "do": "wait", "until": 3, "timeout": 1}])", {}, "\"until\" must be an object"},
        {R"([{"at": 0, "do": "wait", "until": {"players": 2}, "timeout": 1}])", {}, "is not a report field"},
        {R"([{"at": 0, "do": "wait", "until": {"online.players": [2]}, "timeout": 1}])",
         {},
         "needs a plain value"},
        {R"([{"at": 0, "do": "wait", "until": {"online.players": 2}, "timeout": 0}])", {}, "timeout"},
        {R"([{"at": 0, "do": "wait", "until": {"online.players": 2}}])", {}, "timeout"},
        {R"([{"at": 0, "do": "create_room", "name": 5}])", {}, "name"},
        {R"([{"at": 0, "do": "duel_config", "firepower": 3}])", {}, "blocks"},
        {R"([{"at": 0, "do": "online"}])", {}, "on"},
        {"[]", {"--server", "localhost"}, "--server: \"localhost\" is not HOST:PORT"},
        {"[]", {"--set", "MultiplayerManager.server=nowhere"}, "MultiplayerManager.server"},
    };
    for (const Case& c : cases) {
        // Names the scenario in a failure; the option cases all show "[]" and are told apart by
        // the error text.
        SCOPED_TRACE(c.steps);
        const Run r = RunScenario(c.steps, c.args);
        EXPECT_EQ(r.status, kExitBadInput);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Steps that need a room fail on their frame, saying so.
    const Run r = RunScenario(R"([{"at": 0, "do": "start_room"}])");
    EXPECT_EQ(r.status, kExitBadInput);
    EXPECT_NE(r.err.find("not connected"), std::string::npos) << r.err;
}

TEST_F(OnlineRunnerTest, RealtimeFramesKeepPaceWithTheWallClock) {
    // The measured time includes parsing and building the scene, so it can only be longer than the
    // frames themselves. That is why the test sets a lower bound and no upper one.
    const auto start = std::chrono::steady_clock::now();
    const Run r = RunScenario("[]", {"--realtime", "--seconds", "0.5"});
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(r.status, kExitOk) << r.err;
    // The bound is 0.05 s below the requested half second, so small timing differences at the ends
    // do not fail the test.
    EXPECT_GE(wall, 0.45);  // never ahead of the clock (behind it on a busy machine is allowed)
}

}  // namespace
}  // namespace demolab::test
