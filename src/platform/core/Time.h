#pragma once
// The engine clock. Values are read by game code; the frame loop writes them.

namespace demolab {

struct Time {
    static float deltaTime;          // scaled frame time (fixed step while inside a fixed step)
    static float unscaledDeltaTime;  // real frame time
    static float fixedDeltaTime;     // scaled length of one physics step
    static float timeScale;
    static float maximumDeltaTime;  // cap on one frame's scaled advance, seconds
    static double time;             // scaled clock
    static double unscaledTime;     // real clock
    static double fixedTime;        // scaled clock of the last fixed step
    static int frameCount;
    static bool inFixedTimeStep;

    static void Reset();
};

}  // namespace demolab
