#pragma once
// Extension points of the game runner (headless runs, scenarios, reports). Subsystems register
// from a RegisterRunnerHooks-style function that the scene builder calls (not from static
// initialisers, which the linker drops from static libraries). Registering a name again replaces
// the earlier entry, so building the scene twice in one process is harmless.
//
//   RegisterReportSection("debris", [] { return nlohmann::json{{"moving", n}}; });
//   RegisterScenarioAction("speed", {"level"}, [](const nlohmann::json& step) { ...; return Status(); },
//                          [](const nlohmann::json& step) { return CheckInt(step, "level", 1, 5); });
//   RegisterIntSetting("DebriManager.maxDebris", 0, 100000, [](int v) { ... });
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Result.h"

namespace demolab {

// ---- report: each section becomes a top-level key of the run's JSON report.
using ReportSectionFn = std::function<nlohmann::json()>;
void RegisterReportSection(const std::string& key, ReportSectionFn fn);

// ---- scenario actions: a scenario is a JSON array of {"at": seconds, "do": action, ...fields}.
// `check` validates a step when the file is loaded (before the run) and fails with what is wrong;
// `run` performs it on the frame it is due and fails with what went wrong (which ends the run).
using ScenarioFn = std::function<Status(const nlohmann::json& step)>;
void RegisterScenarioAction(const std::string& name, std::vector<std::string> requiredFields, ScenarioFn run,
                            ScenarioFn check = {});

// Field checks for `check` functions: ok when the field is there with the right type and range.
Status CheckInt(const nlohmann::json& step, const char* field, long long min, long long max);
Status CheckNumber(const nlohmann::json& step, const char* field, double min, double max);
Status CheckBool(const nlohmann::json& step, const char* field);
Status CheckString(const nlohmann::json& step, const char* field);
// [x, y, z] of numbers within +-maxAbs.
Status CheckVector(const nlohmann::json& step, const char* field, double maxAbs);
// CheckVector, then the vector into `out` when it passed.
Status ReadVector(const nlohmann::json& step, const char* field, double maxAbs, Vector3& out);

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
