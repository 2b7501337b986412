#pragma once
// On-screen joystick: a handle dragged in a circular background, reporting a direction with each
// component in [-1, 1]. The object's own rect is where a touch may start; background and handle
// are child rects (the handle a child of the background, anchored at its centre).
// Fixed: the background stays put. Floating: it jumps to where the touch starts. Dynamic: it also
// follows a finger that goes beyond the move threshold.
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/ui/PointerHandler.h"

namespace demolab {

class RectTransform;

enum class JoystickType { Fixed = 0, Floating = 1, Dynamic = 2 };
enum class AxisOptions { Both, Horizontal, Vertical };

class Joystick : public Component, public PointerHandler {
    DEMOLAB_COMPONENT(Joystick)
  public:
    float handleRange = 1.f;  // how far the handle travels, in background radii
    float deadZone = 0.f;     // inputs shorter than this read as zero
    AxisOptions axisOptions = AxisOptions::Both;
    bool snapX = false;
    bool snapY = false;
    JoystickType joystickType = JoystickType::Fixed;
    float moveThreshold = 1.f;  // dynamic: background follows beyond this many radii
    Ref<RectTransform> background;
    Ref<RectTransform> handle;

    Vector2 Direction() const;
    float Horizontal() const;
    float Vertical() const;
    void SetMode(JoystickType type);
    bool held() const { return pointerId_ != kNoPointer; }
    int pointerId() const { return pointerId_; }

    int pointerKinds() const override { return kPress | kDrag; }
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;

    void Start() override;

  protected:
    // Shapes the raw input (magnitude in radii, normalised direction, radius in screen pixels);
    // the default applies the dead zone and clamps to the unit circle.
    virtual void HandleInput(float magnitude, const Vector2& normalised, float radiusScreen);
    Vector2 input_{0.f};
    Vector2 fixedPosition_{0.f};  // background's anchored position as authored

  private:
    static constexpr int kNoPointer = -1000000;
    float SnapFloat(float value, AxisOptions snapAxis) const;
    void MoveBackgroundTo(const Vector2& screenPos);
    int pointerId_ = kNoPointer;
    Vector2 screenSize_{1280.f, 720.f};
};

}  // namespace demolab
