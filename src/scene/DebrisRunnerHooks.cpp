// The `debris` section of the run's report: how much of the debris is frozen and combined, and
// what the frame budget gave up.
#include <nlohmann/json.hpp>

#include "destruction/CombinerSetup.h"
#include "destruction/Debri.h"
#include "destruction/DebriMeshCombiner.h"
#include "destruction/DebriManager.h"
#include "common/RunnerHooks.h"

namespace demolab {

namespace {
template <class List>
int Live(const List& list) {
    int n = 0;
    for (const auto& r : list)
        if (r.get()) ++n;
    return n;
}
int LiveRecords(const std::vector<std::shared_ptr<CombinerSetup>>& list) {
    int n = 0;
    for (const auto& r : list)
        if (r && !r->destroyed && r->meshCombiner.get()) ++n;
    return n;
}
}  // namespace

void RegisterDebrisRunnerHooks() {
    RegisterReportSection("debris", [] {
        const DebriManager* dm = DebriManager::instance;
        if (!dm)
            return nlohmann::json{
                {"frozen", 0}, {"combined", 0}, {"combiners", 0}, {"supercombiners", 0}, {"budget", nullptr}};
        // Super-combined fragments left the combined list when they moved; they count as combined.
        int superMembers = 0;
        for (const auto& r : dm->supercombinerList)
            if (r) superMembers += Live(r->combinedList);
        const DebriManager::BudgetStats& b = dm->budgetStats;
        const nlohmann::json budget = {
            {"step_budget_ms", dm->stepBudgetMs},
            {"steps_over", b.stepsOver},
            {"seconds_over", b.secondsOver},
            {"ms_over", b.msOver},
            {"lean_breaks", b.leanBreaks},
            {"frozen_sooner", b.frozenSooner},
            {"given_up", {{"lean_breaks", b.givenUpLean}, {"dissolved", b.dissolved}}}};
        return nlohmann::json{{"frozen", Live(dm->debrisFrozenList)},
                              {"combined", Live(dm->debrisCombinedList) + superMembers},
                              {"combiners", LiveRecords(dm->combinerList)},
                              {"supercombiners", LiveRecords(dm->supercombinerList)},
                              {"budget", budget}};
    });
}

}  // namespace demolab
