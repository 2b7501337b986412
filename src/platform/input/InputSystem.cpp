/*
 * Collects device input in a queue and, once per Update, plays it into the current keyboard,
 * mouse, gamepad and touchscreen, evaluating the enabled actions as it goes. The Queue functions
 * only record events, but they decide at that moment whether the interface takes a press or wheel
 * turn, and Apply honours that decision later. One shared State holds the queue, the enabled
 * actions, the cursor flags and the interface tests. Actions add and remove themselves through
 * AddEnabled and RemoveEnabled, which must also work from callbacks in the middle of an update.
 */
#include "platform/input/InputSystem.h"

#include <algorithm>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/InputAction.h"

namespace demolab {

// One recorded event; the kind decides which fields count. code is a key or button number, or 0
// for left and 1 for right on sticks and triggers. v holds a motion, a position or a stick value,
// and a trigger uses only v.x.
struct QueuedInput {
    enum class Kind {
        Key,
        MouseButton,
        MouseMove,
        MousePosition,
        MouseScroll,
        PadConnected,
        PadButton,
        PadStick,
        PadTrigger,
        Touch,
        ReleaseAll
    };
    Kind kind;
    int code = 0;
    bool down = false;
    Vector2 v{0.f};
    int64_t touchId = 0;
    TouchPhase phase = TouchPhase::Began;
    bool toInterface = false;  // a key press, mouse press or wheel turn the on-screen interface took
};

namespace {

// Far more than a frame ever brings; guards against a caller that queues without updating.
constexpr size_t kMaxQueued = 65536;

struct State {
    std::vector<QueuedInput> queue;
    bool overflowReported = false;
    // Not owned. Entries may be null while iterating is above zero.
    std::vector<InputAction*> enabled;
    // Depth of evaluation passes now running; above one if a callback starts another update.
    int iterating = 0;
    uint64_t updates = 0;
    bool cursorLocked = false;
    bool cursorVisible = true;
    Event<bool, bool> cursorChanged;
    InputSystem::InterfaceHitTest interfaceHit;
    InputSystem::InterfaceKeyTest interfaceKeys;
    Vector2 queuedMousePosition{0.f};  // where the pointer is once the queue is applied
    bool queuedPositionKnown = false;
};
// Built on first call, so it is ready even for code that runs during static initialisation.
State& S() {
    static State s;
    return s;
}

void Push(QueuedInput e) {
    State& s = S();
    if (s.queue.size() >= kMaxQueued) {
        if (!s.overflowReported)
            Log::Warning("Input: too much queued input without an update; newest input dropped");
        // Update clears this flag, so a flood logs one warning per update rather than one per
        // dropped event.
        s.overflowReported = true;
        return;
    }
    s.queue.push_back(e);
}

Vector2 ClampUnit(Vector2 v) {
    return {std::clamp(v.x, -1.f, 1.f), std::clamp(v.y, -1.f, 1.f)};
}

}  // namespace

uint64_t InputSystem::updateCount() {
    return S().updates;
}
double InputSystem::time() {
    return Time::unscaledTime;
}

void InputSystem::QueueKey(Key key, bool down) {
    if (key >= Key::Count) return;
    QueuedInput e{QueuedInput::Kind::Key, static_cast<int>(key), down};
    // A release is never flagged here; Apply pairs it with its press through the keyboard's
    // toInterface_ mark. With no test set the flag stays false.
    e.toInterface = down && S().interfaceKeys && S().interfaceKeys();
    Push(e);
}
namespace {
bool InterfaceTakes() {
    State& s = S();
    if (!s.interfaceHit) return false;
    // The mouse device lags behind until Update applies the queue, so a move to a widget followed
    // by a click in the same frame must be tested at the queued position. The device's own
    // position serves until one has been queued.
    return s.interfaceHit(s.queuedPositionKnown ? s.queuedMousePosition : Mouse::current().position());
}
}  // namespace

void InputSystem::QueueMouseButton(MouseButton b, bool down) {
    if (b >= MouseButton::Count) return;
    QueuedInput e{QueuedInput::Kind::MouseButton, static_cast<int>(b), down};
    // Only the press is asked about: its release follows it wherever the pointer went.
    e.toInterface = down && InterfaceTakes();
    Push(e);
}
void InputSystem::QueueMouseMove(Vector2 delta) {
    Push({QueuedInput::Kind::MouseMove, 0, false, delta});
}
void InputSystem::QueueMousePosition(Vector2 p) {
    State& s = S();
    s.queuedMousePosition = p;
    s.queuedPositionKnown = true;
    Push({QueuedInput::Kind::MousePosition, 0, false, p});
}
void InputSystem::QueueMouseScroll(Vector2 d) {
    QueuedInput e{QueuedInput::Kind::MouseScroll, 0, false, d};
    e.toInterface = InterfaceTakes();
    Push(e);
}
void InputSystem::SetInterfaceHitTest(InterfaceHitTest hitTest) {
    S().interfaceHit = std::move(hitTest);
}
void InputSystem::SetInterfaceKeyTest(InterfaceKeyTest test) {
    S().interfaceKeys = std::move(test);
}
void InputSystem::QueueGamepadConnected(bool c) {
    // down carries the connected state for this kind.
    Push({QueuedInput::Kind::PadConnected, 0, c});
}
void InputSystem::QueueGamepadButton(GamepadButton b, bool down) {
    if (b < GamepadButton::Count) Push({QueuedInput::Kind::PadButton, static_cast<int>(b), down});
}
void InputSystem::QueueGamepadStick(GamepadStick s, Vector2 v) {
    Push({QueuedInput::Kind::PadStick, s == GamepadStick::Left ? 0 : 1, false, v});
}
void InputSystem::QueueGamepadTrigger(GamepadTrigger t, float v) {
    Push({QueuedInput::Kind::PadTrigger, t == GamepadTrigger::Left ? 0 : 1, false, Vector2{v, 0.f}});
}
void InputSystem::QueueTouch(int64_t id, TouchPhase phase, Vector2 position) {
    QueuedInput e{QueuedInput::Kind::Touch, 0, false, position};
    e.touchId = id;
    e.phase = phase;
    Push(e);
}
void InputSystem::QueueReleaseAll() {
    Push({QueuedInput::Kind::ReleaseAll});
}

// Plays one event into the devices. frame is the number of the running update, stamped on presses
// and releases so that they can be matched to it later.
void InputSystem::Apply(const QueuedInput& e, uint64_t frame) {
    Keyboard& kb = Keyboard::current();
    Mouse& mouse = Mouse::current();
    Gamepad& pad = Gamepad::current();
    auto setButton = [frame](bool* down, uint64_t* pressed, uint64_t* released, int i, bool d) {
        // Repeated downs or ups change nothing, so a held button keeps the frame of its first
        // press.
        if (down[i] == d) return;
        down[i] = d;
        (d ? pressed : released)[i] = frame;
    };
    switch (e.kind) {
        case QueuedInput::Kind::Key:
            // The mark outlives this update, so the release is swallowed even if it comes many
            // frames later, when the interface no longer wants keys.
            if (e.down && e.toInterface) {
                kb.toInterface_[e.code] = true;
                break;
            }
            if (!e.down && kb.toInterface_[e.code]) {
                kb.toInterface_[e.code] = false;  // the field's key ends unseen
                break;
            }
            kb.Set(static_cast<Key>(e.code), e.down, frame);
            break;
        case QueuedInput::Kind::MouseButton:
            if (e.down && e.toInterface) {
                mouse.toInterface_[e.code] = true;
                break;
            }
            if (!e.down && mouse.toInterface_[e.code]) {
                mouse.toInterface_[e.code] = false;  // the interface's press ends unseen
                break;
            }
            setButton(mouse.down_, mouse.pressedFrame_, mouse.releasedFrame_, e.code, e.down);
            break;
        case QueuedInput::Kind::MouseMove:
            // Motion adds up over the frame, while a position simply replaces the last one.
            mouse.delta_ += e.v;
            break;
        case QueuedInput::Kind::MousePosition:
            mouse.position_ = e.v;
            break;
        case QueuedInput::Kind::MouseScroll:
            if (!e.toInterface) mouse.scroll_ += e.v;
            break;
        case QueuedInput::Kind::PadConnected:
            // Counts pads, all of which feed this one state; the floor at zero absorbs a stray
            // disconnect. Going from two pads to one leaves a count of 1.
            pad.connected_ = std::max(0, pad.connected_ + (e.down ? 1 : -1));
            if (!pad.connected()) {
                for (int i = 0; i < kGamepadButtonCount; ++i)
                    setButton(pad.down_, pad.pressedFrame_, pad.releasedFrame_, i, false);
                pad.sticks_[0] = pad.sticks_[1] = Vector2{0.f};
                pad.triggers_[0] = pad.triggers_[1] = 0.f;
            }
            break;
        case QueuedInput::Kind::PadButton:
            // A claim on a button lasts no longer than the press it was made for.
            if (!e.down) pad.claimed_[e.code] = false;
            setButton(pad.down_, pad.pressedFrame_, pad.releasedFrame_, e.code, e.down);
            break;
        case QueuedInput::Kind::PadStick:
            // Each axis is limited separately, so a diagonal of (1, 1) passes with a length of
            // about 1.41.
            pad.sticks_[e.code] = ClampUnit(e.v);
            break;
        case QueuedInput::Kind::PadTrigger: {
            const float v = std::clamp(e.v.x, 0.f, 1.f);
            // A pull past the press point counts even when it is let go before the frame ends.
            if (pad.triggers_[e.code] < Gamepad::kTriggerPressPoint && v >= Gamepad::kTriggerPressPoint)
                pad.triggerPressedFrame_[e.code] = frame;
            pad.triggers_[e.code] = v;
            break;
        }
        case QueuedInput::Kind::Touch: {
            auto& list = Touchscreen::current().touches_;
            // Only a touch still in progress matches. One that ended earlier in this update stays
            // listed until the next, so a finger reusing its id gets an entry of its own.
            auto it = std::find_if(list.begin(), list.end(), [&](const Touch& t) {
                return t.touchId == e.touchId && t.isInProgress();
            });
            if (e.phase == TouchPhase::Began) {
                // A second Began for a live id is ignored, and a finger beyond the limit is
                // dropped; its later events find no entry and stop at the check below.
                if (it != list.end() || list.size() >= Touchscreen::kMaxTouches) break;
                Touch t;
                t.touchId = e.touchId;
                t.phase = TouchPhase::Began;
                t.position = t.startPosition = e.v;
                list.push_back(t);
                break;
            }
            if (it == list.end()) break;
            // Must come before the position is overwritten. Moves from x = 10 to 14 and then 20
            // within one frame add 4 and 6, giving a delta of 10.
            it->delta += e.v - it->position;
            it->position = e.v;
            // A finger that lands and moves in the same frame keeps Began, so its start is not
            // hidden; ending or cancelling does replace it.
            if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled)
                it->phase = e.phase;
            else if (it->phase != TouchPhase::Began)
                it->phase = TouchPhase::Moved;
            break;
        }
        // Buttons go through setButton so that those held get a release frame. The interface marks
        // are dropped too: a leftover mark would swallow the next release of that key or button.
        case QueuedInput::Kind::ReleaseAll:
            for (int i = 0; i < kKeyCount; ++i) {
                kb.Set(static_cast<Key>(i), false, frame);
                kb.toInterface_[i] = false;
            }
            for (int i = 0; i < kMouseButtonCount; ++i) {
                setButton(mouse.down_, mouse.pressedFrame_, mouse.releasedFrame_, i, false);
                mouse.toInterface_[i] = false;
            }
            for (int i = 0; i < kGamepadButtonCount; ++i) {
                setButton(pad.down_, pad.pressedFrame_, pad.releasedFrame_, i, false);
                pad.claimed_[i] = false;
            }
            pad.sticks_[0] = pad.sticks_[1] = Vector2{0.f};
            pad.triggers_[0] = pad.triggers_[1] = 0.f;
            for (Touch& t : Touchscreen::current().touches_)
                if (t.isInProgress()) t.phase = TouchPhase::Canceled;
            break;
    }
}

namespace {

// Stick, trigger and touch events do not count as motion here, so each of them gets its own
// evaluation.
bool IsMotion(const QueuedInput& e) {
    return e.kind == QueuedInput::Kind::MouseMove || e.kind == QueuedInput::Kind::MousePosition ||
           e.kind == QueuedInput::Kind::MouseScroll;
}

}  // namespace

void InputSystem::Update() {
    State& s = S();
    // Raised before any event is applied, so the frames stamped below equal updateCount() inside
    // callbacks.
    const uint64_t frame = ++s.updates;
    const double now = time();
    s.overflowReported = false;
    auto evaluateAll = [&s, now] {
        ++s.iterating;
        // Indexing with a fresh size check each turn survives callbacks that enable actions and so
        // grow the vector; those additions are evaluated in this same pass. Null entries are
        // actions disabled during a pass, and only the outermost pass sweeps them out.
        for (size_t i = 0; i < s.enabled.size(); ++i)
            if (InputAction* a = s.enabled[i]) a->Evaluate(now);
        if (--s.iterating == 0) std::erase(s.enabled, nullptr);
    };

    // Last frame's motion is over; fingers that lifted are gone.
    Mouse& mouse = Mouse::current();
    mouse.delta_ = mouse.scroll_ = Vector2{0.f};
    auto& touches = Touchscreen::current().touches_;
    std::erase_if(touches, [](const Touch& t) { return !t.isInProgress(); });
    // Runs after the lifted fingers are erased, so a remaining touch reads Stationary unless an
    // event below moves or ends it.
    for (Touch& t : touches) {
        t.delta = Vector2{0.f};
        t.phase = TouchPhase::Stationary;
    }

    // Input queued by callbacks during this update waits for the next one.
    std::vector<QueuedInput> events;
    events.swap(s.queue);
    // Actions are evaluated even without input, because their timing depends on the clock passed
    // in.
    if (events.empty()) {
        evaluateAll();
        return;
    }
    // The queue move, move, press, move leads to three evaluations: after the second move, after
    // the press and after the last move. The final event is always followed by one.
    for (size_t i = 0; i < events.size(); ++i) {
        Apply(events[i], frame);
        // Runs of motion are evaluated once, at their end; presses and releases each on their own.
        if (IsMotion(events[i]) && i + 1 < events.size() && IsMotion(events[i + 1])) continue;
        evaluateAll();
    }
}

bool InputSystem::cursorLocked() {
    return S().cursorLocked;
}
bool InputSystem::cursorVisible() {
    return S().cursorVisible;
}
void InputSystem::SetCursorLocked(bool locked) {
    State& s = S();
    if (s.cursorLocked == locked) return;
    s.cursorLocked = locked;
    // Invoked after the new value is stored and only on a real change, so listeners that query the
    // state see it updated.
    s.cursorChanged.Invoke(s.cursorLocked, s.cursorVisible);
}
void InputSystem::SetCursorVisible(bool visible) {
    State& s = S();
    if (s.cursorVisible == visible) return;
    s.cursorVisible = visible;
    s.cursorChanged.Invoke(s.cursorLocked, s.cursorVisible);
}
Event<bool, bool>& InputSystem::cursorStateChanged() {
    return S().cursorChanged;
}

// Enabled actions, the update count, both interface tests and the cursor listeners survive. The
// cursor flags are set directly, without invoking cursorChanged.
void InputSystem::Reset() {
    State& s = S();
    s.queue.clear();
    s.queuedPositionKnown = false;
    Keyboard::current().Clear();
    Mouse::current().Clear();
    Gamepad::current() = Gamepad{};
    Touchscreen::current().Clear();
    s.cursorLocked = false;
    s.cursorVisible = true;
}

// Adding an action twice has no effect, so it is evaluated once per pass. The pointer is kept as
// is: an action must be removed before it is destroyed.
void InputSystem::AddEnabled(InputAction* a) {
    State& s = S();
    if (std::find(s.enabled.begin(), s.enabled.end(), a) == s.enabled.end()) s.enabled.push_back(a);
}
void InputSystem::RemoveEnabled(InputAction* a) {
    State& s = S();
    auto it = std::find(s.enabled.begin(), s.enabled.end(), a);
    if (it == s.enabled.end()) return;
    // Erasing during a pass would shift later entries down and make the loop skip one, so the slot
    // is only emptied. Enabling the action again before the sweep appends it at the end.
    if (s.iterating > 0)
        *it = nullptr;
    else
        s.enabled.erase(it);
}

}  // namespace demolab
