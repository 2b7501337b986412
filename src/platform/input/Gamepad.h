#pragma once
// One logical gamepad: every connected controller feeds it, so any pad drives the player.
// Sticks read x right, y up, each in [-1, 1]; triggers in [0, 1].
#include <cstdint>

#include "platform/core/Math.h"

namespace demolab {

enum class GamepadButton : uint8_t {
    South,
    East,
    West,
    North,  // A B X Y on the common layout
    LeftShoulder,
    RightShoulder,
    Start,
    Select,
    LeftStickPress,
    RightStickPress,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};
inline constexpr int kGamepadButtonCount = static_cast<int>(GamepadButton::Count);

enum class GamepadStick : uint8_t { Left, Right };
enum class GamepadTrigger : uint8_t { Left, Right };

class Gamepad {
  public:
    static Gamepad& current();
    static constexpr float kTriggerPressPoint = 0.5f;  // a trigger pulled this far is pressed

    bool connected() const { return connected_ > 0; }
    Vector2 leftStick() const { return sticks_[0]; }
    Vector2 rightStick() const { return sticks_[1]; }
    float leftTrigger() const { return triggers_[0]; }
    float rightTrigger() const { return triggers_[1]; }
    Vector2 dpad() const;  // from the four d-pad buttons
    // A button a menu has taken (Claim) reads as up until it is let go.
    bool IsPressed(GamepadButton b) const {
        return down_[static_cast<int>(b)] && !claimed_[static_cast<int>(b)];
    }
    bool WasPressedThisFrame(GamepadButton b) const;
    bool WasReleasedThisFrame(GamepadButton b) const;
    // Pulled past kTriggerPressPoint during the latest update (a quick pull and release included).
    bool WasTriggerPressedThisFrame(GamepadTrigger t) const;
    // The press of a held button was the interface's (a menu pressed its focused button with it):
    // the game must not also act on it, now or while it stays held.
    void Claim(GamepadButton b) { claimed_[static_cast<int>(b)] = down_[static_cast<int>(b)]; }

  private:
    friend class InputSystem;
    void Clear();
    int connected_ = 0;
    Vector2 sticks_[2] = {Vector2{0.f}, Vector2{0.f}};
    float triggers_[2] = {0.f, 0.f};
    bool down_[kGamepadButtonCount] = {};
    bool claimed_[kGamepadButtonCount] = {};
    uint64_t pressedFrame_[kGamepadButtonCount] = {};
    uint64_t releasedFrame_[kGamepadButtonCount] = {};
    uint64_t triggerPressedFrame_[2] = {};
};

}  // namespace demolab
