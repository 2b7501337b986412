#pragma once
// Menu keys for the focus navigator: arrows or the d-pad move, Enter or A presses, Escape or B
// goes back. Text typed into a field keeps its keys: while one is being edited, key presses go to
// the field alone (the input queue keeps them from the game's keyboard and actions).
#include "platform/core/Component.h"

namespace demolab {

class MenuKeys final : public Component {
    DEMOLAB_COMPONENT(MenuKeys)
  public:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;
};

}  // namespace demolab
