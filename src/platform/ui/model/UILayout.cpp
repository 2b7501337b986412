/*
 * Works out where a UI element lies on the screen from its anchors and its canvas. Rectangles are
 * built in the canvas's reference pixels, from the root canvas down through the parents, and
 * multiplied by the canvas scale only at the end. Nothing is stored, so each call reflects the
 * current transforms.
 */
#include "platform/ui/UILayout.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/Widgets.h"

namespace demolab {

float UILayout::ScaleFactor(const Canvas& canvas, const Vector2& screen) {
    const float rw = std::max(1.f, canvas.referenceResolution.x),
                rh = std::max(1.f, canvas.referenceResolution.y);
    const float lw = std::log2(std::max(1.f, screen.x) / rw), lh = std::log2(std::max(1.f, screen.y) / rh);
    const float m = std::clamp(canvas.matchWidthOrHeight, 0.f, 1.f);
    // Blending logarithms lets doubling one side and halving the other cancel out. For a 1280 by
    // 720 reference on a 2560 by 720 screen, lw = 1 and lh = 0, so a match of 0.5 gives 2^0.5,
    // about 1.41.
    return std::exp2(lw + (lh - lw) * m);
}

Canvas* UILayout::CanvasOf(const Transform* t) {
    // The outermost canvas sets the scale; inner canvases only order drawing.
    Canvas* found = nullptr;
    for (; t; t = t->parent())
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) found = c;
    return found;
}

namespace {
// Rect in reference pixels of the canvas (origin bottom-left of the screen).
UIRect CanvasRect(const Transform* t, const Vector2& screen, float scale) {
    const Transform* parent = t->parent();
    const bool isRootCanvas = t->gameObject()->GetComponent<Canvas>() &&
                              UILayout::CanvasOf(t) == t->gameObject()->GetComponent<Canvas>();
    if (isRootCanvas || !parent) return {0.f, 0.f, screen.x / scale, screen.y / scale};
    const UIRect p = CanvasRect(parent, screen, scale);
    const RectTransform* rt = t->gameObject()->GetComponent<RectTransform>();
    if (!rt) return p;
    const Vector2 pmin = p.min(), psize(p.width, p.height);
    // Anchors 0 to 1 in a parent 200 wide with sizeDelta -20 give a width of 180; with pivot 0.5
    // and no offset the pivot lies at 100 and the left edge at 10.
    const Vector2 size = (rt->anchorMax - rt->anchorMin) * psize + rt->sizeDelta;
    const Vector2 pivotPos =
        pmin + (rt->anchorMin + (rt->anchorMax - rt->anchorMin) * rt->pivot) * psize + rt->anchoredPosition;
    const Vector2 mn = pivotPos - rt->pivot * size;
    return {mn.x, mn.y, size.x, size.y};
}
}  // namespace

UIRect UILayout::ScreenRect(const Transform* t, const Vector2& screen) {
    if (!t) return {};
    const Canvas* canvas = CanvasOf(t);
    if (!canvas) return {0.f, 0.f, screen.x, screen.y};
    const float s = ScaleFactor(*canvas, screen);
    const UIRect r = CanvasRect(t, screen, s);
    return {r.x * s, r.y * s, r.width * s, r.height * s};
}

float UILayout::ScreenToCanvasScale(const Transform* t, const Vector2& screen) {
    const Canvas* canvas = CanvasOf(t);
    return canvas ? 1.f / ScaleFactor(*canvas, screen) : 1.f;
}

}  // namespace demolab
