/*
 * Builds interface objects in code for the scene files. Widget creates an object under its parent
 * and sends it through Place, which gives it the rect and the UI layer; the other builders then
 * add a component and set its fields. Captions are child labels made last, so a new button has its
 * caption as child 0.
 */
#include "scene/SceneWidgets.h"

#include "platform/core/GameObject.h"

namespace demolab::ui {

// Overwrites all five layout fields, so a second call re-lays the object without adding another
// RectTransform.
RectTransform* Place(GameObject* go, const Rect& r) {
    auto* rt = go->GetComponent<RectTransform>();
    if (!rt) rt = go->AddComponent<RectTransform>();
    rt->anchorMin = r.anchorMin;
    rt->anchorMax = r.anchorMax;
    rt->pivot = r.pivot;
    rt->anchoredPosition = r.position;
    rt->sizeDelta = r.size;
    go->set_layer(kUILayer);
    return rt;
}

GameObject* Widget(const char* name, Transform* parent, const Rect& r) {
    GameObject* go = GameObject::Create(name, parent);
    Place(go, r);
    return go;
}

Image* Panel(GameObject* go, Color color, bool blocksInput, const char* sprite) {
    auto* img = go->AddComponent<Image>();
    img->color = color;
    img->raycastTarget = blocksInput;
    img->sprite = sprite;
    return img;
}

Text* Label(const char* name, Transform* parent, const Rect& r, std::string text, float fontSize,
            TextAnchor align) {
    GameObject* go = Widget(name, parent, r);
    auto* t = go->AddComponent<Text>();
    t->text = std::move(text);
    t->fontSize = fontSize;
    t->alignment = align;
    return t;
}

GameObject* MakeButton(const char* name, Transform* parent, const Rect& r, std::string caption,
                       std::function<void()> onClick, float fontSize) {
    GameObject* go = Widget(name, parent, r);
    Panel(go, kButtonColor);
    auto* b = go->AddComponent<Button>();
    // An empty function adds no listener, so a template can pass {} and have its action bound
    // later.
    if (onClick) b->onClick.AddListener(std::move(onClick));
    Label("Caption", go->transform(), Fill(), std::move(caption), fontSize);
    return go;
}

Slider* MakeSlider(const char* name, Transform* parent, const Rect& r, float min, float max,
                   bool wholeNumbers) {
    GameObject* go = Widget(name, parent, r);
    auto* s = go->AddComponent<Slider>();
    s->minValue = min;
    s->maxValue = max;
    s->wholeNumbers = wholeNumbers;
    return s;
}

Toggle* MakeToggle(const char* name, Transform* parent, const Rect& r, std::string caption) {
    GameObject* go = Widget(name, parent, r);
    auto* t = go->AddComponent<Toggle>();
    // Leaves 48 units free on the left: for a width of 200 the caption is 152 wide, centred at
    // 124, and spans 48 to 200.
    Label("Caption", go->transform(),
          At({0.f, 0.5f}, {r.size.x * 0.5f + 24.f, 0.f}, {r.size.x - 48.f, r.size.y}), std::move(caption),
          19.f, TextAnchor::MiddleLeft);
    return t;
}

}  // namespace demolab::ui
