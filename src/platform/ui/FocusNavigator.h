#pragma once
// Keyboard and gamepad focus over menu screens: a move goes to the nearest active, interactable
// button or toggle in that direction, submit presses it, cancel runs the screen's back action.
// The first active screen of the list (top first) owns the focus; a frame is drawn over the
// focused widget. The owner feeds commands from whatever device it reads.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace demolab {

class GameObject;
class Selectable;

enum class NavCommand { Up, Down, Left, Right, Submit, Cancel };

class FocusNavigator final : public Component {
    DEMOLAB_COMPONENT(FocusNavigator)
  public:
    struct Screen {
        Ref<GameObject> root;
        Ref<GameObject> first;       // focused when the screen gets the focus (else the top-left widget)
        std::function<void()> back;  // cancel; none: cancel does nothing on this screen
        bool modal = true;  // false: a button over play (the pad keeps playing; Enter and A press it)
    };
    std::vector<Screen> screens;
    Color frameColor{1.f, 0.85f, 0.25f, 1.f};

    static FocusNavigator* instance;

    // True when a cancel goes to a menu's back action now (or went there this frame), so the same
    // key must not also open the pause menu.
    static bool TakesCancel();

    // Returns true when the command was used (a screen had the focus).
    bool Navigate(NavCommand cmd);
    // The screen that has the focus now, or null when none of them is showing.
    const Screen* activeScreen() const;
    // A modal menu shows: the pad's buttons are the menu's, not the player's.
    static bool HoldsPad();
    Selectable* focused() const;
    GameObject* focusedObject() const;
    // Focusable widgets of a screen: active, interactable buttons and toggles.
    static std::vector<Selectable*> Candidates(GameObject* root);

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;  // keeps the frame on the focused widget, drops a focus gone stale

  private:
    void Focus(Selectable* s);
    Selectable* Pick(const Screen& screen) const;
    Ref<Component> focused_;
    static int cancelFrame_;
    Ref<GameObject> focusScreen_;
    Ref<GameObject> frame_;
};

}  // namespace demolab
