// The debris manager's counter labels: redrawn once at the end of a frame with changes.
#include <string>

#include "destruction/DebriManager.h"
#include "platform/ui/Widgets.h"

namespace demolab {

void DebriManager::WriteLabel(const Ref<Text>& label, std::string text) {
    if (Text* t = label.get()) t->text = std::move(text);
}

void DebriManager::CheckRgigdsUpdate() {
    if (rigidsAmountWasUpdated) return;
    rigidsAmountWasUpdated = true;
    StartRoutine(UpdateCounters());
}

Routine DebriManager::UpdateCounters() {
    // Many changes within a frame cost one redraw.
    co_await WaitForEndOfFrame();
    co_await WaitForEndOfFrame();
    rigidsAmountWasUpdated = false;
    WriteLabel(objectsAmount, "Phys:" + std::to_string(destructableList.size() + debrisActiveList.size()));
    WriteLabel(debrisT, "Debris:" + std::to_string(debrisList.size()));
    WriteLabel(blocksT, "Blocks:" + std::to_string(destructableList.size()));
    WriteLabel(frozT, "Frozen:" + std::to_string(debrisFrozenList.size()));
    WriteLabel(combT, "Combined:" + std::to_string(debrisCombinedList.size()));
}

}  // namespace demolab
