#pragma once
// Pointer events as the UI event system delivers them. Positions and deltas are in screen pixels
// with the origin at the bottom-left (y up), like viewport coordinates.
#include "platform/core/Math.h"

namespace demolab {

class GameObject;

struct PointerEventData {
    int pointerId = 0;      // -1: the mouse; touches use their finger ids
    Vector2 position{0.f};  // current position
    Vector2 delta{0.f};     // movement since the last event of this pointer
    Vector2 pressPosition{0.f};
    Vector2 scrollDelta{0.f};
    GameObject* pointerPress = nullptr;  // object under the pointer when it went down
    Vector2 screenSize{1280.f, 720.f};   // of the screen the positions are on
};

// Mixed into a component to receive pointer events from the UI event system. The system walks
// from the object hit up through its parents to the first handler that wants each kind.
class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    enum Kind { kPress = 1, kDrag = 2, kScroll = 4 };
    virtual int pointerKinds() const = 0;  // which of Kind it wants
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
    virtual void OnScroll(const PointerEventData&) {}
};

}  // namespace demolab
