#pragma once
// A trigger volume at the edge of the map: fragments that enter it vanish; anything else is ignored.
#include "platform/core/Component.h"

namespace demolab {

class MapEnd : public Component {
    DEMOLAB_COMPONENT(MapEnd)
  public:
    void OnTriggerEnter(Collider* other) override;
};

}  // namespace demolab
