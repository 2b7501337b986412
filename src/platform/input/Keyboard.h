#pragma once
// Keyboard state by physical key position (scan codes), read by actions and by code that wants raw keys.
#include <cstdint>
#include <optional>
#include <string_view>

namespace demolab {

enum class Key : uint8_t {
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Space,
    Enter,
    Escape,
    Tab,
    Backspace,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    LeftAlt,
    RightAlt,
    LeftMeta,
    RightMeta,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Minus,
    Equals,
    LeftBracket,
    RightBracket,
    Semicolon,
    Quote,
    Comma,
    Period,
    Slash,
    Backslash,
    Backquote,
    CapsLock,
    Numpad0,
    Numpad1,
    Numpad2,
    Numpad3,
    Numpad4,
    Numpad5,
    Numpad6,
    Numpad7,
    Numpad8,
    Numpad9,
    NumpadEnter,
    NumpadPlus,
    NumpadMinus,
    NumpadMultiply,
    NumpadDivide,
    NumpadPeriod,
    Count
};
inline constexpr int kKeyCount = static_cast<int>(Key::Count);

class Keyboard {
  public:
    static Keyboard& current();

    bool IsPressed(Key k) const { return down_[Index(k)]; }
    bool WasPressedThisFrame(Key k) const;
    bool WasReleasedThisFrame(Key k) const;
    bool AnyKeyPressed() const;

    // Control-path name of a key ("w", "space", "leftShift", "1"), and back (case-insensitive).
    static std::string_view KeyName(Key k);
    static std::optional<Key> KeyFromName(std::string_view name);

  private:
    friend class InputSystem;
    static int Index(Key k) { return static_cast<int>(k); }
    void Set(Key k, bool down, uint64_t frame);
    void Clear();
    bool down_[kKeyCount] = {};
    uint64_t pressedFrame_[kKeyCount] = {};
    uint64_t releasedFrame_[kKeyCount] = {};
    bool toInterface_[kKeyCount] = {};  // held down by a press a text field took
};

}  // namespace demolab
