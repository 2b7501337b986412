#pragma once
// The input facility's frame step and its input queue.
//
// Each frame the app (windowed: after forwarding its SDL events with FeedSdlEvent; headless runner:
// on its own) calls InputSystem::Update() once, BEFORE Scene::Tick. Update clears last frame's mouse
// delta and scroll, applies the queued device input in order (so a key pressed and released within
// one frame still performs) and evaluates every enabled action; action callbacks run inside Update.
//
// Tests and tools inject input with the Queue functions, exactly as the SDL translation does.
#include <cstdint>
#include <functional>

#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/input/Gamepad.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Mouse.h"
#include "platform/input/Touchscreen.h"

namespace demolab {

class InputAction;
struct QueuedInput;

class InputSystem {
  public:
    static void Update();
    // Number of completed updates; "this frame" in WasPressedThisFrame means the latest update.
    static uint64_t updateCount();
    // Clock used for hold and tap interactions and callback times (unscaled seconds).
    static double time();

    static void QueueKey(Key key, bool down);
    static void QueueMouseButton(MouseButton button, bool down);
    static void QueueMouseMove(Vector2 delta);         // relative motion, y up
    static void QueueMousePosition(Vector2 position);  // pixels from the bottom-left corner
    static void QueueMouseScroll(Vector2 delta);
    static void QueueGamepadConnected(bool connected);
    static void QueueGamepadButton(GamepadButton button, bool down);
    static void QueueGamepadStick(GamepadStick stick, Vector2 value);
    static void QueueGamepadTrigger(GamepadTrigger trigger, float value);
    static void QueueTouch(int64_t touchId, TouchPhase phase, Vector2 position);
    // Lets go of every key, button, stick and finger (focus lost, device gone).
    static void QueueReleaseAll();

    // Where the on-screen interface takes the mouse: true for a position (pixels from the
    // bottom-left) over a widget or an open panel. Asked when a button press or a wheel turn is
    // queued, so it sees the screen as it was under the pointer at that moment (the interface may
    // act on the press before the next update). A press it takes, and that press's release, never
    // reach the game's mouse or actions; nor does a wheel turn over it. None set: nothing is taken.
    using InterfaceHitTest = std::function<bool(Vector2 position)>;
    static void SetInterfaceHitTest(InterfaceHitTest hitTest);
    // Whether the interface takes the keyboard now (a text field is being edited). Asked when a
    // key press is queued: a press it takes, and that key's release (even after the edit ended,
    // as with the Enter that ends it), never reach the game's keyboard or actions. None set:
    // every key is the game's.
    using InterfaceKeyTest = std::function<bool()>;
    static void SetInterfaceKeyTest(InterfaceKeyTest test);

    // Cursor state the window applies (relative mouse mode while locked). Changing it raises
    // cursorStateChanged(locked, visible).
    static bool cursorLocked();
    static bool cursorVisible();
    static void SetCursorLocked(bool locked);
    static void SetCursorVisible(bool visible);
    static Event<bool, bool>& cursorStateChanged();

    // Back to the start state: no queued input, devices released, cursor free. For tests and restarts.
    static void Reset();

  private:
    friend class InputAction;
    static void AddEnabled(InputAction* a);
    static void RemoveEnabled(InputAction* a);
    static void Apply(const QueuedInput& e, uint64_t frame);
};

}  // namespace demolab
