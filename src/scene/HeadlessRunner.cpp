/*
 * Runs the game scene from command-line options and a timed scenario, and writes a JSON report.
 * ParseRunnerArgs fills the options, GameSession::Prepare loads the scenario and resets the global
 * state, and BuildInto builds the scene, applies the overrides and checks the steps against it.
 * Tick runs the due steps and then one frame, and RunHeadless repeats it for the planned number of
 * frames. A host with its own frame loop can use RunDueSteps and FrameTicked instead. An error
 * during the run is kept in the session, stops further steps and decides the exit status.
 */
#include "scene/HeadlessRunner.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "game/GameManager.h"
#include "platform/analytics/AnalyticsSdk.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Transform.h"
#include "platform/input/InputSystem.h"
#include "platform/core/JsonReader.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/prefs/PreferenceStore.h"
#include "scene/GameScene.h"
#include "scene/RunnerRegistry.h"

namespace demolab {
namespace {

// The two limits agree: 1,000,000 s at 60 frames a second is 60,000,000 frames, which is below
// this one.
constexpr long long kMaxFrames = 100'000'000;
constexpr double kMaxSeconds = 1'000'000.0;

// Succeeds when the whole text is digits and the number is within `max`. "12x" fails because
// parsing stops before the end, and a number too large for the type fails through `ec`. `out` can
// already be overwritten when the answer is false, as with 9000 against a maximum of 8192, so use
// it after success only.
bool ParseWhole(const std::string& s, unsigned long long max, unsigned long long& out) {
    if (s.empty() || s[0] == '-' || s[0] == '+') return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && out <= max;
}

// "WxH", e.g. "1280x720".
bool ParseWindowSize(const std::string& s, int& w, int& h) {
    // "1280x720" splits into "1280" and "720"; "800x600x2" leaves "600x2", which ParseWhole
    // refuses. The numbers go through `a` and `b`, so a bad size leaves `w` and `h` as they were.
    const size_t x = s.find_first_of("xX");
    unsigned long long a = 0, b = 0;
    if (x == std::string::npos || !ParseWhole(s.substr(0, x), kMaxWindowSide, a) ||
        !ParseWhole(s.substr(x + 1), kMaxWindowSide, b))
        return false;
    // ParseWhole has already enforced the upper bound. The casts keep the comparison unsigned on
    // both sides.
    if (a < static_cast<unsigned long long>(kMinWindowWidth) ||
        b < static_cast<unsigned long long>(kMinWindowHeight))
        return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

// from_chars also reads "inf" and "nan", hence the isfinite test. Exponents are accepted: "1e3" is
// 1000 seconds.
bool ParseSeconds(const std::string& s, double& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out) && out >= 0 &&
           out <= kMaxSeconds;
}

// Floats as the game holds them: the shortest text that reads back as the same float.
double Rounded(float f) {
    // Widening a float directly shows its binary tail: 0.45f would be reported as
    // 0.44999998807907104. Going through the shortest text "0.45" gives the double 0.45. If the
    // conversion fails, the plain widened value is used.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    if (ec != std::errc()) return f;
    double d = 0;
    std::from_chars(buf, end, d);
    return d;
}

double Micro(double d) {
    // Rounds to six decimals to drop the tail left by summing frame times: 10.0000001 becomes
    // 10000000.1, then 10000000, and is reported as 10.
    return std::round(d * 1e6) / 1e6;
}

// `index` is the step's position in the file's array and serves the messages. `data` refers into
// the parsed document, so a step must not outlive it.
struct Step {
    size_t index;
    double at;
    std::string action;
    JsonValue data;  // in GameSession::Impl::scenario
};

// A scenario is a short script: megabytes of it are a wrong file (or /dev/zero), not a script.
constexpr size_t kMaxScenarioBytes = 16u << 20;
// Steps hold flat fields and [x, y, z] vectors. Deeper nesting is no scenario, and copying or
// printing it would recurse once per level.
constexpr int kMaxScenarioDepth = 16;
// Texts from the file quoted in a message are cut to this many characters.
constexpr size_t kMaxQuotedChars = 60;

// A text of the file as JSON, escaped and cut short.
std::string Quoted(const std::string& s) {
    // The output is pure ASCII, so the cut below cannot split a multi-byte character, and invalid
    // UTF-8 is replaced instead of throwing.
    std::string q = nlohmann::json(s).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    // Keeps 56 characters and adds three dots and a closing quote, which makes exactly 60.
    if (q.size() > kMaxQuotedChars) q = q.substr(0, kMaxQuotedChars - 4) + "...\"";
    return q;
}

Result<std::string> ReadScenarioFile(const std::string& path) {
    std::error_code ec;
    // Asked first because opening a folder as a stream can succeed and then fail on reading, with
    // a less helpful message. With `ec` the query does not throw, so other path errors are left to
    // the open below.
    if (std::filesystem::is_directory(path, ec))
        return Fail("the scenario " + path + " is a folder; give a scenario file");
    // Cleared so that the message cannot carry the error of an earlier, unrelated call; ENOENT
    // fills in if the open sets none.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Fail("cannot read the scenario file " + path + ": " + std::strerror(errno ? errno : ENOENT));
    std::string text;
    char buf[64 * 1024];
    // Read in pieces rather than by the file's size: pipes and devices have none.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        // The last read normally comes up short and sets the stream's fail state, yet its bytes
        // count. A file of 70,000 bytes arrives as 65,536 and then 4,464, and the next read, with
        // a count of 0, ends the loop.
        text.append(buf, static_cast<size_t>(in.gcount()));
        // Tested after each piece, so an endless device is given up soon after 16 MB instead of
        // filling the memory.
        if (text.size() > kMaxScenarioBytes)
            return Fail("scenario " + path + " is larger than " + std::to_string(kMaxScenarioBytes >> 20) +
                        " MB: not a scenario file");
    }
    // Tells a real read error from the normal end of the file, which sets other state bits.
    if (in.bad())
        return Fail("cannot read the scenario file " + path + ": " + std::strerror(errno ? errno : EIO));
    return text;
}

// "scenario <file>:<line>:<column>: step <n>: <what>", the step's own place in its file.
std::string StepFault(const Step& step, const std::string& what) {
    return "scenario " + step.data.Place() + ": step " + std::to_string(step.index) + ": " + what;
}

// `actionChecks`: also the action's own check, which may need the built scene (pack and level
// ranges come from the catalogue).
Status CheckStep(const nlohmann::json& s, double lastAt, bool actionChecks) {
    // Runs twice for a good step: from LoadScenario without the action's check, and from BuildInto
    // with it. The order matters, since each test allows what follows: the fields may be looked up
    // only in an object, and "do" may be read as text only once it is known to be a string.
    if (!s.is_object()) return Fail("a step must be an object like {\"at\": 1.5, \"do\": \"speed\", ...}");
    if (Status e = CheckNumber(s, "at", 0.0, kMaxSeconds); !e) return e;
    if (Status e = CheckString(s, "do"); !e) return e;
    const std::string action = s["do"].get<std::string>();
    const ScenarioAction* a = FindScenarioAction(action);
    if (!a) {
        std::string known;
        for (const std::string& n : ScenarioActionNames()) known += (known.empty() ? "" : ", ") + n;
        return Fail("unknown action " + Quoted(action) + " (known: " + known + ")");
    }
    // Tested before the action's own check, which can therefore count on its required fields being
    // there.
    for (const std::string& f : a->required)
        if (!s.contains(f)) return Fail("\"" + action + "\" needs the field \"" + f + "\"");
    if (actionChecks && a->check) {
        Status e;
        // Reading a field as the wrong type makes the JSON library throw; caught here, it becomes
        // a message about the step instead of ending the program.
        try {
            e = a->check(s);
        } catch (const std::exception& ex) {
            e = Fail(std::string("a field has the wrong type (") + ex.what() + ")");
        }
        if (!e) return e;
    }
    const double at = s["at"].get<double>();
    // Equal times are allowed, and such steps run in file order. After a step at 2, one at 2
    // passes and one at 1.5 is refused. RunDueSteps needs this order because it looks only at the
    // next step.
    if (at < lastAt)
        return Fail("steps must be in time order, but \"at\" " + s["at"].dump() + " comes after " +
                    nlohmann::json(lastAt).dump());
    return Status();
}

// The file and the form of its steps are checked before the scene is built; the actions' own
// checks follow in BuildInto. A bad step names itself and nothing runs.
Status LoadScenario(const std::string& path, std::optional<JsonDocument>& doc, std::vector<Step>& steps) {
    Result<std::string> text = ReadScenarioFile(path);
    if (!text) return text.status();
    // Text of nothing but white space gets its own message with an example, rather than a parser
    // error.
    if (text.value().find_first_not_of(" \t\r\n") == std::string::npos)
        return Fail("scenario " + path +
                    " is empty; write a JSON array of steps like [{\"at\": 1, \"do\": \"quit\"}]");
    Result<JsonDocument> parsed =
        JsonDocument::Parse(std::move(text).value(), path, {.maxDepth = kMaxScenarioDepth});
    if (!parsed) return Fail("scenario " + parsed.message());
    // Moved to its final place before root() is taken, because the steps keep values that refer
    // into this document.
    doc.emplace(std::move(parsed).value());
    const JsonValue root = doc->root();
    if (!root.isArray()) return Fail("scenario " + root.Place() + ": must be a JSON array of steps");
    double lastAt = 0;
    steps.reserve(root.size());
    for (size_t i = 0; i < root.size(); ++i) {
        // Made before the check so that StepFault can name the step's place in the file even when
        // the step is refused.
        Step step{i, 0.0, {}, root[i]};
        const nlohmann::json& s = step.data.json();
        if (Status e = CheckStep(s, lastAt, false); !e) return Fail(StepFault(step, e.message()));
        step.at = lastAt = s["at"].get<double>();
        step.action = s["do"].get<std::string>();
        steps.push_back(std::move(step));
    }
    return Status();
}

}  // namespace

// ---------------------------------------------------------------- options

std::string RunnerUsage() {
    // The exit codes at the end are inserted from their constants, so that part of the text
    // follows a change of the values.
    return "Usage: demolab [--headless] [options]\n"
           "\n"
           "Opens the game in a window; with --headless (or without a display) runs the game scene on a\n"
           "fixed clock of 1/60 s of real time per frame and prints a JSON report.\n"
           "\n"
           "  --headless            run without a window\n"
           "  --prefs FILE          preference store to use (else $DEMOLAB_PREFS, else\n"
           "                        $XDG_DATA_HOME/demolab/prefs.sqlite or ~/.local/share/demolab/)\n"
           "  --seed N              seed of the random numbers (default 1)\n"
           "  --frames N            run N frames\n"
           "  --seconds S           run S seconds of real time (S x 60 frames)\n"
           "                        without either: a 10 s demo, longer if the scenario needs it\n"
           "  --report FILE|-       where the JSON report goes (default -, standard output)\n"
           "  --scenario FILE       JSON array of timed steps {\"at\": seconds, \"do\": action, ...},\n"
           "                        in time order; \"at\" is real time on the run's clock.\n"
           "                        Errors name the step by its index in the array, from 0.\n"
           "  --set Name.field=V    override an authored value of a scene object (repeatable)\n"
           "  --screenshot FILE     save a PNG of the last frame and exit (windowed build)\n"
           "  --window WxH          window size, e.g. 800x480 (640x400 to 8192x8192)\n"
           "\n"
           "With a display, --scenario runs in the window on the same clock as --headless\n"
           "(1/60 s per frame) and ends as a headless run does; --report works there too.\n"
           "  --help, --version\n"
           "\n"
           "Exit status: " +
           std::to_string(kExitOk) + " done, " + std::to_string(kExitReportNotWritten) +
           " the report could not be written, " + std::to_string(kExitBadInput) +
           " bad option, value or scenario.\n";
}

namespace {
// Returns an empty string on success and the message otherwise. Options are written to `o` as they
// are read, so after a failure it is partly filled.
std::string ParseArgs(const std::vector<std::string>& args, RunnerOptions& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::string value;
        bool inlineValue = false;
        if (flag.rfind("--", 0) == 0) {
            // Splits at the first "=", so "--set=GameManager.scatter=2" keeps
            // "GameManager.scatter=2" as its value. Without an inline value, needValue takes the
            // next argument.
            if (size_t eq = flag.find('='); eq != std::string::npos) {
                value = flag.substr(eq + 1);
                flag = flag.substr(0, eq);
                inlineValue = true;
            }
        }
        auto needValue = [&](std::string& v) -> std::string {
            if (inlineValue) {
                v = value;
                return "";
            }
            if (i + 1 >= args.size()) return flag + " needs a value";
            // Advancing `i` keeps the loop from reading the value as an option. The value is taken
            // whatever it looks like, which is what makes "--report -" work.
            v = args[++i];
            return "";
        };
        auto noValue = [&]() -> std::string { return inlineValue ? flag + " takes no value" : ""; };
        std::string v, e;
        if (flag == "--headless") {
            if (!(e = noValue()).empty()) return e;
            o.headless = true;
        } else if (flag == "--help" || flag == "-h") {
            if (!(e = noValue()).empty()) return e;
            o.help = true;
        } else if (flag == "--version") {
            if (!(e = noValue()).empty()) return e;
            o.version = true;
        } else if (flag == "--prefs") {
            if (!(e = needValue(v)).empty()) return e;
            if (v.empty()) return "--prefs needs a file name";
            o.prefsPath = v;
        } else if (flag == "--seed") {
            if (!(e = needValue(v)).empty()) return e;
            unsigned long long n = 0;
            if (!ParseWhole(v, UINT64_MAX, n))
                return "--seed: \"" + v + "\" is not a whole number of 0 or more";
            o.seed = n;
            o.seedGiven = true;
        } else if (flag == "--frames") {
            if (!(e = needValue(v)).empty()) return e;
            unsigned long long n = 0;
            if (!ParseWhole(v, kMaxFrames, n))
                return "--frames: \"" + v + "\" is not a whole number from 0 to " +
                       std::to_string(kMaxFrames);
            o.frames = static_cast<long long>(n);
        } else if (flag == "--seconds") {
            if (!(e = needValue(v)).empty()) return e;
            double s = 0;
            if (!ParseSeconds(v, s)) return "--seconds: \"" + v + "\" is not a number from 0 to 1000000";
            o.seconds = s;
        } else if (flag == "--report") {
            if (!(e = needValue(v)).empty()) return e;
            if (v.empty()) return "--report needs a file name or -";
            o.reportPath = v;
            o.reportGiven = true;
        } else if (flag == "--scenario") {
            if (!(e = needValue(v)).empty()) return e;
            if (v.empty()) return "--scenario needs a file name";
            o.scenarioPath = v;
        } else if (flag == "--screenshot") {
            if (!(e = needValue(v)).empty()) return e;
            if (v.empty()) return "--screenshot needs a file name";
            o.screenshotPath = v;
        } else if (flag == "--window") {
            if (!(e = needValue(v)).empty()) return e;
            if (!ParseWindowSize(v, o.windowWidth, o.windowHeight))
                return "--window: \"" + v + "\" is not a size WxH from " + std::to_string(kMinWindowWidth) +
                       "x" + std::to_string(kMinWindowHeight) + " to " + std::to_string(kMaxWindowSide) +
                       "x" + std::to_string(kMaxWindowSide);
        } else if (flag == "--set") {
            if (!(e = needValue(v)).empty()) return e;
            // The name ends at the first "=" and the dot is looked for in the name alone, so
            // "GameManager.scatter=0.5" is not confused by the dot in its value. Whether the
            // setting exists is tested in Prepare, and the value when it is applied.
            const size_t eq = v.find('=');
            const std::string name = eq == std::string::npos ? v : v.substr(0, eq);
            const size_t dot = name.find('.');
            if (eq == std::string::npos || dot == std::string::npos || dot == 0 || dot + 1 == name.size())
                return "--set: \"" + v + "\" is not of the form Component.field=value";
            // Kept in the order given and applied in that order, so of two overrides of one field
            // the later one stands.
            o.settings.emplace_back(name, v.substr(eq + 1));
        } else if (flag.rfind("-", 0) == 0) {
            return "unknown option \"" + flag + "\"";
        } else {
            return "unexpected argument \"" + flag + "\"";
        }
    }
    // A negative number means the option was not given, and plannedFrames relies on the same rule.
    // Zero is a real request: "--frames 0" runs no frame.
    if (o.frames >= 0 && o.seconds >= 0) return "--frames and --seconds cannot be used together";
    return "";
}
}  // namespace

Status ParseRunnerArgs(const std::vector<std::string>& args, RunnerOptions& out) {
    if (std::string e = ParseArgs(args, out); !e.empty()) return Fail(std::move(e));
    return Status();
}

// ---------------------------------------------------------------- session

struct GameSession::Impl {
    RunnerOptions options;
    // Filled by Create alone. `scene` points here or at the scene a caller passed to BuildInto,
    // which the session does not own.
    std::unique_ptr<Scene> ownScene;
    Scene* scene = nullptr;
    std::optional<JsonDocument> scenario;  // the file the steps were read from, kept for their places
    std::vector<Step> steps;
    // The first step not yet started; the report gives it as "done".
    size_t nextStep = 0;
    long long frames = 0;
    bool quit = false;
    std::string error;
    bool drawsFrames = false;
    size_t runningStep = 0;  // index of the step being run, for messages of deferred work
    struct Shot {
        size_t step;
        std::string path;
    };
    std::vector<Shot> pendingShots;
};

namespace {

// The session whose steps run: the runner's own actions reach it here.
GameSession::Impl* g_active = nullptr;

Status CheckScreenshot(const nlohmann::json& step) {
    if (Status s = CheckString(step, "file"); !s) return s;
    if (step["file"].get<std::string>().empty()) return Fail("\"file\" needs a file name");
    return Status();
}

Status RunScreenshot(const nlohmann::json& step) {
    const std::string file = step["file"].get<std::string>();
    if (!g_active) return Fail("there is no run");
    if (!g_active->drawsFrames) {
        // Headless runs draw nothing; the rest of the scenario still runs.
        Log::Info("Screenshot step " + std::to_string(g_active->runningStep) +
                  ": a headless run draws no frame; " + file + " is not written");
        return Status();
    }
    // Steps run before their frame, so there is no picture to save yet. The request waits, with
    // its step index, until WriteScreenshots is called.
    g_active->pendingShots.push_back({g_active->runningStep, file});
    return Status();
}

void RegisterRunnerActions() {
    // The view is placed with the player's "aim".
    RegisterScenarioAction("screenshot", {"file"}, RunScreenshot, CheckScreenshot);
}

}  // namespace

GameSession::GameSession() : impl_(std::make_unique<Impl>()) {}

GameSession::~GameSession() {
    // A newer session may have taken the pointer over; it is cleared only if it still names this
    // one.
    if (g_active == impl_.get()) g_active = nullptr;
    // Joins a running dependency check before the scene it reports to goes away.
    AnalyticsSdk::WaitForPendingChecks();
    // Reset explicitly: as an early member it would otherwise be destroyed after the steps, the
    // scenario and the error text.
    impl_->ownScene.reset();
}

Result<std::unique_ptr<GameSession>> GameSession::Prepare(const RunnerOptions& options) {
    // The registrations come first, because LoadScenario and the --set test below look names up in
    // them. Both of those come before the preference store is opened, so a mistyped option does
    // not touch it.
    RegisterGameSceneRunnerHooks();
    RegisterRunnerActions();
    std::unique_ptr<GameSession> s(new GameSession());
    Impl& m = *s->impl_;
    m.options = options;
    // If a later test fails, `s` is destroyed on return and its destructor clears this pointer
    // again.
    g_active = &m;

    if (!options.scenarioPath.empty())
        if (Status loaded = LoadScenario(options.scenarioPath, m.scenario, m.steps); !loaded) return loaded;
    for (const auto& [name, value] : options.settings) {
        if (!FindSetting(name)) {
            std::string known;
            for (const std::string& n : SettingNames()) known += (known.empty() ? "" : ", ") + n;
            return Fail("--set: unknown setting \"" + name + "\" (known: " + known + ")");
        }
    }

    // Failing to open a store is an error only if the user named it with --prefs; for a path found
    // by default the run goes on.
    const std::string prefs = PreferenceStore::ResolvePath(options.prefsPath);
    if (prefs.empty()) {
        PreferenceStore::OpenInMemory();
        Log::Warning("No data folder found: settings and progress are kept in memory for this run only");
    } else if (!PreferenceStore::Open(prefs) && !options.prefsPath.empty()) {
        return Fail("--prefs: cannot use " + options.prefsPath + " as the preference store");
    }

    // This state is shared by the whole process and would carry over from an earlier session: an
    // old clock would make steps due at once, and an old quit request would end the run at its
    // first tick. Seeding comes before the scene is built, so random numbers drawn while building
    // depend on the seed too.
    Time::Reset();
    Log::ResetCounts();
    Application::ResetQuit();
    Random::InitState(options.seed);
    return s;
}

Status GameSession::BuildInto(Scene& scene) {
    Impl& m = *impl_;
    // Keeps the address only, so a scene passed in by a caller must live as long as the session
    // uses it.
    m.scene = &scene;
    std::string settingError;
    // The hook cannot return a Status, so the first failure is kept in settingError and returned
    // once the build is over. The remaining overrides are still applied, but their errors are
    // dropped.
    BuildGameScene([&](GameSceneObjects&) {
        for (const auto& [name, value] : m.options.settings) {
            if (const SettingFn* set = FindSetting(name)) {
                const Status e = (*set)(value);
                if (!e && settingError.empty())
                    settingError = "--set " + name + "=" + value + ": " + e.message();
            }
        }
    });
    if (!settingError.empty()) return Fail(settingError);
    if (!m.options.settings.empty()) {
        // The player's stored settings load in a Start and would undo an override such as
        // DebriManager.freezeBodies=false without a word: the scene starts now, before any step,
        // and the overrides go in again on top of what it loaded.
        scene.RunPendingStarts();
        for (const auto& [name, value] : m.options.settings)
            if (const SettingFn* set = FindSetting(name))
                if (const Status e = (*set)(value); !e)
                    return Fail("--set " + name + "=" + value + ": " + e.message());
    }
    // The actions' own checks, now that the scene exists: the packs and levels of the catalogue
    // are known only now. Still before the first frame.
    double lastAt = 0;
    for (const Step& step : m.steps) {
        if (Status e = CheckStep(step.data.json(), lastAt, true); !e)
            return Fail(StepFault(step, e.message()));
        lastAt = step.at;
    }
    return Status();
}

Result<std::unique_ptr<GameSession>> GameSession::Create(const RunnerOptions& options) {
    Result<std::unique_ptr<GameSession>> prepared = Prepare(options);
    if (!prepared) return prepared;
    std::unique_ptr<GameSession> s = std::move(prepared).value();
    // Made after Prepare, so the scene starts on the reset clock and random numbers.
    s->impl_->ownScene = std::make_unique<Scene>();
    if (Status built = s->BuildInto(*s->impl_->ownScene); !built) return built;
    return s;
}

bool GameSession::RunDueSteps() {
    // The 1e-9 in the loop absorbs rounding in the summed clock: a step at 0.5 is due when the
    // clock reads 0.4999999999, instead of one frame late. Several steps can run in one call, and
    // a quit step does not hold back others due in the same frame.
    Impl& m = *impl_;
    if (m.quit || !m.error.empty()) return false;
    // A step is due at the start of the first frame that begins at or after its time.
    while (m.nextStep < m.steps.size() && m.steps[m.nextStep].at <= Time::unscaledTime + 1e-9) {
        // Advanced before the step runs, so a failing step is not tried again and is included in
        // the report's "done".
        const Step& step = m.steps[m.nextStep++];
        const ScenarioAction* a = FindScenarioAction(step.action);
        // Set before the action runs, because RunScreenshot stores it with its request.
        m.runningStep = step.index;
        Status e;
        try {
            e = a ? a->run(step.data.json()) : Fail("the action is no longer known");
        } catch (const std::exception& ex) {
            e = Fail(ex.what());
        }
        if (!e) {
            // Once this text is set, further calls return false at the top, so a failed step is
            // the last one to run.
            m.error = "scenario " + m.options.scenarioPath + ", step " + std::to_string(step.index) + " (\"" +
                      step.action + "\"): " + e.message();
            return false;
        }
    }
    return true;
}

// For a host that ticks the scene itself: does the counting and the quit test that Tick does for
// headless runs, but leaves telling the scene about the quit to the host.
void GameSession::FrameTicked() {
    Impl& m = *impl_;
    ++m.frames;
    if (Application::quitRequested()) m.quit = true;
}

void GameSession::SetDrawsFrames(bool draws) {
    // Has to be set before the first screenshot step runs; otherwise that step logs a line and
    // asks for no picture.
    impl_->drawsFrames = draws;
}

void GameSession::WriteScreenshots(const std::function<bool(const std::string& path)>& capture) {
    Impl& m = *impl_;
    // The requests are taken out first, so the loop works on a list of its own. The explicit clear
    // is needed because a moved-from vector has no guaranteed content.
    std::vector<Impl::Shot> shots = std::move(m.pendingShots);
    m.pendingShots.clear();
    for (const Impl::Shot& shot : shots) {
        if (capture(shot.path)) continue;
        // Keeps the first error, be it from a step or from a picture; the remaining pictures are
        // still attempted.
        if (m.error.empty())
            m.error = "scenario " + m.options.scenarioPath + ", step " + std::to_string(shot.step) +
                      " (\"screenshot\"): cannot write " + shot.path;
    }
}

bool GameSession::Tick(float realDelta) {
    Impl& m = *impl_;
    if (!RunDueSteps()) return false;
    // A quit asked for by a step skips the frame, which is then not counted. A quit asked for
    // during the frame ends the run after that frame has been counted.
    if (!Application::quitRequested()) {
        InputSystem::Update();  // injected input (tests) applies before the frame, as in the window
        m.scene->Tick(realDelta);
        ++m.frames;
    }
    if (Application::quitRequested()) {
        m.quit = true;
        // Reached once per run: m.quit is now set, so the next call already stops in RunDueSteps.
        m.scene->NotifyApplicationQuit();
        return false;
    }
    return true;
}

long long GameSession::plannedFrames() const {
    const Impl& m = *impl_;
    if (m.options.frames >= 0) return m.options.frames;
    // Rounded to the nearest frame because 1/60 is not exact in binary: 2.5 s gives 150 even when
    // the division lands just below it.
    if (m.options.seconds >= 0)
        return std::llround(m.options.seconds / static_cast<double>(kHeadlessFrameSeconds));
    double length = kDemoSeconds;
    // One second is added so that the frames after the last step are part of the run: a last step
    // at 12 s makes it 13 s, or 780 frames, while a last step at 3 s leaves the demo length in
    // place.
    if (!m.steps.empty()) length = std::max(length, m.steps.back().at + 1.0);
    // Rounds up so that the full length is covered; taking off 1e-6 first keeps 600.0000001 from
    // becoming 601.
    return static_cast<long long>(std::ceil(length / static_cast<double>(kHeadlessFrameSeconds) - 1e-6));
}

long long GameSession::framesRun() const {
    return impl_->frames;
}
bool GameSession::quitRequested() const {
    return impl_->quit;
}
const std::string& GameSession::error() const {
    return impl_->error;
}
Scene& GameSession::scene() {
    // The pointer is null until BuildInto has run, so this must not be called on a session that is
    // merely prepared.
    return *impl_->scene;
}

std::string GameSession::ReportText() const {
    const Impl& m = *impl_;
    nlohmann::json r;
    r["frames"] = m.frames;
    r["real_seconds"] = Micro(Time::unscaledTime);
    r["game_seconds"] = Micro(Time::time);
    r["time_scale"] = Rounded(Time::timeScale);
    r["speed_level"] = GameManager::instance ? nlohmann::json(GameManager::instance->curSpeedState) : nullptr;
    r["fixed_delta_time"] = Rounded(Time::fixedDeltaTime);
    r["fixed_steps"] = m.scene ? m.scene->fixedStepCount() : 0;
    r["seed"] = m.options.seed;
    // An error takes precedence: a run that failed reports "error" even if a quit was requested as
    // well.
    r["ended_by"] = (m.quit || Application::quitRequested()) && m.error.empty()
                        ? "quit"
                        : (m.error.empty() ? "frames" : "error");
    if (!m.options.scenarioPath.empty())
        r["scenario"] = {{"file", m.options.scenarioPath}, {"steps", m.steps.size()}, {"done", m.nextStep}};
    for (const ReportSection& section : ReportSections()) {
        // `r` holds the run's own keys and the sections added so far, so the first user of a key
        // keeps it.
        if (r.contains(section.key)) {
            Log::Warning("Report section \"" + section.key + "\" clashes with a key of the report; skipped");
            continue;
        }
        // A section that throws loses its own value and no more: it becomes null, and the logged
        // error shows up in the count below.
        try {
            r[section.key] = section.fn ? section.fn() : nlohmann::json(nullptr);
        } catch (const std::exception& e) {
            Log::Error("Report section \"" + section.key + "\" failed: " + e.what());
            r[section.key] = nullptr;
        }
    }
    // Last, so lines written while the sections were gathered count too.
    r["log"] = {{"errors", Log::ErrorCount()}, {"warnings", Log::WarningCount()}};
    // Texts in the report may hold invalid UTF-8; replacing it keeps dump from throwing after a
    // complete run.
    return r.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// ---------------------------------------------------------------- headless run

int WriteReport(const GameSession& session, const RunnerOptions& options, std::ostream& out,
                std::ostream& err) {
    const std::string report = session.ReportText();
    if (options.reportPath == "-") {
        out << report;
        out.flush();
        return kExitOk;
    }
    std::ofstream file(options.reportPath, std::ios::binary | std::ios::trunc);
    if (file) file << report;
    // Buffered bytes may reach the disk only on closing, so the test comes after it. The same test
    // catches a file that could not be opened, since the stream is in a failed state from then on.
    file.close();
    if (!file) {
        err << "demolab: cannot write the report to " << options.reportPath << ": " << std::strerror(errno)
            << "\n";
        return kExitReportNotWritten;
    }
    return kExitOk;
}

int RunHeadless(const RunnerOptions& options, std::ostream& out, std::ostream& err) {
    // Set before Create so that code run while building the scene already sees it.
    Application::isHeadless = true;
    Result<std::unique_ptr<GameSession>> created = GameSession::Create(options);
    if (!created) {
        err << "demolab: " << created.message() << "\n";
        return kExitBadInput;
    }
    std::unique_ptr<GameSession> session = std::move(created).value();
    const long long frames = session->plannedFrames();
    // The count is an upper limit: Tick returns false on a quit or an error and ends the run
    // early. With 0 frames the scene is built and reported without running.
    for (long long i = 0; i < frames; ++i)
        if (!session->Tick(kHeadlessFrameSeconds)) break;
    // A failed step ends the program with a message and the bad-input status, and no report is
    // written.
    if (!session->error().empty()) {
        err << "demolab: " << session->error() << "\n";
        return kExitBadInput;
    }
    return WriteReport(*session, options, out, err);
}

}  // namespace demolab
