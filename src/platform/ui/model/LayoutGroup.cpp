/*
 * Stacks the active children in a column or row by writing their anchors, pivots and positions,
 * with a running offset that starts at the leading padding. It can then size its own rect to the
 * content.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/ui/Widgets.h"

namespace demolab {

void LayoutGroup::Arrange() {
    float along = vertical ? paddingTop : paddingLeft;
    for (Transform* ch : transform()->children()) {
        if (!ch->gameObject()->activeSelf()) continue;
        auto* rt = ch->gameObject()->GetComponent<RectTransform>();
        if (!rt) continue;
        if (vertical) {
            // Top-anchored, stacked downwards.
            rt->pivot = {0.5f, 1.f};
            if (childControlSize) {
                rt->anchorMin = {0.f, 1.f};
                rt->anchorMax = {1.f, 1.f};
                // On stretched anchors sizeDelta is relative to the parent's size, so a negative
                // value insets the child. With paddings 10 and 30 in a parent 200 wide, the width
                // is 160 and the centre moves by -10, giving edges at 10 and 170.
                rt->sizeDelta.x = -(paddingLeft + paddingRight);
                rt->anchoredPosition = {(paddingLeft - paddingRight) * 0.5f, -along};
            } else {
                rt->anchorMin = rt->anchorMax = {0.5f, 1.f};
                rt->anchoredPosition = {0.f, -along};
            }
            along += rt->sizeDelta.y + spacing;
        } else {
            rt->pivot = {0.f, 0.5f};
            if (childControlSize) {
                rt->anchorMin = {0.f, 0.f};
                rt->anchorMax = {0.f, 1.f};
                rt->sizeDelta.y = -(paddingTop + paddingBottom);
                rt->anchoredPosition = {along, (paddingBottom - paddingTop) * 0.5f};
            } else {
                rt->anchorMin = rt->anchorMax = {0.f, 0.5f};
                rt->anchoredPosition = {along, 0.f};
            }
            along += rt->sizeDelta.x + spacing;
        }
    }
    if (!fitContent) return;
    auto* own = GetComponent<RectTransform>();
    if (!own) return;
    // The loop adds spacing after the last child too, so it is taken off here. Top padding 10 and
    // two children of 40 with spacing 5 give 100 - 5 = 95, plus the bottom padding.
    const float total = std::max(0.f, along - spacing) + (vertical ? paddingBottom : paddingRight);
    // Only along an axis where the rect's anchors do not stretch.
    if (vertical && own->anchorMin.y == own->anchorMax.y) own->sizeDelta.y = total;
    if (!vertical && own->anchorMin.x == own->anchorMax.x) own->sizeDelta.x = total;
}

}  // namespace demolab
