/*
 * Holds the clock's shared values and resets them to their starting state. The defaults are
 * written both in the definitions and in Reset, so a change must be made twice.
 */
#include "platform/core/Time.h"

namespace demolab {

float Time::deltaTime = 0;
float Time::unscaledDeltaTime = 0;
float Time::fixedDeltaTime = 0.02f;
float Time::timeScale = 1;
float Time::maximumDeltaTime = 1.f / 3.f;
double Time::time = 0;
double Time::unscaledTime = 0;
double Time::fixedTime = 0;
int Time::frameCount = 0;
bool Time::inFixedTimeStep = false;

void Time::Reset() {
    deltaTime = unscaledDeltaTime = 0;
    fixedDeltaTime = 0.02f;
    timeScale = 1;
    maximumDeltaTime = 1.f / 3.f;
    time = unscaledTime = fixedTime = 0;
    frameCount = 0;
    inFixedTimeStep = false;
}

}  // namespace demolab
