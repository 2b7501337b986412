#pragma once
// Weapons on a desktop: the number keys pick slots 1 to 9, the mouse wheel steps through the
// slots, and the left mouse button fires. A click or a wheel turn on the interface (a widget or an
// open panel) never gets here: the input system hands it to the interface alone.
#include "platform/core/Component.h"

namespace demolab {

class DesktopWeaponKeys : public Component {
    DEMOLAB_COMPONENT(DesktopWeaponKeys)
  public:
    void Update() override;
};

}  // namespace demolab
