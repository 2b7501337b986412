/*
 * Runs the game without a window and checks what its user gets back: the exit status, the JSON
 * report and the error text. Most tests go through RunArgs, which parses the options and runs the
 * game inside the test process; two create a GameSession themselves to look at live objects, and
 * the last starts the real executable through Exec. Each test has its own temporary folder for
 * preferences, scenarios and reports. Status 2 stands for refused input and 1 for a report that
 * could not be written.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "destruction/DebriManager.h"
#include "game/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Transform.h"
#include "platform/core/Time.h"
#include "prefs/TempPrefs.h"
#include "common/RunnerHooks.h"
#include "runner/GameSession.h"
#include "runner/HeadlessRun.h"
#include "runner/RunnerOptions.h"

using namespace demolab;
using demolab::testing::TempPrefs;
using nlohmann::json;

namespace {

// The status stays at -1 until a run has given one. report() parses the whole standard output, so
// it throws if anything other than the report was printed, or nothing at all.
struct RunResult {
    int status = -1;
    std::string out, err;
    json report() const { return json::parse(out); }
};

struct HeadlessRunnerTest : ::testing::Test {
    // A run through the library, as the executable does it.
    RunResult RunArgs(std::vector<std::string> args) {
        // Added to every run so that it reads and writes the test's own store instead of the
        // player's.
        args.insert(args.end(), {"--prefs", prefs.path()});
        RunnerOptions o;
        RunResult r;
        if (Status parsed = ParseRunnerArgs(args, o); !parsed) {
            // Refused options never reach the runner. The message is kept as the parser gives it,
            // without the "demolab: " prefix that the runner's own errors carry.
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
    std::string Write(const std::string& name, const std::string& text) {
        const std::string p = prefs.dir() + "/" + name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is used. An earlier file of the same name is replaced.
        std::ofstream(p) << text;
        return p;
    }
    TempPrefs prefs;
};

TEST_F(HeadlessRunnerTest, ABriefRunReportsTheClockAtSpeedLevelTwo) {
    RunResult r = RunArgs({"--headless", "--frames", "120", "--report", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    json j = r.report();
    EXPECT_EQ(j["frames"], 120);
    // 120 frames at 60 per second are 2 real seconds. Speed level 2 scales time by 0.451, which
    // makes 0.902 game seconds, and the physics step shrinks with it: 0.451 * 0.045 = 0.020295.
    EXPECT_NEAR(j["real_seconds"].get<double>(), 2.0, 1e-6);
    EXPECT_NEAR(j["game_seconds"].get<double>(), 2.0 * 0.451, 1e-5);
    EXPECT_EQ(j["time_scale"].get<double>(), 0.451);
    EXPECT_EQ(j["speed_level"], 2);
    EXPECT_NEAR(j["fixed_delta_time"].get<double>(), 0.451 * 0.045, 1e-8);
    EXPECT_EQ(j["log"], json({{"errors", 0}, {"warnings", 0}}));
    EXPECT_EQ(j["ended_by"], "frames");
    EXPECT_EQ(j["game"]["time_freeze"], false);
}

TEST_F(HeadlessRunnerTest, SecondsAreSixtyFramesEachAndTheDemoRunsTenSeconds) {
    // 1.5 * 60 = 90 frames, and with no length given 10 * 60 = 600. Neither run names a report
    // target, yet both print the report to standard output.
    EXPECT_EQ(RunArgs({"--seconds", "1.5"}).report()["frames"], 90);
    EXPECT_EQ(RunArgs({"--headless"}).report()["frames"], 600);
}

TEST_F(HeadlessRunnerTest, TheReportCanGoToAFile) {
    const std::string file = prefs.dir() + "/report.json";
    RunResult r = RunArgs({"--frames", "3", "--report", file});
    ASSERT_EQ(r.status, 0) << r.err;
    // With a file as the target, standard output stays empty.
    EXPECT_TRUE(r.out.empty());
    std::ifstream in(file);
    EXPECT_EQ(json::parse(in)["frames"], 3);

    // A missing folder is found out when the report is written, and it ends with 1, not the 2 of
    // refused input.
    RunResult bad = RunArgs({"--frames", "3", "--report", prefs.dir() + "/no/such/folder/report.json"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("cannot write the report to " + prefs.dir() + "/no/such/folder/report.json"),
              std::string::npos);
}

TEST_F(HeadlessRunnerTest, BadOptionsAreRefusedWithAMessage) {
    // Every case is refused by the parser alone, so no game is built here. A value may begin with
    // a dash: "-3" is taken as the value of --frames and then refused by its range, not as an
    // unknown option.
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"-x"}, "unknown option \"-x\""},
        {{"stray"}, "unexpected argument \"stray\""},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "-3"}, "--frames: \"-3\" is not a whole number from 0 to 100000000"},
        {{"--frames", "1.5"}, "--frames: \"1.5\" is not a whole number from 0 to 100000000"},
        {{"--frames=ten"}, "--frames: \"ten\" is not a whole number from 0 to 100000000"},
        {{"--seconds", "soon"}, "--seconds: \"soon\" is not a number from 0 to 1000000"},
        {{"--seconds", "inf"}, "--seconds: \"inf\" is not a number from 0 to 1000000"},
        {{"--seed", "x"}, "--seed: \"x\" is not a whole number of 0 or more"},
        {{"--frames", "1", "--seconds", "1"}, "--frames and --seconds cannot be used together"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--prefs", ""}, "--prefs needs a file name"},
        {{"--set", "speed=3"}, "--set: \"speed=3\" is not of the form Component.field=value"},
        {{"--window", "800"}, "--window: \"800\" is not a size WxH from 640x400 to 8192x8192"},
        {{"--window", "320x200"}, "--window: \"320x200\" is not a size WxH from 640x400 to 8192x8192"},
        {{"--window=1280x-720"}, "--window: \"1280x-720\" is not a size WxH from 640x400 to 8192x8192"},
        {{"--window", "99999x720"}, "--window: \"99999x720\" is not a size WxH from 640x400 to 8192x8192"},
        {{"--window", "x"}, "--window: \"x\" is not a size WxH from 640x400 to 8192x8192"},
        {{"--set", "GameManager.curSpeedState"},
         "--set: \"GameManager.curSpeedState\" is not of the form Component.field=value"},
    };
    for (const Case& c : cases) {
        RunnerOptions o;
        // The whole message is compared, so any change to its wording has to be made here too.
        EXPECT_EQ(ParseRunnerArgs(c.args, o).message(), c.message) << c.args[0];
    }
}

TEST_F(HeadlessRunnerTest, SettingsOverrideAuthoredValuesBeforeTheSceneWakes) {
    RunResult r = RunArgs(
        {"--frames", "1", "--set", "GameManager.curSpeedState=5", "--set", "GameManager.objectHealth=2"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Speed level 5 is real time, so its scale is exactly 1.
    EXPECT_EQ(r.report()["speed_level"], 5);
    EXPECT_EQ(r.report()["time_scale"], 1.0);
    EXPECT_EQ(r.report()["game"]["object_health"], 2.0);

    // These pass the option parser, which checks only the form Component.field=value. They are
    // refused later, when the name and type of the setting are known, which is why the messages
    // start with "demolab: ".
    struct Case {
        const char* set;
        const char* message;
    } cases[] = {
        {"Foo.bar=1", "demolab: --set: unknown setting \"Foo.bar\" (known: "},
        {"GameManager.curSpeedState=fast",
         "demolab: --set GameManager.curSpeedState=fast: \"fast\" is not a whole number\n"},
        {"GameManager.curSpeedState=300",
         "demolab: --set GameManager.curSpeedState=300: must be from 0 to 255, not 300\n"},
        {"AnalyticsManager.disableAnalytics=maybe",
         "demolab: --set AnalyticsManager.disableAnalytics=maybe: \"maybe\" is not true or false\n"},
    };
    for (const Case& c : cases) {
        RunResult bad = RunArgs({"--frames", "1", "--set", c.set});
        EXPECT_EQ(bad.status, 2) << c.set;
        // Compares only the start of the text, because the first message goes on with a list of
        // known settings.
        EXPECT_EQ(bad.err.rfind(c.message, 0), 0u) << bad.err;
        EXPECT_TRUE(bad.out.empty());
    }
}

TEST_F(HeadlessRunnerTest, AScenarioDrivesTheRunOnTheRealClock) {
    const std::string file = Write("play.json", R"([
        {"at": 0.5, "do": "speed", "level": 5},
        {"at": 1.0, "do": "freeze", "on": true},
        {"at": 1.5, "do": "freeze", "on": false},
        {"at": 2.0, "do": "quit"}])");
    RunResult r = RunArgs({"--frames", "600", "--scenario", file});
    ASSERT_EQ(r.status, 0) << r.err;
    json j = r.report();
    EXPECT_EQ(j["ended_by"], "quit");
    // The quit step at 2.0 s ends the run at frame 2 * 60 = 120, well before the 600 allowed.
    EXPECT_EQ(j["frames"], 120);
    EXPECT_EQ(j["speed_level"], 5);
    // Half a second at 0.451, half a second at full speed, half a second frozen that adds nothing,
    // then half a second at full speed: 0.2255 + 0.5 + 0.5 = 1.2255. The steps keep to real time,
    // or the unfreeze at 1.5 would never come.
    EXPECT_NEAR(j["game_seconds"].get<double>(), 0.5 * 0.451 + 0.5 * 1.0 + 0.5 * 1.0, 1e-4);
    EXPECT_EQ(j["scenario"]["done"], 4);
}

// A fresh store opens only the first level of each pack; scripted starts in the sandbox open any level, also
// one started in the frame its pack was switched.
TEST_F(HeadlessRunnerTest, ScriptedStartsArmLockedLevelsAndLevelsSwitchedInTheSameFrame) {
    // The first case starts level 3 of pack 0, which a fresh store keeps locked. The second
    // switches to pack 1 and starts its level at the same time, 0.5, so the start must already see
    // the new pack.
    const struct {
        const char* steps;
        int pack, level;
    } cases[] = {
        {R"([{"at": 0.0, "do": "sandbox", "on": true},
             {"at": 0.3, "do": "select_level", "pack": 0, "level": 3},
             {"at": 0.5, "do": "start_level"},
             {"at": 1.5, "do": "break_block", "point": [0, 1, 0]}])",
         0, 3},
        {R"([{"at": 0.0, "do": "sandbox", "on": true},
             {"at": 0.5, "do": "select_pack", "pack": 1},
             {"at": 0.5, "do": "start_level"},
             {"at": 1.5, "do": "break_block", "point": [0, 1, 0]}])",
         1, 0},
    };
    for (const auto& c : cases) {
        RunResult r =
            RunArgs({"--seconds", "2", "--report", "-", "--scenario", Write("start.json", c.steps)});
        ASSERT_EQ(r.status, 0) << c.steps << "\n" << r.err;
        json j = r.report();
        EXPECT_EQ(j["level"]["pack"], c.pack);
        EXPECT_EQ(j["level"]["index"], c.level);
        // Fewer blocks intact than assigned shows that the level was really running: the
        // break_block step found a block to break.
        EXPECT_LT(j["level"]["blocks_intact"].get<int>(), j["level"]["blocks_assigned"].get<int>());
    }
}

TEST_F(HeadlessRunnerTest, WithoutALengthTheRunLastsUntilAfterTheLastStep) {
    const std::string file = Write("late.json", R"([{"at": 15, "do": "speed", "level": 4}])");
    RunResult r = RunArgs({"--scenario", file});
    ASSERT_EQ(r.status, 0) << r.err;
    // The step is due at 15 s and the run goes on for one second more: 16 * 60 = 960 frames,
    // beyond the 600 of a run without a scenario.
    EXPECT_EQ(r.report()["frames"], 960);
    EXPECT_EQ(r.report()["speed_level"], 4);
}

TEST_F(HeadlessRunnerTest, ABadScenarioStopsBeforeTheRunAndNamesTheStep) {
    // Columns count from 1 and steps from 0. In the first case the text is 38 characters long, so
    // the missing rest is reported at column 39. Faults in the JSON itself are named by a path
    // such as [0].at, faults in a step's meaning by "step 0" at the column where the step opens.
    // In the nesting cases the seventeenth level is the first one refused: the row of opening
    // brackets is stopped at column 17.
    struct Case {
        std::string text;
        const char* message;  // after "demolab: scenario FILE": the line and column, then the step or field
    } cases[] = {
        {R"([{"at": 1, "do": "speed", "level": 2},)",
         ":1:39: [1]: not valid JSON: syntax error while parsing value - unexpected end of input"},
        {R"({"at": 1, "do": "quit"})", ":1:1: must be a JSON array of steps\n"},
        {R"([{"at": 0, "do": "quit"}, 7])",
         ":1:27: step 1: a step must be an object like {\"at\": 1.5, \"do\": \"speed\", ...}\n"},
        {R"([{"at": 0, "do": "speed", "level": 2}, {"at": 1, "do": "demolish"}])",
         ":1:40: step 1: unknown action \"demolish\" (known: "},
        {R"([{"at": 1, "do": "speed"}])", ":1:2: step 0: \"speed\" needs the field \"level\"\n"},
        {R"([{"at": 1, "do": "speed", "level": 7}])", ":1:2: step 0: \"level\" must be from 1 to 5, not 7\n"},
        {R"([{"at": 1, "do": "speed", "level": 2.5}])", ":1:2: step 0: \"level\" must be a whole number\n"},
        {R"([{"at": 1, "do": "freeze", "on": 1}])", ":1:2: step 0: \"on\" must be true or false\n"},
        {R"([{"at": -1, "do": "quit"}])", ":1:2: step 0: \"at\" must be from 0 to 1000000, not -1\n"},
        {R"([{"do": "quit"}])", ":1:2: step 0: missing field \"at\"\n"},
        {R"([{"at": 2, "do": "quit"}, {"at": 1, "do": "quit"}])",
         ":1:27: step 1: steps must be in time order, but \"at\" 1 comes after 2.0\n"},
        // Numbers a double cannot hold, and what JSON has no numbers for.
        {R"([{"at": 1e400, "do": "quit"}])",
         ":1:9: [0].at: the number 1e400 is larger than a number can be here (about 1.8e308)\n"},
        {"[{\"\xc3\xa9\": 1e400}]",
         ":1:9: [0].\\xC3\\xA9: the number 1e400 is larger than a number can be here (about 1.8e308)\n"},
        {R"([{"at": 0, "do": "quit"}, {"at": 1, "do": "speed", "level": -1E+999}])",
         ":1:61: [1].level: the number -1E+999 is larger than a number can be here (about 1.8e308)\n"},
        {R"([{"at": NaN, "do": "quit"}])",
         ":1:9: [0].at: not valid JSON: syntax error while parsing value - invalid literal; last read: "
         "'\"at\": N'\n"},
        {R"([{"at": Infinity, "do": "quit"}])", ":1:9: [0].at: not valid JSON: "},
        {R"([{"at": "NaN", "do": "quit"}])", ":1:2: step 0: \"at\" must be a number\n"},
        {R"([{"at": true, "do": "quit"}])", ":1:2: step 0: \"at\" must be a number\n"},
        {R"([{"at": 2e6, "do": "quit"}])", ":1:2: step 0: \"at\" must be from 0 to 1000000, not 2000000.0\n"},
        {R"([{"at": 1, "do": "impulse", "point": [0, 1e300, 0], "radius": 2, "velocity": [0, 0, 0]}])",
         ":1:2: step 0: \"point\" must be [x, y, z] of numbers from -1000000 to 1000000\n"},
        {R"([{"at": 1, "do": "break_block", "point": [0, "1", 0]}])",
         ":1:2: step 0: \"point\" must be [x, y, z] of numbers from -1000000 to 1000000\n"},
        {R"([{"at": 1, "do": "break_block", "point": {"x": 0}}])",
         ":1:2: step 0: \"point\" must be [x, y, z]\n"},
        // The runner's own actions.
        {R"([{"at": 1, "do": "aim", "from": [0, 5, -10]}])",
         ":1:2: step 0: \"aim\" needs the field \"look_at\"\n"},
        {R"([{"at": 1, "do": "aim", "from": [0, 5, -10], "look_at": [0, 5, -10]}])",
         ":1:2: step 0: \"from\" and \"look_at\" must be apart\n"},
        {R"([{"at": 1, "do": "aim", "from": [0, 5], "look_at": [0, 0, 0]}])",
         ":1:2: step 0: \"from\" must be [x, y, z]\n"},
        {R"([{"at": 1, "do": "screenshot", "file": 5}])", ":1:2: step 0: \"file\" must be a text\n"},
        {R"([{"at": 1, "do": "screenshot", "file": ""}])", ":1:2: step 0: \"file\" needs a file name\n"},
        // Ranges that only the built scene knows.
        {R"([{"at": 1, "do": "select_level", "pack": 0, "level": 99}])",
         ":1:2: step 0: \"level\" must be from 0 to 7, not 99\n"},
        {R"([{"at": 1, "do": "select_pack", "pack": "one"}])",
         ":1:2: step 0: \"pack\" must be a whole number\n"},
        // The form of the file and of its steps.
        {"", " is empty; write a JSON array of steps like [{\"at\": 1, \"do\": \"quit\"}]\n"},
        {" \n\t ", " is empty; "},
        {"null", ":1:1: must be a JSON array of steps\n"},
        {R"("quit")", ":1:1: must be a JSON array of steps\n"},
        {R"([{"at": 1}])", ":1:2: step 0: missing field \"do\"\n"},
        {R"([{"at": 1, "do": 5}])", ":1:2: step 0: \"do\" must be a text\n"},
        {R"([{"at": 1, "do": "qu\u0007it"}])", ":1:2: step 0: unknown action \"qu\\u0007it\" (known: "},
        {"[{\"at\": 1, \"do\": \"qu\xff\xfeit\"}]",
         ":1:21: [0].do: not valid JSON: syntax error while parsing value - "
         "invalid string: ill-formed UTF-8 byte; last read: '\"qu\\xFF'\n"},
        {"[{\"at\": 1, \"do\": \"quit\"}, \xc3\x28]", ":1:27: [1]: not valid JSON: "},
        {"[{\"at\": 1, \"do\": \"" + std::string(100000, 'q') + "\xff\"}]",
         ":1:100019: [0].do: not valid JSON: "},
        {R"([{"at": 1, "do": "quit", "x": [[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]}])",
         ":1:45: [0].x[0][0][0][0][0][0][0][0][0][0][0][0][0][0]: nested deeper than 16 levels\n"},
        {R"([[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[)",
         ":1:17: [0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0]: nested deeper than 16 levels\n"},
    };
    // The long case opens its text with a quote at column 18 and has 100000 letters from column 19
    // on, so the bad byte stands at column 100019.
    for (const Case& c : cases) {
        const std::string file = Write("bad.json", c.text);
        RunResult r = RunArgs({"--frames", "10", "--scenario", file});
        EXPECT_EQ(r.status, 2) << c.text;
        EXPECT_TRUE(r.out.empty());
        // The expected text continues right after the file name. For most cases that is the line
        // and column; the empty files have no position to give.
        const std::string head = "demolab: scenario " + file + c.message;
        // Finding the text at position 0 means that the message begins with it. Some cases give
        // only the beginning, because a list of known actions or the JSON parser's own wording
        // follows.
        EXPECT_EQ(r.err.rfind(head, 0), 0u) << "got: " << r.err << "want: " << head;
        // Whatever the file holds, the message is plain printable text on one line.
        for (size_t i = 0; i + 1 < r.err.size(); ++i)
            EXPECT_TRUE(r.err[i] >= 0x20 && r.err[i] < 0x7f) << "byte " << i << " of " << r.err;
        // Holds for the file with the 100000-letter text as well, so the message must not quote
        // its input at full length.
        EXPECT_LT(r.err.size(), 1024u);
    }
}

TEST_F(HeadlessRunnerTest, AScenarioThatIsNoReadableFileIsRefused) {
    // The reason at the end of the message is the system's own text for the error.
    RunResult missing = RunArgs({"--scenario", prefs.dir() + "/none.json"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "demolab: cannot read the scenario file " + prefs.dir() +
                               "/none.json: No such file or directory\n");

    // A folder gets a message of its own, since opening one can succeed on Linux and fail only on
    // reading.
    RunResult folder = RunArgs({"--scenario", prefs.dir()});
    EXPECT_EQ(folder.status, 2);
    EXPECT_EQ(folder.err, "demolab: the scenario " + prefs.dir() + " is a folder; give a scenario file\n");

    // A huge file (or a device that never ends) is read only as far as the limit.
    const std::string huge = Write("huge.json", "[" + std::string(17u << 20, ' ') + "]");
    // 17 << 20 bytes of blanks plus two brackets are just over the 16 MB limit. The content would
    // be a valid empty array, so the size alone is refused.
    RunResult big = RunArgs({"--scenario", huge});
    EXPECT_EQ(big.status, 2);
    EXPECT_EQ(big.err, "demolab: scenario " + huge + " is larger than 16 MB: not a scenario file\n");
    // This device never ends and reports no useful size, so the limit has to be applied while
    // reading; a reader that waited for the end would hang here.
    RunResult zero = RunArgs({"--scenario", "/dev/zero"});
    EXPECT_EQ(zero.err, "demolab: scenario /dev/zero is larger than 16 MB: not a scenario file\n");

    // Many valid steps are fine.
    std::string many = "[";
    // Steps with equal times are in order, so all 20000 fall due at 0.5 s, within the one second
    // of the run. The comma goes before every step but the first.
    for (int i = 0; i < 20000; ++i)
        many += std::string(i ? "," : "") + R"({"at": 0.5, "do": "speed", "level": 3})";
    RunResult lots = RunArgs({"--frames", "60", "--scenario", Write("many.json", many + "]")});
    ASSERT_EQ(lots.status, 0) << lots.err;
    EXPECT_EQ(lots.report()["scenario"]["done"], 20000);

    // Taking away the permissions stops an ordinary user only, so the check would fail when the
    // tests run as root.
    if (geteuid() != 0) {  // root reads every file
        const std::string locked = Write("locked.json", "[]");
        chmod(locked.c_str(), 0);
        RunResult denied = RunArgs({"--scenario", locked});
        EXPECT_EQ(denied.status, 2);
        EXPECT_EQ(denied.err, "demolab: cannot read the scenario file " + locked + ": Permission denied\n");
    }
}

TEST_F(HeadlessRunnerTest, AimStepsPlaceTheViewAndHeadlessScreenshotsGoOn) {
    const std::string shot = prefs.dir() + "/never.png";
    const std::string file = Write("view.json", R"([
        {"at": 0.2, "do": "aim", "from": [-10, 8, -20], "look_at": [0, 3, 0]},
        {"at": 0.5, "do": "screenshot", "file": ")" +
                                                    shot + R"("},
        {"at": 0.6, "do": "speed", "level": 4}])");
    // The session is created directly because the camera has to be looked at while the scene still
    // exists; RunArgs gives back only the report.
    RunnerOptions o;
    ASSERT_TRUE(ParseRunnerArgs({"--frames", "60", "--scenario", file, "--prefs", prefs.path()}, o).ok());
    Result<std::unique_ptr<GameSession>> created = GameSession::Create(o);
    ASSERT_TRUE(created) << created.message();
    std::unique_ptr<GameSession> session = std::move(created).value();
    // 60 frames make one second, which takes the run past the last step at 0.6.
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(session->Tick(kHeadlessFrameSeconds)) << session->error();
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    const Vector3 at = cam->transform()->position();
    EXPECT_NEAR(at.x, -10.f, 1e-4f);
    EXPECT_NEAR(at.y, 8.f, 1e-4f);
    EXPECT_NEAR(at.z, -20.f, 1e-4f);
    const Vector3 towards = glm::normalize(Vector3(0.f, 3.f, 0.f) - at);
    // A dot product of unit vectors above 0.9999 means that the view points less than one degree
    // away from the target.
    EXPECT_GT(glm::dot(cam->transform()->forward(), towards), 0.9999f);
    // Nothing is drawn, nothing written, and the steps after it still ran.
    EXPECT_FALSE(std::ifstream(shot).good());
    // The screenshot step counts as done although it wrote no file.
    EXPECT_EQ(json::parse(session->ReportText())["scenario"]["done"], 3);
    EXPECT_EQ(json::parse(session->ReportText())["speed_level"], 4);
}

TEST_F(HeadlessRunnerTest, ASetValueOutlivesThePlayersStoredSettings) {
    // The settings screen's freeze and combine toggles load in a Start, after the overrides were
    // first applied; a run asked to play without freezing must still play without it.
    for (const bool freeze : {true, false}) {
        // Both values are tried, so whichever one the stored setting holds, one of the two runs
        // has to win against it.
        RunnerOptions o;
        ASSERT_TRUE(ParseRunnerArgs({"--frames", "3", "--prefs", prefs.path(), "--set",
                                     std::string("DebriManager.freezeBodies=") + (freeze ? "true" : "false"),
                                     "--set", "DebriManager.combineDebris=false"},
                                    o)
                        .ok());
        Result<std::unique_ptr<GameSession>> created = GameSession::Create(o);
        ASSERT_TRUE(created) << created.message();
        std::unique_ptr<GameSession> session = std::move(created).value();
        // Three frames give the scene's Start methods the chance to run and load the stored
        // toggles before the fields are read.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(session->Tick(kHeadlessFrameSeconds)) << session->error();
        ASSERT_NE(DebriManager::instance, nullptr);
        EXPECT_EQ(DebriManager::instance->freezeBodies, freeze);
        EXPECT_FALSE(DebriManager::instance->combineDebris);
    }
}

TEST_F(HeadlessRunnerTest, LaterSubsystemsAddActionsSettingsAndReportSections) {
    // Registrations outlive the test: they only touch this static.
    static int value = 0;
    // The first function carries the step out; the second only checks it, so that a bad field can
    // be refused before the run starts. A limit that depends on earlier steps, like the total
    // here, can show up only in the first.
    RegisterScenarioAction(
        "poke", {"times"},
        [](const ScenarioStep& step) -> Status {
            int times = 0;
            if (Status s = step.ReadInt("times", 1, 10, times); !s) return s;
            value += times;
            if (value > 5) return Fail("poked too often");
            return Status();
        },
        [](const ScenarioStep& step) { return step.CheckInt("times", 1, 10); });
    // The setting writes the same variable, so --set Poker.start=1 gives the count its starting
    // value before any step runs.
    RegisterIntSetting("Poker.start", 0, 3, [](long long v) { value = static_cast<int>(v); });
    RegisterReportSection("poker", [] { return json{{"value", value}}; });

    const std::string file = Write("poke.json", R"([{"at": 0, "do": "poke", "times": 2}])");
    RunResult r = RunArgs({"--frames", "2", "--scenario", file, "--set", "Poker.start=1"});
    ASSERT_EQ(r.status, 0) << r.err;
    // It starts at 1 and the step adds 2.
    EXPECT_EQ(r.report()["poker"]["value"], 3);

    const std::string tooMany = Write(
        "poke2.json", R"([{"at": 0, "do": "poke", "times": 4}, {"at": 0.1, "do": "poke", "times": 4}])");
    // The start value is set back to 0, since the variable still holds the result of the run
    // before. Step 0 brings it to 4; step 1 would make it 8, past the limit of 5, and the error
    // names that step.
    RunResult failed = RunArgs({"--frames", "60", "--scenario", tooMany, "--set", "Poker.start=0"});
    EXPECT_EQ(failed.status, 2);
    EXPECT_EQ(failed.err, "demolab: scenario " + tooMany + ", step 1 (\"poke\"): poked too often\n");
}

// The counters of the report belong to the run: a second run in the same process counts its own
// blasts, charges and fire from zero.
TEST_F(HeadlessRunnerTest, EachRunCountsItsOwnBlastsChargesAndFire) {
    // The bomb's timer runs about 5 s of game time: it goes off near the end.
    const std::string file = Write("count.json", R"([
        {"at": 0.0, "do": "sandbox", "on": true},
        {"at": 0.2, "do": "select_level", "pack": 0, "level": 1},
        {"at": 0.3, "do": "start_level"},
        {"at": 2.0, "do": "place_charge", "point": [6, 0.5, 6], "type": "Bomb"},
        {"at": 2.5, "do": "detonate"},
        {"at": 2.6, "do": "ignite", "point": [-2.0, 1.0, -1.0], "radius": 0.3}])");
    // Keeps the report of the first run to compare the second with.
    json first;
    for (int run = 0; run < 2; ++run) {
        RunResult r = RunArgs({"--seconds", "8", "--scenario", file});
        ASSERT_EQ(r.status, 0) << r.err;
        const json j = r.report();
        // The placed bomb is the only charge, so the count must be exactly 1 in both runs; a
        // counter carried over would show 2 in the second.
        EXPECT_EQ(j["explosions"]["charges_detonated"], 1) << "run " << run;
        EXPECT_GE(j["explosions"]["breakers"].get<int>(), 1) << "run " << run;
        EXPECT_GE(j["fire"]["ignitions"].get<int>(), 1) << "run " << run;
        if (run == 0) {
            first = j;
            continue;
        }
        // The scripted run is the same both times, so these totals have to be equal, not just
        // close.
        for (const char* key : {"breakers", "explosions", "pushes", "charges_detonated"})
            EXPECT_EQ(j["explosions"][key], first["explosions"][key]) << key;
        EXPECT_EQ(j["fire"]["ignitions"], first["fire"]["ignitions"]);
    }
}

// ---------------------------------------------------------------- the executable

RunResult Exec(const std::vector<std::string>& args, const std::string& prefsPath) {
    // Starts the built program as a child process and collects both of its output streams. If a
    // pipe cannot be made, the status stays at -1.
    int outPipe[2], errPipe[2];
    RunResult r;
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return r;
    const pid_t pid = fork();
    if (pid == 0) {
        // The child's standard output and error are pointed at the pipes before the program is
        // replaced, because open descriptors survive execv.
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        // Exec passes no --prefs option, so the store is chosen through the environment. It is set
        // in the child only and leaves the test process as it was.
        setenv("DEMOLAB_PREFS", prefsPath.c_str(), 1);
        // Without these two variables the program finds no display, even when the tests are run on
        // a desktop.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        // By convention the first entry is the program itself, and execv needs a null pointer at
        // the end. Its parameter type is not const, hence the casts.
        std::vector<char*> argv{const_cast<char*>(DEMOLAB_BIN)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(DEMOLAB_BIN, argv.data());
        // Reached only if execv failed. _exit leaves without running the exit handlers or flushing
        // the buffers copied from the test process; 127 is the shell's usual status for a command
        // that could not be found.
        _exit(127);
    }
    // The parent has to close its copies of the writing ends, or the reads below would never see
    // the end of the data.
    close(outPipe[1]);
    close(errPipe[1]);
    auto drain = [](int fd) {
        std::string s;
        char buf[4096];
        // read may return less than asked for, so it is repeated until it gives 0 at the end of
        // the stream or a negative value on an error.
        for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<size_t>(n));
        close(fd);
        return s;
    };
    r.out = drain(outPipe[0]);  // small outputs: stderr fits its pipe meanwhile
    r.err = drain(errPipe[0]);
    int status = 0;
    // Waiting comes after both streams are drained, since a child blocked on a full pipe would
    // never exit. It also clears the finished child from the process table.
    waitpid(pid, &status, 0);
    // A child killed by a signal, as after an abort, has no exit status and gives -1, so it cannot
    // pass for a refusal with 2.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST_F(HeadlessRunnerTest, TheExecutableRunsReportsAndRefuses) {
    RunResult ok = Exec({"--headless", "--frames", "120", "--report", "-"}, prefs.path());
    ASSERT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.report()["speed_level"], 2);
    EXPECT_EQ(ok.report()["time_scale"].get<double>(), 0.451);

    RunResult bogus = Exec({"--headless", "--bogus"}, prefs.path());
    EXPECT_EQ(bogus.status, 2);
    // The executable adds the "demolab: " prefix and the hint about --help to the parser's
    // message.
    EXPECT_EQ(bogus.err, "demolab: unknown option \"--bogus\"\nTry 'demolab --help'.\n");
    EXPECT_TRUE(bogus.out.empty());

    RunResult help = Exec({"--help"}, prefs.path());
    EXPECT_EQ(help.status, 0);
    // Help goes to standard output with status 0, unlike the usage errors above, which leave that
    // stream empty.
    EXPECT_EQ(help.out.rfind("Usage: demolab", 0), 0u);

    RunResult version = Exec({"--version"}, prefs.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "demolab 0.1.0\n");

    // A number beyond a double used to escape the parser as an exception and abort the game.
    std::ofstream(prefs.dir() + "/big.json") << R"([{"at": 1e400, "do": "quit"}])";
    RunResult big = Exec({"--headless", "--scenario", prefs.dir() + "/big.json"}, prefs.path());
    EXPECT_EQ(big.status, 2);
    EXPECT_EQ(
        big.err,
        "demolab: scenario " + prefs.dir() +
            "/big.json:1:9: [0].at: the number 1e400 is larger than a number can be here (about 1.8e308)\n");

    // As an option, a screenshot together with --headless is refused at once, whereas the
    // screenshot step of a scenario is passed over and the run goes on.
    RunResult shot = Exec({"--headless", "--screenshot", prefs.dir() + "/a.png"}, prefs.path());
    EXPECT_EQ(shot.status, 2);
    EXPECT_FALSE(shot.err.empty());
    RunResult window = Exec({"--headless", "--window", "800x480"}, prefs.path());
    EXPECT_EQ(window.status, 2);
    EXPECT_EQ(window.err, "demolab: --window sets the size of a window and cannot be used with --headless\n");

    // No display: the demo runs headless and prints its report.
    RunResult demo = Exec({"--frames", "5"}, prefs.path());
    EXPECT_EQ(demo.status, 0) << demo.err;
    // No --headless was given, so a report on standard output shows that the program chose that
    // mode by itself.
    EXPECT_EQ(demo.report()["frames"], 5);
}

}  // namespace
