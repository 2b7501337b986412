#pragma once
// Times of the support check and of releases, on the wall clock and on this thread's CPU clock:
// on a shared machine the wall time of a millisecond's work grows with the load, its CPU time
// does not.
#include <time.h>

namespace demolab {

struct SupportClock {
    double wallMs = 0.0, cpuMs = 0.0;

    static SupportClock Now() {
        timespec w{}, c{};
        clock_gettime(CLOCK_MONOTONIC, &w);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c);
        return {w.tv_sec * 1e3 + w.tv_nsec * 1e-6, c.tv_sec * 1e3 + c.tv_nsec * 1e-6};
    }
    SupportClock Since(const SupportClock& start) const {
        return {wallMs - start.wallMs, cpuMs - start.cpuMs};
    }
};

// The longest of a kind of work so far, on both clocks.
struct SupportMax {
    double wallMs = 0.0, cpuMs = 0.0;
    void Add(const SupportClock& took) {
        if (took.wallMs > wallMs) wallMs = took.wallMs;
        if (took.cpuMs > cpuMs) cpuMs = took.cpuMs;
    }
};

}  // namespace demolab
