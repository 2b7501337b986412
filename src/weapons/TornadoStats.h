#pragma once
// Over every whirlwind of a run, for the runner's report; one set per run, in the scene's RunStats.
namespace demolab {

struct TornadoStats {
    long long blocksBroken = 0;
    float highestLift = 0.f;     // units above the whirlwind's origin
    float farthestTravel = 0.f;  // units from where a whirlwind started
};

}  // namespace demolab
