#pragma once
// A scroll list: the object's own rect is the viewport (children outside it are clipped and get
// no pointer events); dragging or the wheel moves the content, kept within its bounds.
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/ui/PointerHandler.h"

namespace demolab {

class RectTransform;

class ScrollRect final : public Component, public PointerHandler {
    DEMOLAB_COMPONENT(ScrollRect)
  public:
    Ref<RectTransform> content;
    bool horizontal = false;
    bool vertical = true;
    float scrollSensitivity = 30.f;  // reference pixels per wheel step
    Event<Vector2> onValueChanged;   // normalised position after a move

    // 0..1 per axis: x 0 = left, y 1 = top (the start of a vertical list).
    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(const Vector2& p);
    // Moves the content by a delta in reference pixels, clamped.
    void ScrollBy(const Vector2& delta);

    int pointerKinds() const override { return kDrag | kScroll; }
    void OnDrag(const PointerEventData& e) override;
    void OnScroll(const PointerEventData& e) override;

  private:
    Vector2 Overflow() const;  // how far the content extends beyond the viewport
};

}  // namespace demolab
