#pragma once
// Running counts of the fire of a run, for the runner's report and benchmarks; one set per run, in
// the scene's RunStats.
#include <cstdint>

namespace demolab {

struct FireStats {
    uint64_t ignitions = 0;
    uint64_t reignited = 0;
    uint64_t burntOut = 0;
    uint64_t extinguished = 0;  // full extinguishes during the burning phase
    uint64_t resets = 0;
    uint64_t removals = 0;  // effects and triggers removed after burn-out
    uint64_t treesReplaced = 0;
    uint64_t treesReturned = 0;
    uint64_t treesRemoved = 0;
    int lightsUsed = 0;  // point lights the fire budget lets shine this frame
    int particles = 0;   // live flame, smoke and ember particles last frame
};

}  // namespace demolab
