#include "scene/MenuKeys.h"

#include "platform/input/Gamepad.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Keyboard.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/UIEventSystem.h"

namespace demolab {

void MenuKeys::Awake() {
    InputSystem::SetInterfaceKeyTest([] {
        const UIEventSystem* ui = UIEventSystem::current();
        return ui && ui->focusedField();
    });
}

void MenuKeys::OnDestroy() {
    InputSystem::SetInterfaceKeyTest({});
}

void MenuKeys::Update() {
    FocusNavigator* nav = FocusNavigator::instance;
    if (!nav) return;
    if (const UIEventSystem* ui = UIEventSystem::current(); ui && ui->focusedField()) return;
    const Keyboard& kb = Keyboard::current();
    Gamepad& pad = Gamepad::current();
    // A pad button that worked the menu is the menu's: the game does not also see it (a RESUME
    // pressed with A must not jump or fire once play is back).
    auto command = [&](Key k, GamepadButton b, NavCommand cmd, Key alt = Key::Count) {
        const bool byPad = pad.WasPressedThisFrame(b);
        const bool byKey = kb.WasPressedThisFrame(k) || (alt != Key::Count && kb.WasPressedThisFrame(alt));
        if (!byPad && !byKey) return;
        if (nav->Navigate(cmd) && byPad) pad.Claim(b);
    };
    command(Key::UpArrow, GamepadButton::DpadUp, NavCommand::Up);
    command(Key::DownArrow, GamepadButton::DpadDown, NavCommand::Down);
    command(Key::LeftArrow, GamepadButton::DpadLeft, NavCommand::Left);
    command(Key::RightArrow, GamepadButton::DpadRight, NavCommand::Right);
    command(Key::Enter, GamepadButton::South, NavCommand::Submit, Key::NumpadEnter);
    command(Key::Escape, GamepadButton::East, NavCommand::Cancel);
}

}  // namespace demolab
