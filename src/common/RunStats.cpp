/*
 * Tracks the latest woken component as the singleton and hands out the counter slots.
 */
#include "common/RunStats.h"

#include <atomic>

namespace demolab {

RunStats* RunStats::instance = nullptr;

RunStats::RunStats(const RunStats& o) : Component(o) {}

RunStats::~RunStats() {
    // A newer instance may have registered since, and its pointer must stay.
    if (instance == this) instance = nullptr;
}

void RunStats::Awake() {
    instance = this;
}

void RunStats::OnDestroy() {
    if (instance == this) instance = nullptr;
}

size_t RunStats::NextSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

}  // namespace demolab
