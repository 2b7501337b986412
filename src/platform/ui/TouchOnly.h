#pragma once
// An on-screen control made for fingers (the sticks, the touch buttons). A desktop shows its own
// layout: these are drawn and hit only once a finger has touched the screen, or while the player
// asks for touch controls.
#include "platform/core/Component.h"

namespace demolab {

class TouchOnly final : public Component {
    DEMOLAB_COMPONENT(TouchOnly)
  public:
    static inline bool touchSeen = false;  // set by the first finger the event system gets
    static inline bool forced = false;     // the player's setting
    static bool Shown() { return touchSeen || forced; }
};

}  // namespace demolab
