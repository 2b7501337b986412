#pragma once
// The scaled clock as blasts read it: inside a physics step, the step's own time.
#include "platform/core/Time.h"

namespace demolab {

inline float BlastClock() {
    return static_cast<float>(Time::inFixedTimeStep ? Time::fixedTime : Time::time);
}

}  // namespace demolab
