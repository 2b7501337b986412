#pragma once
// A control named by a path such as "<Keyboard>/w", "<Mouse>/delta/x" or "<Gamepad>/leftStick/up",
// resolved once when an asset loads and then read cheaply every input update.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace demolab {

enum class DeviceKind : uint8_t { Keyboard, Mouse, Gamepad, Touchscreen };
enum class ControlType : uint8_t { Button, Axis, Vector2 };

// The value of a control, binding or action: a float (x) or a 2D vector.
struct InputValue {
    Vector2 v{0.f};
    bool is2D = false;

    static InputValue Float(float f) { return {Vector2{f, 0.f}, false}; }
    static InputValue Vec2(Vector2 v) { return {v, true}; }
    float magnitude() const { return is2D ? std::sqrt(v.x * v.x + v.y * v.y) : std::fabs(v.x); }
    bool operator==(const InputValue& o) const { return v == o.v && is2D == o.is2D; }
};

class InputControl {
  public:
    // Null when the device or control is unknown.
    static std::optional<InputControl> Parse(std::string_view path);
    static std::optional<DeviceKind> ParseDevice(std::string_view layout);  // "<Keyboard>" or "Keyboard"

    InputValue Read() const;
    DeviceKind device() const { return device_; }
    ControlType type() const { return type_; }
    const std::string& path() const { return path_; }

  private:
    enum class Source : uint8_t {
        Key,
        AnyKey,
        Shift,
        Ctrl,
        Alt,
        Meta,
        MouseButton,
        MousePosition,
        MouseDelta,
        MouseScroll,
        GamepadButton,
        GamepadStick,
        GamepadDpad,
        GamepadTrigger,
        TouchPosition,
        TouchDelta,
        TouchPress
    };
    enum class Part : uint8_t { Whole, X, Y, Up, Down, Left, Right };
    InputValue ReadVector(Vector2 v) const;

    std::string path_;
    DeviceKind device_ = DeviceKind::Keyboard;
    ControlType type_ = ControlType::Button;
    Source source_ = Source::Key;
    Part part_ = Part::Whole;
    int index_ = 0;  // key, button, stick or touch number (-1: primary touch)
};

}  // namespace demolab
