#include "game/GameStats.h"

#include <algorithm>
#include <chrono>
#include <numeric>
#include <string>

#include "platform/ui/Widgets.h"

namespace demolab {

void GameStats::Update() {
    // Wall time between frames: the game's clock may run on fixed frames (scripted runs) or be
    // clamped, and the counter must say how the window really feels.
    const auto now = std::chrono::steady_clock::now();
    if (lastFrame_) Sample(std::chrono::duration<float>(now - *lastFrame_).count());
    lastFrame_ = now;
}

void GameStats::Sample(float unscaledDelta) {
    // A zero-length frame (the very first) would be an infinite rate.
    if (!(unscaledDelta > 0.f)) return;
    const int sample = static_cast<int>(1.f / unscaledDelta);
    if (fpsList.size() >= kSamples) fpsList.erase(fpsList.begin());
    fpsList.push_back(sample);
    const long long sum = std::accumulate(fpsList.begin(), fpsList.end(), 0LL);
    const int average = static_cast<int>(sum / static_cast<long long>(fpsList.size()));
    const int minimum = *std::min_element(fpsList.begin(), fpsList.end());
    if (Text* t = fpsT.get()) t->text = "FPS:" + std::to_string(average);
    if (Text* t = minfpsT.get()) t->text = "minFPS:" + std::to_string(minimum);
}

}  // namespace demolab
