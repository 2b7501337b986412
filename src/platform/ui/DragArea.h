#pragma once
// A rect that reports drags over it: begin, every move with its delta, end. The look area of the
// touch controls is one.
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/ui/PointerHandler.h"

namespace demolab {

class DragArea final : public Component, public PointerHandler {
    DEMOLAB_COMPONENT(DragArea)
  public:
    Event<const PointerEventData&> onBeginDrag;
    Event<const PointerEventData&> onDrag;  // delta in screen pixels
    Event<const PointerEventData&> onEndDrag;
    Event<const PointerEventData&> onPointerDown;
    Event<const PointerEventData&> onPointerUp;
    bool dragging() const { return dragging_; }

    int pointerKinds() const override { return kPress | kDrag; }
    void OnPointerDown(const PointerEventData& e) override { onPointerDown.Invoke(e); }
    void OnPointerUp(const PointerEventData& e) override { onPointerUp.Invoke(e); }
    void OnBeginDrag(const PointerEventData& e) override {
        dragging_ = true;
        onBeginDrag.Invoke(e);
    }
    void OnDrag(const PointerEventData& e) override { onDrag.Invoke(e); }
    void OnEndDrag(const PointerEventData& e) override {
        dragging_ = false;
        onEndDrag.Invoke(e);
    }

  private:
    bool dragging_ = false;
};

}  // namespace demolab
