#pragma once
// Marks an on-screen area through which the 3D view is played (the touch look area): a mouse press
// or a wheel turn on it belongs to the game, not to the interface.
#include "platform/core/Component.h"

namespace demolab {

class ViewSurface final : public Component {
    DEMOLAB_COMPONENT(ViewSurface)
};

}  // namespace demolab
