#pragma once
// One screen at a time. A menu that covers play (pause, settings, weapon list, shot picker, end
// screen, and later the builder's and the online screens) carries a ModalScreen. While one is
// open:
//  - the one opened last is the top: it alone takes pointer presses (UIEventSystem), the focus
//    for keys and pad (FocusNavigator), and the game's own keys stay off (the player's side asks
//    AnyOpen);
//  - it is drawn over the others (it moves to the end of its siblings when it opens);
//  - every HudElement hides (not drawn, not hit), unless it is kept over that screen.
// Leaving play closes them all (CloseAll).
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class GameObject;

class ModalScreen final : public Component {
    DEMOLAB_COMPONENT(ModalScreen)
  public:
    bool coversHud = true;       // false: an input blocker that leaves the HUD drawn
    bool closesWithPlay = true;  // CloseAll closes it
    bool aboveAll = false;       // an input blocker: the top while open, whatever opens after it

    // The open screen opened last, or null.
    static ModalScreen* Top();
    static bool AnyOpen() { return Top() != nullptr; }
    // The open screen opened last among those that hide the HUD, or null.
    static ModalScreen* TopCoveringHud();
    // Closes every open screen that closes with play: a level starts or ends, play is left.
    static void CloseAll();

    void OnEnable() override;
    void OnDisable() override;

  private:
    uint64_t openedAt_ = 0;
};

// A piece of the play screen (controls, counters, the run's panel) that hides under modal screens.
class HudElement final : public Component {
    DEMOLAB_COMPONENT(HudElement)
  public:
    // Screens it stays on (the balance over the menus that spend it).
    std::vector<Ref<GameObject>> shownOver;
    bool Covered() const;
};

}  // namespace demolab
