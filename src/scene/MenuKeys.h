#pragma once
// Menu keys for the focus navigator: arrows or the d-pad move, Enter or A presses, Escape or B
// goes back. Text typed into a field keeps its keys.
#include "platform/core/Component.h"

namespace demolab {

class MenuKeys final : public Component {
    DEMOLAB_COMPONENT(MenuKeys)
  public:
    void Update() override;
};

}  // namespace demolab
