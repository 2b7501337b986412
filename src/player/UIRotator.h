#pragma once
// The touch look area: dragging over it turns the camera (right turns right, up looks up).
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/PointerHandler.h"

namespace demolab {

class PlayerController;

class UIRotator : public Component, public PointerHandler {
    DEMOLAB_COMPONENT(UIRotator)
  public:
    static constexpr float kPixelsPerUnit = 50.f;  // screen pixels of drag per unit of look input

    Ref<PlayerController> pc;

    void Awake() override;
    int pointerKinds() const override { return kPress | kDrag; }
    void OnDrag(const PointerEventData& e) override;
};

}  // namespace demolab
