#include "game/GameStats.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "platform/core/Time.h"
#include "platform/ui/Widgets.h"

namespace demolab {

void GameStats::Update() {
    Sample(Time::unscaledDeltaTime);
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
