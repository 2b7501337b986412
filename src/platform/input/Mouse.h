#pragma once
// Mouse state. Positions are window pixels from the bottom-left corner; delta and scroll add up over
// one input update and are positive to the right and upwards.
#include <cstdint>

#include "platform/core/Math.h"

namespace demolab {

enum class MouseButton : uint8_t { Left, Right, Middle, Forward, Back, Count };
inline constexpr int kMouseButtonCount = static_cast<int>(MouseButton::Count);

class Mouse {
  public:
    static Mouse& current();

    Vector2 position() const { return position_; }
    Vector2 delta() const { return delta_; }
    Vector2 scroll() const { return scroll_; }
    bool IsPressed(MouseButton b) const { return down_[static_cast<int>(b)]; }
    bool WasPressedThisFrame(MouseButton b) const;
    bool WasReleasedThisFrame(MouseButton b) const;

  private:
    friend class InputSystem;
    void Clear();
    Vector2 position_{0.f};
    Vector2 delta_{0.f};
    Vector2 scroll_{0.f};
    bool down_[kMouseButtonCount] = {};
    bool toInterface_[kMouseButtonCount] = {};  // held down by a press the interface took
    uint64_t pressedFrame_[kMouseButtonCount] = {};
    uint64_t releasedFrame_[kMouseButtonCount] = {};
};

}  // namespace demolab
