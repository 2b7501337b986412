#include "scene/MenuKeys.h"

#include "platform/input/Gamepad.h"
#include "platform/input/Keyboard.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/UIEventSystem.h"

namespace demolab {

void MenuKeys::Update() {
    FocusNavigator* nav = FocusNavigator::instance;
    if (!nav) return;
    if (const UIEventSystem* ui = UIEventSystem::current(); ui && ui->focusedField()) return;
    const Keyboard& kb = Keyboard::current();
    const Gamepad& pad = Gamepad::current();
    auto pressed = [&](Key k, GamepadButton b) {
        return kb.WasPressedThisFrame(k) || pad.WasPressedThisFrame(b);
    };
    if (pressed(Key::UpArrow, GamepadButton::DpadUp)) nav->Navigate(NavCommand::Up);
    if (pressed(Key::DownArrow, GamepadButton::DpadDown)) nav->Navigate(NavCommand::Down);
    if (pressed(Key::LeftArrow, GamepadButton::DpadLeft)) nav->Navigate(NavCommand::Left);
    if (pressed(Key::RightArrow, GamepadButton::DpadRight)) nav->Navigate(NavCommand::Right);
    if (pressed(Key::Enter, GamepadButton::South) || kb.WasPressedThisFrame(Key::NumpadEnter))
        nav->Navigate(NavCommand::Submit);
    if (pressed(Key::Escape, GamepadButton::East)) nav->Navigate(NavCommand::Cancel);
}

}  // namespace demolab
