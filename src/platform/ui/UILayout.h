#pragma once
// Rect layout of the widget tree: anchors, pivot, size and offset in reference pixels, scaled by
// the canvas from its reference resolution to the screen. Screen pixels have the origin at the
// bottom-left (y up).
#include "platform/core/Math.h"

namespace demolab {

class Canvas;
class RectTransform;
class Transform;

struct UIRect {
    float x = 0, y = 0, width = 0, height = 0;  // bottom-left corner and size
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(const Vector2& p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
};

class UILayout {
  public:
    // Reference pixels to screen pixels for this canvas on a screen of this size.
    static float ScaleFactor(const Canvas& canvas, const Vector2& screenSize);
    // The canvas an object draws on (the nearest one above it, or null).
    static Canvas* CanvasOf(const Transform* t);
    // Screen rect of an object under a canvas; an object without a RectTransform fills its parent.
    static UIRect ScreenRect(const Transform* t, const Vector2& screenSize);
    // Converts a screen distance to reference pixels of the object's canvas.
    static float ScreenToCanvasScale(const Transform* t, const Vector2& screenSize);
};

}  // namespace demolab
