#pragma once
// Callbacks that run when the object they sit on catches fire, after a delay. The fire simulation
// invokes them on ignition; the blast code registers the burn routine here.
#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace demolab {

class FlameTriggerCallbacks : public Component {
    DEMOLAB_COMPONENT(FlameTriggerCallbacks)
  public:
    float delay = 0.f;  // seconds of scaled time between ignition and the callbacks
    Event<> callbacks;
};

}  // namespace demolab
