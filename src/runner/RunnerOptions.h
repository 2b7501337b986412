#pragma once
// The runner's command line: what a run is asked to do, the exit statuses it answers with, and the
// bounds of its options.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Result.h"

namespace demolab {

struct RunnerOptions {
    bool headless = false;
    bool help = false;
    bool version = false;
    std::string prefsPath;  // "": $DEMOLAB_PREFS, then the user's data folder
    bool seedGiven = false;
    uint64_t seed = 1;
    long long frames = -1;         // -1: not given
    double seconds = -1;           // -1: not given
    std::string reportPath = "-";  // "-": standard output
    bool reportGiven = false;      // --report was given (a windowed run reports only then)
    std::string scenarioPath;
    std::vector<std::pair<std::string, std::string>> settings;  // --set Name.field=value, in order
    std::string screenshotPath;
    int windowWidth = 0;  // --window WxH; 0: not given
    int windowHeight = 0;
    bool realtime = false;      // --realtime: a headless run's frames keep pace with the wall clock
    std::string serverAddress;  // --server HOST:PORT: the room server for online play; "": the default
};

// Parses the arguments after the program name; the failure says what is wrong.
Status ParseRunnerArgs(const std::vector<std::string>& args, RunnerOptions& out);
std::string RunnerUsage();

// The process exit status of a run. Tests and scripts rely on these values.
inline constexpr int kExitOk = 0;
// The report could not be written (a windowed run also gives 1 when it could open no window or
// could not write its screenshot).
inline constexpr int kExitReportNotWritten = 1;
// A bad option or value, a scenario that cannot be read or is malformed, or a step that failed.
inline constexpr int kExitBadInput = 2;

inline constexpr float kHeadlessFrameSeconds = 1.f / 60.f;
// --frames: more than a year of frames at 60 a second.
inline constexpr long long kMaxFrames = 100'000'000;
// --window WxH: the window's own minimum, and a size no display or frame buffer goes beyond.
inline constexpr int kMinWindowWidth = 640;
inline constexpr int kMinWindowHeight = 400;
inline constexpr int kMaxWindowSide = 8192;
// Seconds a run lasts without --frames or --seconds (longer when a scenario's last step is later).
inline constexpr double kDemoSeconds = 10.0;

}  // namespace demolab
