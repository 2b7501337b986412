#pragma once
// Counters of the blasts of a run, for the runner's report.
namespace demolab {

struct BlastStats {
    long long breakers = 0;      // breakers created
    long long explosions = 0;    // explosions created
    long long pushes = 0;        // explosion impulses applied
    float lastLifetime_s = 0.f;  // lifetime of the last explosion that ended, scaled seconds
    float lastForceLeft = 0.f;   // its force stock when it ended

    static BlastStats& Get();
    static void Reset() { Get() = BlastStats{}; }
};

}  // namespace demolab
