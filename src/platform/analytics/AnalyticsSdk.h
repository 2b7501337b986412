#pragma once
// The analytics service layer: a dependency check that completes asynchronously, a collection
// switch, and named events with integer and string parameters, including the service's predefined
// level-start, level-end and ad-impression events. Events are appended as JSON lines (event name,
// parameters with their types, wall-clock time) to analytics.jsonl beside the preference store.
// Nothing is written while collection is off, which it is until switched on.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace demolab {

struct AnalyticsParameter {
    std::string name;
    std::variant<int64_t, std::string> value;

    AnalyticsParameter(std::string n, int64_t v) : name(std::move(n)), value(v) {}
    AnalyticsParameter(std::string n, int v) : name(std::move(n)), value(static_cast<int64_t>(v)) {}
    AnalyticsParameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    AnalyticsParameter(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
};

enum class DependencyStatus { Available, UnavailableOther };

class AnalyticsSdk {
  public:
    // The service's predefined events.
    static constexpr const char* kEventLevelStart = "level_start";
    static constexpr const char* kEventLevelEnd = "level_end";
    static constexpr const char* kEventAdImpression = "ad_impression";

    // Checks (and repairs: creates the output folder) what the service needs, off the main thread.
    // The continuation is posted to the main thread and runs at the start of a later frame.
    static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation);
    // Blocks until a running dependency check has posted its continuation (tests, shutdown).
    static void WaitForPendingChecks();

    static void SetAnalyticsCollectionEnabled(bool enabled);
    static bool collectionEnabled();

    static void LogEvent(const std::string& name);
    static void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters);

    // Where events go; by default analytics.jsonl in the preference store's folder.
    static void SetOutputPath(const std::string& path);
    static std::string outputPath();
    // Events written since the start state, by name (the run's report).
    static std::map<std::string, int> writtenCounts();
    // Back to the start state: collection off, default output (tests).
    static void Reset();
};

}  // namespace demolab
