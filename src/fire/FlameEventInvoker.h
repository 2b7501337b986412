#pragma once
#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace demolab {

// The four fire events of a flammable object, invoked on the one on its own scene object.
class FlameEventInvoker : public Component {
    DEMOLAB_COMPONENT(FlameEventInvoker)
  public:
    Event<> BeingExtinguished;
    Event<> Extinguished;
    Event<> BurntOut;
    Event<> Ignited;
};

}  // namespace demolab
