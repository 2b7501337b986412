/*
 * Answers the per-frame questions by comparing stored update numbers with InputSystem's current
 * count, so an edge expires by itself once the count moves on.
 */
#include "platform/input/Gamepad.h"

#include "platform/input/InputSystem.h"

namespace demolab {

Gamepad& Gamepad::current() {
    static Gamepad g;
    return g;
}
Vector2 Gamepad::dpad() const {
    auto d = [this](GamepadButton b) { return IsPressed(b) ? 1.f : 0.f; };
    return {d(GamepadButton::DpadRight) - d(GamepadButton::DpadLeft),
            d(GamepadButton::DpadUp) - d(GamepadButton::DpadDown)};
}
bool Gamepad::WasPressedThisFrame(GamepadButton b) const {
    // Unset stamps are 0, so the count must be above 0, or untouched buttons would read as just
    // pressed.
    return InputSystem::updateCount() > 0 && !claimed_[static_cast<int>(b)] &&
           pressedFrame_[static_cast<int>(b)] == InputSystem::updateCount();
}
bool Gamepad::WasReleasedThisFrame(GamepadButton b) const {
    return InputSystem::updateCount() > 0 &&
           releasedFrame_[static_cast<int>(b)] == InputSystem::updateCount();
}
bool Gamepad::WasTriggerPressedThisFrame(GamepadTrigger t) const {
    return InputSystem::updateCount() > 0 &&
           triggerPressedFrame_[t == GamepadTrigger::Left ? 0 : 1] == InputSystem::updateCount();
}
void Gamepad::Clear() {
    // The reset would also zero the controller count, so it is carried across.
    const int connected = connected_;
    *this = Gamepad{};
    connected_ = connected;
}

}  // namespace demolab
