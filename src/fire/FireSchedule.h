#pragma once
// A check run every 1 / frequency seconds of scaled time, the first after one period, for the
// life of its component.
#include "platform/core/Routine.h"

namespace demolab {

template <class C, class F>
Routine EveryPeriod(C* self, float frequency, F check) {
    const float period = frequency > 0.f ? 1.f / frequency : 1.f;
    for (;;) {
        co_await WaitForSeconds(period);
        check(self);  // the routine ends with its component, so self is alive here
    }
}

}  // namespace demolab
