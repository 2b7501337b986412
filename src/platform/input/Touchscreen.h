#pragma once
// Touch state: up to ten fingers. Positions are window pixels from the bottom-left corner.
// A finger that lifted stays listed (phase Ended/Canceled) until the next input update.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace demolab {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int64_t touchId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vector2 position{0.f};
    Vector2 startPosition{0.f};
    Vector2 delta{0.f};  // movement during the last input update
    bool isInProgress() const { return phase != TouchPhase::Ended && phase != TouchPhase::Canceled; }
};

class Touchscreen {
  public:
    static constexpr int kMaxTouches = 10;
    static Touchscreen& current();

    const std::vector<Touch>& touches() const { return touches_; }  // in the order fingers went down
    // The first finger that went down and is still listed; null when there is none.
    const Touch* primaryTouch() const { return touches_.empty() ? nullptr : &touches_.front(); }

  private:
    friend class InputSystem;
    void Clear() { touches_.clear(); }
    std::vector<Touch> touches_;
};

}  // namespace demolab
