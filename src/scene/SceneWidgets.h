#pragma once
// Small builders for the authored interface: rects in reference pixels, panels, labels, buttons,
// sliders and toggles as the scene lays them out.
#include <functional>
#include <string>

#include "platform/core/Layers.h"
#include "platform/core/Math.h"
#include "platform/ui/Widgets.h"

namespace demolab {

class GameObject;
class Transform;

namespace ui {

struct Rect {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 position{0.f, 0.f};
    Vector2 size{100.f, 30.f};
    Vector2 pivot{0.5f, 0.5f};
};

inline Rect At(Vector2 anchor, Vector2 position, Vector2 size) {
    return {anchor, anchor, position, size};
}
inline Rect Fill() {
    return {{0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f}, {0.f, 0.f}};
}

inline constexpr int kUILayer = layers::kUi;
inline const Color kPanelColor{0.08f, 0.09f, 0.12f, 0.85f};
// A modal screen's box hides what it covers: debris or a star behind would read as part of it.
inline const Color kBoxColor{0.08f, 0.09f, 0.12f, 0.98f};
inline const Color kButtonColor{0.12f, 0.14f, 0.18f, 0.85f};

GameObject* Widget(const char* name, Transform* parent, const Rect& r);
// Gives an object made elsewhere the rect (adding its RectTransform when it has none) and the UI layer.
RectTransform* Place(GameObject* go, const Rect& r);
Image* Panel(GameObject* go, Color color, bool blocksInput = true, const char* sprite = "");
Text* Label(const char* name, Transform* parent, const Rect& r, std::string text, float fontSize = 22.f,
            TextAnchor align = TextAnchor::MiddleCenter);
GameObject* MakeButton(const char* name, Transform* parent, const Rect& r, std::string caption,
                       std::function<void()> onClick, float fontSize = 20.f);
Slider* MakeSlider(const char* name, Transform* parent, const Rect& r, float min, float max,
                   bool wholeNumbers);
Toggle* MakeToggle(const char* name, Transform* parent, const Rect& r, std::string caption);

}  // namespace ui
}  // namespace demolab
