#include "fire/FlameTriggerCallbacks.h"

namespace demolab {

namespace {
Routine InvokeAfter(FlameTriggerCallbacks* self, float seconds) {
    co_await WaitForSeconds(seconds);
    // The routine ends with its component, so self is alive here.
    self->CallbackFunctions.Invoke();
}
}  // namespace

void FlameTriggerCallbacks::TriggerEvents() {
    if (delaySeconds <= 0.f) {
        CallbackFunctions.Invoke();
        return;
    }
    StartRoutine(InvokeAfter(this, delaySeconds));
}

}  // namespace demolab
