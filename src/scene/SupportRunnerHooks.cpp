// The `support` section of the run's report: what the support checks released, and how the
// released groups moved.
#include <nlohmann/json.hpp>

#include "destruction/DestructableGroups.h"
#include "destruction/DestructableSupport.h"
#include "common/RunnerHooks.h"

namespace demolab {

// The callback captures nothing and reads both static stats when it is called, so the figures are
// those of that moment, not of registration.
void RegisterSupportRunnerHooks() {
    RegisterReportSection("support", [] {
        const DestructableSupport::Stats& s = DestructableSupport::stats();
        const BlockGroup::Stats& g = BlockGroup::stats();
        // Starts as an explicit array because a default json value is null: with no samples the
        // report must still hold an empty list.
        nlohmann::json tilt = nlohmann::json::array();
        // Two numbers in braces become a two-element array, so a sample reads as [t, deg].
        for (const auto& [t, deg] : g.tilt) tilt.push_back({t, deg});
        nlohmann::json groups = nlohmann::json::array();
        // The verdict test falls through to "hangs" for whatever is neither Tips nor Overhang, so
        // a new verdict needs its own branch here to be told apart.
        for (const DestructableSupport::Stats::Group& r : s.groups)
            groups.push_back({{"time", r.time},
                              {"blocks", r.blocks},
                              {"why", r.verdict == SupportVerdict::Tips       ? "tips"
                                      : r.verdict == SupportVerdict::Overhang ? "overhang"
                                                                              : "hangs"},
                              {"centre", {r.centre.x, r.centre.y, r.centre.z}}});
        // Braces whose entries are all pairs led by a string become an object, while plain
        // numbers, as in "tipped_toward", become an array. The two local lists are moved in, so
        // they must not be read after this.
        return nlohmann::json{{"checks", s.checks},
                              {"pieces_checked", s.groupsChecked},
                              {"groups_released", s.groupsReleased},
                              {"tipped", s.tipped},
                              {"overhangs", s.overhangs},
                              {"compounds", g.made},
                              {"compounds_broken", g.broken},
                              {"compounds_rested", g.rested},
                              {"check_ms_max", s.check.wallMs},
                              {"check_cpu_ms_max", s.check.cpuMs},
                              {"graph_check_cpu_ms_max", s.graphCheck.cpuMs},
                              {"release_frames_ms_max", s.releaseFrames.wallMs},
                              {"release_frames_cpu_ms_max", s.releaseFrames.cpuMs},
                              {"release_step_ms_max", s.releaseStepMsMax},
                              {"make_ms_max", g.make.wallMs},
                              {"make_cpu_ms_max", g.make.cpuMs},
                              {"released", std::move(groups)},
                              {"largest_compound",
                               {{"blocks", g.largest},
                                {"tipped_toward", {g.tippedToward.x, g.tippedToward.z}},
                                {"tilt", std::move(tilt)}}}};
    });
}

}  // namespace demolab
