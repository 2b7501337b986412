// The level's end as the debris manager keeps it: the finish button once nothing broke for a
// while and the run says every weapon is used, and the finish itself.
#include <utility>

#include "destruction/DebriManager.h"
#include "platform/core/GameObject.h"

namespace demolab {

namespace {
// Quiet time after the last break, with every weapon used, before the finish button shows (scaled s).
constexpr float kLevelDoneQuiet_s = 4.f;
}  // namespace

void DebriManager::StartLevelDoneTimer(std::function<bool()> allGunsUsed) {
    allGunsUsed_ = std::move(allGunsUsed);
    if (levelDoneRoutine_.IsRunning()) StopRoutine(levelDoneRoutine_);
    levelDoneRoutine_ = StartRoutine(LevelDoneTimer());
}

Routine DebriManager::LevelDoneTimer() {
    const size_t intact = destructableList.size();
    co_await WaitForEndOfFrame();
    co_await WaitForSeconds(kLevelDoneQuiet_s);
    // More blocks than before: another level was loaded meanwhile.
    if (destructableList.size() > intact) co_return;
    if (!allGunsUsed_ || allGunsUsed_()) {
        FinishLevelButtonSetActive(true);
    } else {
        // A weapon came back (another shot): look again later. This routine's handle is replaced.
        levelDoneRoutine_ = StartRoutine(LevelDoneTimer());
    }
}

void DebriManager::FinishLevel() {
    FinishLevelButtonSetActive(false);
    ShowBestProgress(0.f);  // a campaign listening shows its own best before it ends the level
    onFinishLevel.Invoke();
}

void DebriManager::ShowBestProgress(float best) {
    WriteLabel(progressBestT, "Best:" + FloatToPrecent(best));
}

void DebriManager::FinishLevelButtonSetActive(bool act) {
    if (GameObject* b = finishLevelBtn.get()) b->SetActive(act);
}

}  // namespace demolab
