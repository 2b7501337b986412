// The debris manager's destruction progress: the share of the level's blocks that broke,
// recomputed once at the end of a frame with a break, shown, and passed up to the run.
#include <cmath>
#include <string>

#include "destruction/DebriManager.h"

namespace demolab {

Event<float> DebriManager::onProgressShown;
Event<float> DebriManager::onProgressReached;
Event<> DebriManager::onFinishLevel;

void DebriManager::CheckProgressUpdate() {
    if (progressWasUpdated) return;
    progressWasUpdated = true;
    StartRoutine(updateProgress());
}

Routine DebriManager::updateProgress() {
    // All blocks broken in this frame count once.
    co_await WaitForEndOfFrame();
    progressWasUpdated = false;
    if (totalDestructables == 0) co_return;
    const float p = mapProgress();
    const std::string text = FloatToPrecent(p);
    WriteLabel(progressT, text);
    WriteLabel(progressT2, text);
    onProgressShown.Invoke(p);
    onProgressReached.Invoke(p);
}

float DebriManager::mapProgress() const {
    if (totalDestructables == 0) return 0.f;
    return 1.f - static_cast<float>(destructableList.size()) / static_cast<float>(totalDestructables);
}

std::string DebriManager::FloatToPrecent(float ratio) {
    if (ratio >= 0.995f) return "100%";
    const int whole = static_cast<int>(std::fmod(ratio * 100.f, 100.f));
    const int tenth = static_cast<int>(std::fmod(ratio * 1000.f, 10.f));
    return std::to_string(whole) + "." + std::to_string(tenth) + "%";
}

}  // namespace demolab
