/*
 * Serves the shared mouse state and detects button edges by comparing stored update numbers with
 * InputSystem::updateCount().
 */
#include "platform/input/Mouse.h"

#include "platform/input/InputSystem.h"

namespace demolab {

Mouse& Mouse::current() {
    static Mouse m;
    return m;
}
bool Mouse::WasPressedThisFrame(MouseButton b) const {
    return InputSystem::updateCount() > 0 && pressedFrame_[static_cast<int>(b)] == InputSystem::updateCount();
}
bool Mouse::WasReleasedThisFrame(MouseButton b) const {
    return InputSystem::updateCount() > 0 &&
           releasedFrame_[static_cast<int>(b)] == InputSystem::updateCount();
}
// Position, scroll and edge stamps reset too, so no release is reported.
void Mouse::Clear() {
    *this = Mouse{};
}

}  // namespace demolab
