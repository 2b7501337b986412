#pragma once
// Stacks the active children of its rect top to bottom (or left to right), for lists.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace demolab {

class LayoutGroup final : public Component {
    DEMOLAB_COMPONENT(LayoutGroup)
  public:
    bool vertical = true;
    float spacing = 8.f;
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    bool childControlSize = true;  // stretch children across (width of a vertical list)
    bool fitContent = true;        // grow this rect along the axis to hold every child

    // Places the children; the event system does it before every raycast and the drawer before drawing.
    void Arrange();
};

}  // namespace demolab
