/*
 * Turns the argument list into a RunnerOptions and builds the usage text. Each argument is split
 * into a flag and an optional value, the flag is looked up in a constant table, and the entry's
 * function checks the value and stores it. Those functions answer with an empty string on success
 * or with a message, and the first message ends the parse as a failed Status. Number and size
 * parsers sit below them and report only true or false, so the wording of an error stays with the
 * option.
 */
#include "runner/RunnerOptions.h"

#include <charconv>
#include <cmath>

#include "common/ScenarioStep.h"
#include "platform/net/RoomClient.h"

namespace demolab {

namespace {

// Accepts plain decimal digits only, up to and including `max`. The whole text must be consumed,
// so "12x" fails because parsing stops at the x, and a number too big for the type fails through
// `ec`. A value above `max` has already been written to `out` when this returns false, so callers
// parse into a local and copy it on success.
bool ParseWhole(const std::string& s, unsigned long long max, unsigned long long& out) {
    if (s.empty() || s[0] == '-' || s[0] == '+') return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && out <= max;
}

// "WxH", e.g. "1280x720".
bool ParseWindowSize(const std::string& s, int& w, int& h) {
    // The first x splits the text: "800x480" gives x = 3, then "800" and "480". In "800x480x2" the
    // second part is "480x2", which ParseWhole refuses, as it does an empty side in "x480".
    const size_t x = s.find_first_of("xX");
    unsigned long long a = 0, b = 0;
    if (x == std::string::npos || !ParseWhole(s.substr(0, x), kMaxWindowSide, a) ||
        !ParseWhole(s.substr(x + 1), kMaxWindowSide, b))
        return false;
    // The upper bound was applied to each side by ParseWhole; the lower bounds differ for width
    // and height, so they are checked here. Exactly 640x400 passes.
    if (a < static_cast<unsigned long long>(kMinWindowWidth) ||
        b < static_cast<unsigned long long>(kMinWindowHeight))
        return false;
    // Written only after every check, so a refused size leaves the caller's fields as they were.
    // Both numbers are at most kMaxWindowSide and fit an int.
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

bool ParseSeconds(const std::string& s, double& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars also reads "inf" and "nan" as numbers, hence the isfinite test. Fractions and
    // exponents are accepted, so "1e1" is 10 seconds.
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out) && out >= 0 &&
           out <= scenario_limits::kMaxSeconds;
}

// What an option does with its value: "" when done, else what is wrong.
using ApplyFn = std::string (*)(const std::string& value, RunnerOptions& o);

// One row of the option table. `takesValue` tells the parser whether to consume a value; when it
// is false, `apply` is handed an empty string.
struct Option {
    const char* flag;
    bool takesValue;
    ApplyFn apply;
};

std::string Seed(const std::string& v, RunnerOptions& o) {
    unsigned long long n = 0;
    if (!ParseWhole(v, UINT64_MAX, n)) return "--seed: \"" + v + "\" is not a whole number of 0 or more";
    o.seed = n;
    // Lets later code tell an explicit "--seed 1" from the default seed, which is also 1.
    o.seedGiven = true;
    return "";
}

std::string Frames(const std::string& v, RunnerOptions& o) {
    unsigned long long n = 0;
    if (!ParseWhole(v, kMaxFrames, n))
        return "--frames: \"" + v + "\" is not a whole number from 0 to " + std::to_string(kMaxFrames);
    o.frames = static_cast<long long>(n);
    return "";
}

std::string Seconds(const std::string& v, RunnerOptions& o) {
    double seconds = 0;
    if (!ParseSeconds(v, seconds))
        return "--seconds: \"" + v + "\" is not a number from 0 to " +
               LimitText(scenario_limits::kMaxSeconds);
    o.seconds = seconds;
    return "";
}

std::string Window(const std::string& v, RunnerOptions& o) {
    if (!ParseWindowSize(v, o.windowWidth, o.windowHeight))
        return "--window: \"" + v + "\" is not a size WxH from " + std::to_string(kMinWindowWidth) + "x" +
               std::to_string(kMinWindowHeight) + " to " + std::to_string(kMaxWindowSide) + "x" +
               std::to_string(kMaxWindowSide);
    return "";
}

std::string Set(const std::string& v, RunnerOptions& o) {
    // The first '=' ends the name, so the value may hold more of them or be empty: "Lamp.text=a=b"
    // stores the name "Lamp.text" and the value "a=b". The dot is sought in the name alone, with
    // text required on both sides of it; "Lamp.=3" is refused.
    const size_t eq = v.find('=');
    const std::string name = eq == std::string::npos ? v : v.substr(0, eq);
    const size_t dot = name.find('.');
    if (eq == std::string::npos || dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        return "--set: \"" + v + "\" is not of the form Component.field=value";
    // Appended rather than replaced, so repeated options are all kept in command-line order, even
    // for the same name.
    o.settings.emplace_back(name, v.substr(eq + 1));
    return "";
}

std::string Server(const std::string& v, RunnerOptions& o) {
    // The parsed address serves only as a check; the text itself is stored.
    if (Result<net::ServerAddress> a = net::ParseServerAddress(v); !a)
        return "--server: \"" + v + "\" is not HOST:PORT (" + a.message() + ")";
    o.serverAddress = v;
    return "";
}

// An option without a value turns its switch on.
template <bool RunnerOptions::*Field>
std::string Switch(const std::string&, RunnerOptions& o) {
    // The field is a template argument, so each switch becomes a plain function that fits ApplyFn
    // without carrying any state.
    o.*Field = true;
    return "";
}

// A file name that must not be empty.
template <std::string RunnerOptions::*Field>
std::string File(const char* flag, const char* need, const std::string& v, RunnerOptions& o) {
    if (v.empty()) return std::string(flag) + " needs " + need;
    o.*Field = v;
    return "";
}

// The table rows are matched by exact flag, so their order does not matter. A new option needs a
// row here and its own text in RunnerUsage. The lambdas supply the extra arguments of File and
// capture nothing, which lets them convert to ApplyFn.
const Option kOptions[] = {
    {"--headless", false, Switch<&RunnerOptions::headless>},
    {"--help", false, Switch<&RunnerOptions::help>},
    {"-h", false, Switch<&RunnerOptions::help>},
    {"--version", false, Switch<&RunnerOptions::version>},
    {"--prefs", true,
     [](const std::string& v, RunnerOptions& o) {
         return File<&RunnerOptions::prefsPath>("--prefs", "a file name", v, o);
     }},
    {"--seed", true, Seed},
    {"--frames", true, Frames},
    {"--seconds", true, Seconds},
    {"--report", true,
     [](const std::string& v, RunnerOptions& o) {
         // The default path is already "-", so only this switch separates an explicit "--report -"
         // from no option at all.
         o.reportGiven = !v.empty();
         return File<&RunnerOptions::reportPath>("--report", "a file name or -", v, o);
     }},
    {"--scenario", true,
     [](const std::string& v, RunnerOptions& o) {
         return File<&RunnerOptions::scenarioPath>("--scenario", "a file name", v, o);
     }},
    {"--screenshot", true,
     [](const std::string& v, RunnerOptions& o) {
         return File<&RunnerOptions::screenshotPath>("--screenshot", "a file name", v, o);
     }},
    {"--window", true, Window},
    {"--set", true, Set},
    {"--realtime", false, Switch<&RunnerOptions::realtime>},
    {"--server", true, Server},
};

const Option* FindOption(const std::string& flag) {
    for (const Option& opt : kOptions)
        if (flag == opt.flag) return &opt;
    return nullptr;
}

}  // namespace

// The exit statuses are taken from their constants, but the window bounds, the default seed, the
// demo length and the frame rate are typed into the text and must be changed together with the
// constants.
std::string RunnerUsage() {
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
           "  --realtime            headless frames keep pace with the wall clock (1/60 s each),\n"
           "                        so games in several processes meet in an online room\n"
           "  --server HOST:PORT    the room server for online play (else $DEMOLAB_SERVER, else\n"
           "                        the loopback server on port 47810, started by the first game)\n"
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

// Options are written to `o` as they are read, so after a failure it holds those that came before
// the bad one. A repeated single-valued option keeps its last value.
Status ParseRunnerArgs(const std::vector<std::string>& args, RunnerOptions& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::string value;
        bool inlineValue = false;
        // Only flags with two dashes may carry "=value". The split is at the first '=', so
        // "--set=Lamp.size=2" yields the value "Lamp.size=2".
        if (flag.rfind("--", 0) == 0)
            if (const size_t eq = flag.find('='); eq != std::string::npos) {
                value = flag.substr(eq + 1);
                flag = flag.substr(0, eq);
                // Remembered apart from the value, because "--report=" has an empty value and must
                // not take the next argument in its place.
                inlineValue = true;
            }
        const Option* opt = FindOption(flag);
        if (!opt)
            return Fail(flag.rfind("-", 0) == 0 ? "unknown option \"" + flag + "\""
                                                : "unexpected argument \"" + flag + "\"");
        if (!opt->takesValue && inlineValue) return Fail(flag + " takes no value");
        if (opt->takesValue && !inlineValue) {
            if (i + 1 >= args.size()) return Fail(flag + " needs a value");
            // The next argument is taken whatever it looks like, which is what lets "--report -"
            // work; advancing `i` keeps it from being read as a flag.
            value = args[++i];
        }
        if (std::string e = opt->apply(value, o); !e.empty()) return Fail(std::move(e));
    }
    // Checked after the loop so that the order of the two does not matter. Negative means not
    // given, so "--frames 0" still counts as given.
    if (o.frames >= 0 && o.seconds >= 0) return Fail("--frames and --seconds cannot be used together");
    return Status();
}

}  // namespace demolab
