#pragma once
// Weapons on a desktop: the number keys pick slots 1 to 9, the mouse wheel steps through the
// slots, and the left mouse button fires unless it lands on an on-screen control.
#include "platform/core/Component.h"

namespace demolab {

class DesktopWeaponKeys : public Component {
    DEMOLAB_COMPONENT(DesktopWeaponKeys)
  public:
    void Update() override;
};

}  // namespace demolab
