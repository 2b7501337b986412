/*
 * Rebuilds a gun's icon as child widgets of a holder, one image for each shape. The children share
 * one name, and a later call finds the old shapes by that name alone, so any other child of the
 * holder must be named differently to survive.
 */
#include "weapons/WeaponIcon.h"

#include <vector>

#include "common/Gun.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/ui/Widgets.h"

namespace demolab {

namespace {

constexpr const char* kShapeName = "IconShape";
constexpr int kUILayer = layers::kUi;

const char* SpriteOf(IconShape::Kind k) {
    switch (k) {
        case IconShape::Kind::Round:
            return "round";
        case IconShape::Kind::Circle:
            return "circle";
        case IconShape::Kind::Ring:
            return "ring";
        case IconShape::Kind::Rect:
            break;
    }
    return "";
}

}  // namespace

void BuildWeaponIcon(GameObject* holder, const Gun& gun) {
    if (!holder) return;
    Transform* t = holder->transform();
    std::vector<GameObject*> old;
    // Collect first and destroy afterwards, so the child list cannot change under the index loop.
    for (int i = 0; i < t->childCount(); ++i)
        if (t->GetChild(i)->gameObject()->name() == kShapeName) old.push_back(t->GetChild(i)->gameObject());
    for (GameObject* go : old) Destroy(go);
    for (const IconShape& s : gun.icon) {
        GameObject* go = GameObject::Create(kShapeName, t);
        go->set_layer(kUILayer);
        auto* rt = go->AddComponent<RectTransform>();
        // Anchors are fractions of the holder, so the icon scales with it: centre 0.5 and size 0.4
        // span 0.3 to 0.7. The zero sizeDelta adds nothing to that box.
        rt->anchorMin = s.center - s.size * 0.5f;
        rt->anchorMax = s.center + s.size * 0.5f;
        rt->sizeDelta = {0.f, 0.f};
        rt->anchoredPosition = {0.f, 0.f};
        auto* img = go->AddComponent<Image>();
        img->sprite = SpriteOf(s.kind);
        img->color = s.color;
        // Clicks pass through the shapes to the widget beneath.
        img->raycastTarget = false;
    }
}

}  // namespace demolab
