#pragma once
// Pointer and keyboard input for the widget model, without a window. The windowed app feeds it
// from mouse and touch events; tests inject events. Several pointers (fingers) work at once,
// each pressing or dragging its own widget.
//
// Positions are screen pixels, origin bottom-left (y up). The mouse is pointer -1.
#include <map>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/UILayout.h"

namespace demolab {

class Canvas;
class Component;
class GameObject;
class InputField;
class Scene;

// Editing keys of a focused text field.
enum class UIKey { Backspace, Delete, Left, Right, Home, End, Enter, Escape };

class UIEventSystem {
  public:
    UIEventSystem();
    ~UIEventSystem();
    UIEventSystem(const UIEventSystem&) = delete;
    UIEventSystem& operator=(const UIEventSystem&) = delete;
    static UIEventSystem* current();  // the most recently created live one

    void SetScreenSize(const Vector2& size);
    Vector2 screenSize() const { return screen_; }
    float dragThreshold = 8.f;  // screen pixels before a press turns into a drag
    // The mouse (pointer -1) is left out while set: a captured, hidden cursor presses nothing.
    // Setting it lets go of a press the mouse holds.
    bool ignoreMouse = false;

    void PointerDown(int pointerId, const Vector2& position);
    void PointerMove(int pointerId, const Vector2& position);
    void PointerUp(int pointerId, const Vector2& position);
    void PointerCancel(int pointerId);  // finger lost: no click
    void Scroll(const Vector2& position, const Vector2& delta);
    // Typed text and editing keys go to the focused field; without one they do nothing.
    void TextInput(const std::string& utf8);
    void KeyDown(UIKey key);

    // The field being edited, or null. While there is one, the keyboard is the field's: the
    // window feeds it typed text and the input queue keeps key presses from the game.
    InputField* focusedField() const;
    // The topmost widget under a point (null over the world).
    GameObject* Raycast(const Vector2& position) const;
    bool IsPointerOverUI(const Vector2& position) const { return Raycast(position) != nullptr; }
    // True when a mouse press at the point is the interface's: it lands on a widget or an open
    // panel, not on the view (nothing, or a ViewSurface). False while the mouse is ignored.
    bool TakesMouse(const Vector2& position) const;
    // True while a pointer that went down on a widget is held.
    bool IsPointerCaptured(int pointerId) const;

    // Active canvases in drawing order (lowest sorting order first), and each canvas' objects in
    // drawing order (parents before children, siblings in order).
    static std::vector<Canvas*> CanvasesInOrder();
    static void CollectDrawOrder(GameObject* root, std::vector<GameObject*>& out);
    // Active but not shown: a HUD piece under a modal screen, a touch control on a desktop.
    // Neither drawn nor hit, with everything under it.
    static bool HiddenByScreens(const GameObject* go);
    // Runs the layout groups of every active canvas.
    static void ArrangeLayouts();

  private:
    struct PointerState {
        Vector2 pressPosition{0.f};
        Vector2 lastPosition{0.f};
        Ref<GameObject> pressObject;
        Ref<Component> pressTarget;  // selectable or handler that got the press
        Ref<Component> dragTarget;   // what gets drags once they start
        bool dragging = false;
    };
    PointerEventData MakeData(int id, const PointerState& s, const Vector2& pos) const;
    void Unfocus(bool cancel = false);
    bool Clipped(const GameObject* go, const Vector2& p) const;

    Vector2 screen_{1280.f, 720.f};
    std::map<int, PointerState> pointers_;
    Ref<Component> focused_;
};

}  // namespace demolab
