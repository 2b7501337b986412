/*
 * Holds three tables, of report sections, scenario actions and settings, which subsystems fill and
 * the lookups at the end read. The typed setting functions all reduce to RegisterSetting: each
 * wraps its callback in a function that parses the raw text, checks it and only then calls the
 * callback, so a refused value changes nothing. Actions and settings sit in maps and list in name
 * order, while sections keep the order of their first registration.
 */
#include "common/RunnerHooks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

namespace demolab {
namespace {

struct Registry {
    std::vector<ReportSection> sections;
    std::map<std::string, ScenarioAction> actions;
    std::map<std::string, SettingFn> settings;
};

// Built on the first call, so the tables exist however early a subsystem registers.
Registry& R() {
    static Registry r;
    return r;
}

template <class Map>
std::vector<std::string> KeysOf(const Map& map) {
    std::vector<std::string> out;
    for (const auto& [key, value] : map) out.push_back(key);
    return out;
}

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

}  // namespace

void RegisterReportSection(const std::string& key, ReportSectionFn fn) {
    auto& list = R().sections;
    // A linear search instead of a map keeps the sections in registration order; a known key swaps
    // its function in place and keeps its position.
    auto it = std::find_if(list.begin(), list.end(), [&](const ReportSection& s) { return s.key == key; });
    if (it != list.end())
        it->fn = std::move(fn);
    else
        list.push_back({key, std::move(fn)});
}

void RegisterScenarioAction(const std::string& name, std::vector<std::string> requiredFields, ScenarioFn run,
                            ScenarioFn check) {
    R().actions[name] = ScenarioAction{name, std::move(requiredFields), std::move(run), std::move(check)};
}

void RegisterSetting(const std::string& name, SettingFn set) {
    R().settings[name] = std::move(set);
}

void RegisterIntSetting(const std::string& name, long long min, long long max,
                        std::function<void(long long)> set) {
    RegisterSetting(name, [min, max, set = std::move(set)](const std::string& raw) -> Status {
        const std::string v = Trim(raw);
        long long n = 0;
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        // The parse must use up the whole text: "12x" stops at the x and "1.5" at the point, so
        // both are refused. Spaces and tabs around the number were trimmed before.
        if (v.empty() || ec != std::errc() || end != v.data() + v.size())
            return Fail("\"" + raw + "\" is not a whole number");
        if (n < min || n > max)
            return Fail("must be from " + std::to_string(min) + " to " + std::to_string(max) + ", not " + v);
        set(n);
        return Status();
    });
}

void RegisterFloatSetting(const std::string& name, double min, double max, std::function<void(double)> set) {
    RegisterSetting(name, [min, max, set = std::move(set)](const std::string& raw) -> Status {
        const std::string v = Trim(raw);
        double d = 0;
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
        // from_chars also accepts "inf" and "nan". NaN has to be stopped here, because both range
        // comparisons below are false for it.
        if (v.empty() || ec != std::errc() || end != v.data() + v.size() || !std::isfinite(d))
            return Fail("\"" + raw + "\" is not a number");
        if (d < min || d > max)
            return Fail("must be from " + LimitText(min) + " to " + LimitText(max) + ", not " + v);
        set(d);
        return Status();
    });
}

void RegisterBoolSetting(const std::string& name, std::function<void(bool)> set) {
    RegisterSetting(name, [set = std::move(set)](const std::string& raw) -> Status {
        const std::string v = Trim(raw);
        // Matching is exact and case-sensitive, so "True" or "yes" fails.
        if (v == "true" || v == "1") {
            set(true);
        } else if (v == "false" || v == "0") {
            set(false);
        } else {
            return Fail("\"" + raw + "\" is not true or false");
        }
        return Status();
    });
}

void RegisterStringSetting(const std::string& name, std::function<void(const std::string&)> set) {
    // The text goes through untrimmed, unlike in the other typed settings, so spaces around it
    // reach the callback.
    RegisterSetting(name, [set = std::move(set)](const std::string& raw) -> Status {
        set(raw);
        return Status();
    });
}

// The pointer leads into the map. Adding other names leaves it valid, and registering the same
// name again changes the action it points to.
const ScenarioAction* FindScenarioAction(const std::string& name) {
    auto it = R().actions.find(name);
    return it == R().actions.end() ? nullptr : &it->second;
}

std::vector<std::string> ScenarioActionNames() {
    return KeysOf(R().actions);
}

const SettingFn* FindSetting(const std::string& name) {
    auto it = R().settings.find(name);
    return it == R().settings.end() ? nullptr : &it->second;
}

std::vector<std::string> SettingNames() {
    return KeysOf(R().settings);
}

// A reference to the live list: registering a new section while looping over it can invalidate the
// iterators.
const std::vector<ReportSection>& ReportSections() {
    return R().sections;
}

}  // namespace demolab
