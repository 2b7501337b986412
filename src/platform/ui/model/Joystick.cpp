/*
 * Turns one pointer's drag into a stick vector. OnPointerDown claims the pointer, OnDrag
 * recomputes input_ and places the handle, and OnPointerUp clears both; events from other pointers
 * are ignored meanwhile. input_ is never longer than 1, and snapping is applied when it is read,
 * not when it is stored.
 */
#include "platform/ui/Joystick.h"

#include <cmath>
#include <glm/geometric.hpp>

#include "platform/core/GameObject.h"
#include "platform/ui/UILayout.h"
#include "platform/ui/Widgets.h"

namespace demolab {

Vector2 Joystick::Direction() const {
    return {Horizontal(), Vertical()};
}
float Joystick::Horizontal() const {
    return snapX ? SnapFloat(input_.x, AxisOptions::Horizontal) : input_.x;
}
float Joystick::Vertical() const {
    return snapY ? SnapFloat(input_.y, AxisOptions::Vertical) : input_.y;
}

void Joystick::Start() {
    // The background's starting place must be saved before SetMode runs, because Fixed mode writes
    // it back.
    if (RectTransform* bg = background.get()) fixedPosition_ = bg->anchoredPosition;
    SetMode(joystickType);
}

void Joystick::SetMode(JoystickType type) {
    joystickType = type;
    RectTransform* bg = background.get();
    if (!bg) return;
    if (type == JoystickType::Fixed) {
        bg->anchoredPosition = fixedPosition_;
        bg->gameObject()->SetActive(true);
    } else {
        // Floating and dynamic sticks show only while touched.
        bg->gameObject()->SetActive(held());
    }
}

void Joystick::MoveBackgroundTo(const Vector2& screenPos) {
    RectTransform* bg = background.get();
    if (!bg) return;
    const UIRect r = UILayout::ScreenRect(bg->transform(), screenSize_);
    const Vector2 pivotScreen = r.min() + bg->pivot * Vector2(r.width, r.height);
    // Shifting by the difference between the target and the pivot's present place works for any
    // anchors. With the pivot at 250 and a touch at 400, it moves by 150 pixels converted to
    // canvas units.
    bg->anchoredPosition +=
        (screenPos - pivotScreen) * UILayout::ScreenToCanvasScale(transform(), screenSize_);
}

void Joystick::OnPointerDown(const PointerEventData& e) {
    if (held()) return;  // one finger at a time
    pointerId_ = e.pointerId;
    screenSize_ = e.screenSize;
    if (joystickType != JoystickType::Fixed) {
        if (RectTransform* bg = background.get()) {
            bg->gameObject()->SetActive(true);
            MoveBackgroundTo(e.position);
        }
    }
    // Treating the press as a first drag gives input at once on an off-centre touch. It relies on
    // pointerId_ being set above, or OnDrag would reject the event.
    OnDrag(e);
}

void Joystick::OnDrag(const PointerEventData& e) {
    if (e.pointerId != pointerId_) return;
    screenSize_ = e.screenSize;
    RectTransform* bg = background.get();
    const UIRect r = bg ? UILayout::ScreenRect(bg->transform(), screenSize_)
                        : UILayout::ScreenRect(transform(), screenSize_);
    // The floor of 1 avoids dividing by zero for an empty rect.
    const float radius = std::max(1.f, std::min(r.width, r.height) * 0.5f);
    Vector2 raw = (e.position - r.center()) / radius;
    // The locked axis is cleared before the length is taken, so the dead zone judges the live axis
    // alone.
    if (axisOptions == AxisOptions::Horizontal) raw.y = 0.f;
    if (axisOptions == AxisOptions::Vertical) raw.x = 0.f;
    const float mag = glm::length(raw);
    const Vector2 norm = mag > 0.f ? raw / mag : Vector2(0.f);
    // HandleInput may replace this value, so it must be stored first and the handle placed
    // afterwards.
    input_ = raw;
    HandleInput(mag, norm, radius);
    if (RectTransform* h = handle.get())
        h->anchoredPosition =
            input_ * radius * handleRange * UILayout::ScreenToCanvasScale(transform(), screenSize_);
}

void Joystick::HandleInput(float magnitude, const Vector2& normalised, float radiusScreen) {
    if (joystickType == JoystickType::Dynamic && magnitude > moveThreshold) {
        // The background follows the finger so the stick never runs out of travel.
        if (RectTransform* bg = background.get()) {
            // With radius 100, moveThreshold 1 and magnitude 1.3, the background moves 30 pixels
            // towards the finger.
            const Vector2 diff = normalised * (magnitude - moveThreshold) * radiusScreen;
            bg->anchoredPosition += diff * UILayout::ScreenToCanvasScale(transform(), screenSize_);
        }
    }
    // Between the dead zone and 1 the raw value is kept without rescaling, so input starts at
    // about deadZone, not at 0.
    if (magnitude > deadZone) {
        if (magnitude > 1.f) input_ = normalised;
    } else {
        input_ = Vector2(0.f);
    }
}

void Joystick::OnPointerUp(const PointerEventData& e) {
    if (e.pointerId != pointerId_) return;
    pointerId_ = kNoPointer;
    input_ = Vector2(0.f);
    if (RectTransform* h = handle.get()) h->anchoredPosition = Vector2(0.f);
    if (joystickType != JoystickType::Fixed) {
        if (RectTransform* bg = background.get()) bg->gameObject()->SetActive(false);
    }
}

// Absolute values keep the angle within 0 to 90 degrees. Input (0.9, 0.2) lies at about 12.5, so
// horizontal gives 1 and vertical 0; from 22.5 to 67.5 both axes give a full 1 or -1, a diagonal.
// With a single axis, any non-zero value becomes 1 or -1.
float Joystick::SnapFloat(float value, AxisOptions snapAxis) const {
    if (value == 0.f) return value;
    if (axisOptions == AxisOptions::Both) {
        // Snap to the nearest of the eight directions' component on this axis.
        const float angle = glm::degrees(std::atan2(std::abs(input_.y), std::abs(input_.x)));
        if (snapAxis == AxisOptions::Horizontal) {
            if (angle < 22.5f || angle > 157.5f) return value > 0 ? 1.f : -1.f;
            if (angle > 67.5f && angle < 112.5f) return 0.f;
            return value > 0 ? 1.f : -1.f;
        }
        if (angle > 67.5f && angle < 112.5f) return value > 0 ? 1.f : -1.f;
        if (angle < 22.5f || angle > 157.5f) return 0.f;
        return value > 0 ? 1.f : -1.f;
    }
    return value > 0 ? 1.f : -1.f;
}

}  // namespace demolab
