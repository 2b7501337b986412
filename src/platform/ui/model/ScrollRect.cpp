#include "platform/ui/ScrollRect.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/UILayout.h"
#include "platform/ui/Widgets.h"

namespace demolab {

Vector2 ScrollRect::Overflow() const {
    auto* view = GetComponent<RectTransform>();
    RectTransform* c = content.get();
    if (!view || !c) return Vector2(0.f);
    // Compare in reference pixels on a reference-sized screen; the ratio does not depend on it.
    const Vector2 screen(1280.f, 720.f);
    const UIRect vr = UILayout::ScreenRect(view->transform(), screen);
    const UIRect cr = UILayout::ScreenRect(c->transform(), screen);
    const float k = UILayout::ScreenToCanvasScale(transform(), screen);
    // Down only as far as the items that show reach: a content rect sized for hidden items too
    // would scroll on into an empty band.
    float height = cr.height;
    const float top = cr.y + cr.height;
    float bottom = top;
    bool any = false;
    for (Transform* ch : c->transform()->children()) {
        if (!ch->gameObject()->activeSelf() || !ch->gameObject()->GetComponent<RectTransform>()) continue;
        bottom = std::min(bottom, UILayout::ScreenRect(ch, screen).y);
        any = true;
    }
    if (any) height = top - bottom;
    return {std::max(0.f, (cr.width - vr.width) * k), std::max(0.f, (height - vr.height) * k)};
}

Vector2 ScrollRect::normalizedPosition() const {
    RectTransform* c = content.get();
    if (!c) return {0.f, 1.f};
    const Vector2 over = Overflow();
    // Content is anchored at the viewport's top-left: moving it up (positive y) scrolls down.
    const float nx = over.x > 0 ? std::clamp(-c->anchoredPosition.x / over.x, 0.f, 1.f) : 0.f;
    const float ny = over.y > 0 ? std::clamp(1.f - c->anchoredPosition.y / over.y, 0.f, 1.f) : 1.f;
    return {nx, ny};
}

void ScrollRect::SetNormalizedPosition(const Vector2& p) {
    RectTransform* c = content.get();
    if (!c) return;
    const Vector2 over = Overflow();
    if (horizontal) c->anchoredPosition.x = -std::clamp(p.x, 0.f, 1.f) * over.x;
    if (vertical) c->anchoredPosition.y = (1.f - std::clamp(p.y, 0.f, 1.f)) * over.y;
    onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::ScrollBy(const Vector2& delta) {
    RectTransform* c = content.get();
    if (!c) return;
    const Vector2 over = Overflow();
    const Vector2 before = c->anchoredPosition;
    if (horizontal) c->anchoredPosition.x = std::clamp(c->anchoredPosition.x + delta.x, -over.x, 0.f);
    if (vertical) c->anchoredPosition.y = std::clamp(c->anchoredPosition.y + delta.y, 0.f, over.y);
    if (c->anchoredPosition != before) onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    ScrollBy(e.delta * UILayout::ScreenToCanvasScale(transform(), e.screenSize));
}

void ScrollRect::OnScroll(const PointerEventData& e) {
    // Wheel up (positive) shows earlier items: content moves down.
    ScrollBy(Vector2(-e.scrollDelta.x, -e.scrollDelta.y) * scrollSensitivity);
}

}  // namespace demolab
