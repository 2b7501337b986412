#pragma once
// The run's JSON report: the runner's own keys (clock, seed, how the run ended, the scenario) and
// the sections the subsystems registered (common/RunnerHooks.h), written to a file or a stream.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace demolab {

// What the session knows of its run.
struct RunSummary {
    long long frames = 0;
    uint64_t fixedSteps = 0;
    uint64_t seed = 1;
    bool quit = false;         // the game asked to quit
    bool failed = false;       // a step failed
    std::string scenarioPath;  // "": no scenario
    size_t steps = 0;
    size_t stepsDone = 0;
};

// The report as one JSON object, pretty-printed, with a line end.
std::string ReportText(const RunSummary& run);

// Writes `report` to `path` ("-": to `out`); kExitOk, or kExitReportNotWritten with the reason on `err`.
int WriteReportText(const std::string& report, const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace demolab
