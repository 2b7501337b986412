#pragma once
// Where subsystems plug into the game runner (headless runs, scenarios, reports) without knowing
// it: report sections, scenario actions and `--set` settings. They register from a
// RegisterRunnerHooks-style function that the scene builder calls (not from static initialisers,
// which the linker drops from static libraries). Registering a name again replaces the earlier
// entry, so building the scene twice in one process is harmless.
//
//   RegisterReportSection("debris", [] { return nlohmann::json{{"moving", n}}; });
//   RegisterScenarioAction("speed", {"level"}, RunSpeed,
//                          [](const ScenarioStep& step) { return step.CheckInt("level", 1, 5); });
//   RegisterIntSetting("DebriManager.maxDebris", 0, 100000, [](long long v) { ... });
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "common/ScenarioStep.h"
#include "platform/core/Result.h"

namespace demolab {

// ---- report: each section becomes a top-level key of the run's JSON report.
using ReportSectionFn = std::function<nlohmann::json()>;
void RegisterReportSection(const std::string& key, ReportSectionFn fn);

// ---- scenario actions: `check` validates a step when the file is loaded (before the run) and
// fails with what is wrong; `run` performs it on the frame it is due and fails with what went
// wrong (which ends the run). The runner checks the required fields are there before either.
using ScenarioFn = std::function<Status(const ScenarioStep& step)>;
void RegisterScenarioAction(const std::string& name, std::vector<std::string> requiredFields, ScenarioFn run,
                            ScenarioFn check = {});

// ---- settings: `--set Component.field=value` overrides an authored value of a scene singleton.
// Setters run after the scene's objects exist and before any of them wakes, as authored values do.
// A setter parses and applies `value`, or fails with what is wrong with it.
using SettingFn = std::function<Status(const std::string& value)>;
void RegisterSetting(const std::string& name, SettingFn set);
void RegisterIntSetting(const std::string& name, long long min, long long max,
                        std::function<void(long long)> set);
void RegisterFloatSetting(const std::string& name, double min, double max, std::function<void(double)> set);
void RegisterBoolSetting(const std::string& name, std::function<void(bool)> set);
void RegisterStringSetting(const std::string& name, std::function<void(const std::string&)> set);

// ---- lookups used by the runner.
struct ScenarioAction {
    std::string name;
    std::vector<std::string> required;
    ScenarioFn run;
    ScenarioFn check;
};
const ScenarioAction* FindScenarioAction(const std::string& name);
std::vector<std::string> ScenarioActionNames();
const SettingFn* FindSetting(const std::string& name);
std::vector<std::string> SettingNames();
struct ReportSection {
    std::string key;
    ReportSectionFn fn;
};
const std::vector<ReportSection>& ReportSections();

}  // namespace demolab
