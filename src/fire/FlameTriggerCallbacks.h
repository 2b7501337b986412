#pragma once
// Callbacks that run when the flammable object on the same scene object catches fire, after a
// delay. The blasts register their burn routine here with a delay of 0.
#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace demolab {

class FlameTriggerCallbacks : public Component {
    DEMOLAB_COMPONENT(FlameTriggerCallbacks)
  public:
    float delaySeconds = 5.f;  // scaled seconds between ignition and the callbacks
    Event<> CallbackFunctions;

    // Runs CallbackFunctions after delaySeconds (at once when the delay is 0 or less).
    void TriggerEvents();
};

}  // namespace demolab
