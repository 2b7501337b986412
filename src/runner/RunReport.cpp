#include "runner/RunReport.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>

#include "common/RunnerHooks.h"
#include "game/GameManager.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "runner/RunnerOptions.h"

namespace demolab {

namespace {

// Floats as the game holds them: the shortest text that reads back as the same float.
double Rounded(float f) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    if (ec != std::errc()) return f;
    double d = 0;
    std::from_chars(buf, end, d);
    return d;
}

double Micro(double d) {
    return std::round(d * 1e6) / 1e6;
}

// The sections the subsystems registered, each under its key; one that clashes with a key of the
// report, or fails, is left out with a log line.
void AddSections(nlohmann::json& r) {
    for (const ReportSection& section : ReportSections()) {
        if (r.contains(section.key)) {
            Log::Warning("Report section \"" + section.key + "\" clashes with a key of the report; skipped");
            continue;
        }
        try {
            r[section.key] = section.fn ? section.fn() : nlohmann::json(nullptr);
        } catch (const std::exception& e) {
            Log::Error("Report section \"" + section.key + "\" failed: " + e.what());
            r[section.key] = nullptr;
        }
    }
}

}  // namespace

std::string ReportText(const RunSummary& run) {
    nlohmann::json r;
    r["frames"] = run.frames;
    r["real_seconds"] = Micro(Time::unscaledTime);
    r["game_seconds"] = Micro(Time::time);
    r["time_scale"] = Rounded(Time::timeScale);
    r["speed_level"] = GameManager::instance ? nlohmann::json(GameManager::instance->curSpeedState) : nullptr;
    r["fixed_delta_time"] = Rounded(Time::fixedDeltaTime);
    r["fixed_steps"] = run.fixedSteps;
    r["seed"] = run.seed;
    r["ended_by"] = run.failed ? "error" : (run.quit || Application::quitRequested()) ? "quit" : "frames";
    if (!run.scenarioPath.empty())
        r["scenario"] = {{"file", run.scenarioPath}, {"steps", run.steps}, {"done", run.stepsDone}};
    AddSections(r);
    // Last, so lines written while the sections were gathered count too.
    r["log"] = {{"errors", Log::ErrorCount()}, {"warnings", Log::WarningCount()}};
    return r.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

int WriteReportText(const std::string& report, const std::string& path, std::ostream& out,
                    std::ostream& err) {
    if (path == "-") {
        out << report;
        out.flush();
        return kExitOk;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) file << report;
    file.close();
    if (!file) {
        err << "demolab: cannot write the report to " << path << ": " << std::strerror(errno) << "\n";
        return kExitReportNotWritten;
    }
    return kExitOk;
}

}  // namespace demolab
