/*
 * Turns the readings of an action's bindings into a polled value and an ordered series of started,
 * performed and canceled events. Enable takes a baseline and registers the action with
 * InputSystem. Evaluate then reads the bindings, updates the polled state and collects
 * transitions, and hands them to Emit last, so that callbacks see finished state. Bindings with an
 * interaction produce their own transitions, while the others share one set of default rules
 * through defaultValue_ and defaultPressed_. Disable undoes the registration and cancels what was
 * in progress.
 */
#include "platform/input/InputAction.h"

#include <exception>

#include "platform/core/Log.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputActionMap.h"
#include "platform/input/InputSystem.h"

namespace demolab {
namespace {
// A press ends when the actuation falls below this share of the press point (no chatter on triggers).
constexpr float kReleaseShare = 0.75f;

// A phase change queued during Evaluate. The path is a view into the binding's own string, so the
// action's binding list must not change before the queue has been emitted.
struct Transition {
    InputActionPhase phase;
    InputValue value;
    std::string_view path;
};

const char* PhaseName(InputActionPhase p) {
    switch (p) {
        case InputActionPhase::Started:
            return "started";
        case InputActionPhase::Performed:
            return "performed";
        case InputActionPhase::Canceled:
            return "canceled";
        default:
            return "";
    }
}
}  // namespace

bool InputBinding::InGroup(std::string_view group) const {
    if (groups.empty()) return true;  // a binding in no group serves every scheme
    std::string_view rest = groups;
    while (true) {
        // With groups "Keyboard;Gamepad" the first pass compares "Keyboard", then drops it and the
        // semicolon (9 characters) and compares "Gamepad". For the last entry find gives npos, and
        // substr(0, npos) takes the whole rest.
        const size_t semi = rest.find(';');
        if (EqualsIgnoreCase(rest.substr(0, semi), group)) return true;
        if (semi == std::string_view::npos) return false;
        rest.remove_prefix(semi + 1);
    }
}

InputAction::InputAction(InputActionMap* map, std::string name, std::string id, InputActionType type)
    : map_(map), name_(std::move(name)), id_(std::move(id)), type_(type) {}

InputAction::~InputAction() {
    // Unregisters an enabled action before it dies; unlike Disable, this sends no canceled event.
    if (enabled_) InputSystem::RemoveEnabled(this);
}

// Gives the binding's value before the action's own processors, which the callers apply. A
// composite asks ctx for its parts by number; a plain binding reads its one control.
InputValue InputAction::Binding::Read() const {
    InputValue v;
    if (composite) {
        struct Parts final : CompositeContext {
            const Binding* b = nullptr;
            InputValue ReadPart(int part) const override {
                InputValue best;
                // If several controls feed the same part, the strongest wins and a tie keeps the
                // earlier one. With no active control the part reads as a default value.
                float bestMag = -1.f;
                for (const PartControl& p : b->parts) {
                    if (p.part != part || !p.active) continue;
                    InputValue pv = ApplyProcessors(p.processors, p.control.Read());
                    if (pv.magnitude() > bestMag) {
                        best = pv;
                        bestMag = pv.magnitude();
                    }
                }
                return best;
            }
        } ctx;
        ctx.b = this;
        v = composite->Evaluate(ctx);
    } else if (!control.empty()) {
        v = control.front().Read();
    }
    // Part processors have already run inside ReadPart; these shape the combined value.
    return ApplyProcessors(processors, v);
}

// Leaves the frame stamps alone, so a press or release from the current update can still be polled
// after Disable.
void InputAction::ResetState() {
    value_ = defaultValue_ = InputValue{};
    pressed_ = defaultPressed_ = false;
    for (Binding& b : bindings_) {
        b.value = InputValue{};
        b.pressed = false;
        b.interactionPhase = InputActionPhase::Waiting;
        b.pressTime = 0;
    }
}

// Recomputes which bindings take part. The asset's mask, the map's mask and the device list must
// all let a binding through; an unset one lets everything pass. Inactive bindings stay in the list
// and read as zero in Evaluate.
void InputAction::RefreshActive() {
    const InputActionAsset* asset = map_->asset();
    auto matches = [&](int bindingIndex, const DeviceKind* device) {
        const InputBinding& ib = map_->bindings_[static_cast<size_t>(bindingIndex)];
        if (asset->bindingMask_ && !ib.InGroup(*asset->bindingMask_)) return false;
        if (map_->bindingMask_ && !ib.InGroup(*map_->bindingMask_)) return false;
        if (device && asset->devices_) {
            bool found = false;
            for (DeviceKind d : *asset->devices_) found = found || d == *device;
            if (!found) return false;
        }
        return true;
    };
    for (Binding& b : bindings_) {
        if (b.composite) {
            bool any = false;
            for (PartControl& p : b.parts) {
                const DeviceKind d = p.control.device();
                p.active = matches(p.bindingIndex, &d);
                any = any || p.active;
            }
            // A composite has no device of its own, so it is matched by its groups alone, and it
            // needs at least one active part.
            b.active = any && matches(b.bindingIndex, nullptr);
        } else {
            const DeviceKind d = b.control.front().device();
            b.active = matches(b.bindingIndex, &d);
        }
    }
}

void InputAction::Enable() {
    if (enabled_) return;
    enabled_ = true;
    phase_ = InputActionPhase::Waiting;
    ResetState();
    RefreshActive();
    // Without the initial-state check, controls already held count as the baseline: nothing starts
    // until they change. Polling still sees them.
    InputValue best;
    float bestMag = -1.f, bestDefaultMag = -1.f;
    for (Binding& b : bindings_) {
        const InputValue now = b.active ? ApplyProcessors(processors_, b.Read()) : InputValue{};
        if (now.magnitude() > bestMag) {
            best = now;
            bestMag = now.magnitude();
        }
        if (initialStateCheck) {
            // A zero baseline makes a control that is already held look like a fresh change to the
            // next Evaluate.
            b.value = InputValue{{0.f, 0.f}, now.is2D};
            continue;
        }
        b.value = now;
        const bool hasInteraction = !b.interactions.empty() || !interactions_.empty();
        const float pp = !b.interactions.empty()  ? b.interactions.front().pressPoint
                         : !interactions_.empty() ? interactions_.front().pressPoint
                                                  : pressPoint;
        // Marking a held binding as pressed keeps Evaluate from seeing a press edge, so an
        // interaction stays idle until the control is released and pressed again.
        b.pressed = now.magnitude() >= pp;
        if (!hasInteraction && now.magnitude() > bestDefaultMag) {
            defaultValue_ = now;
            bestDefaultMag = now.magnitude();
        }
    }
    if (!initialStateCheck) {
        value_ = best;
        // No frame stamp is set: a control already held makes IsPressed true without counting as
        // pressed this frame.
        pressed_ = value_.magnitude() >= pressPoint;
        defaultPressed_ = defaultValue_.magnitude() >= pressPoint;
    }
    InputSystem::AddEnabled(this);
}

void InputAction::Disable() {
    if (!enabled_) return;
    enabled_ = false;
    InputSystem::RemoveEnabled(this);
    const bool inProgress = phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed;
    // Kept from before the reset, to tell whether the canceled event carries a 1D or a 2D zero.
    const InputValue last = value_;
    // State is cleared before the callback runs, so a handler that enables the action again keeps
    // the baseline it takes.
    ResetState();
    phase_ = InputActionPhase::Disabled;
    if (inProgress) {
        Emit(InputActionPhase::Canceled, InputValue{{0.f, 0.f}, last.is2D}, {}, InputSystem::time());
        if (!enabled_) phase_ = InputActionPhase::Disabled;
    }
}

bool InputAction::WasPressedThisFrame() const {
    return InputSystem::updateCount() > 0 && pressedFrame_ == InputSystem::updateCount();
}
bool InputAction::WasReleasedThisFrame() const {
    return InputSystem::updateCount() > 0 && releasedFrame_ == InputSystem::updateCount();
}
bool InputAction::WasPerformedThisFrame() const {
    // Emit stamps the frame before it calls anyone, so this already holds inside a performed
    // callback.
    return InputSystem::updateCount() > 0 && performedFrame_ == InputSystem::updateCount();
}

void InputAction::Evaluate(double now) {
    if (!enabled_) return;
    const uint64_t frame = InputSystem::updateCount();

    // 1. Read every binding; the largest magnitude drives the action's value.
    std::vector<Transition> out;
    InputValue best, bestDefault;
    float bestMag = -1.f, bestDefaultMag = -1.f;
    std::string_view bestDefaultPath;
    for (Binding& b : bindings_) {
        // A binding masked out while held now reads zero, so it goes through the normal release
        // instead of staying pressed.
        const InputValue v =
            b.active ? ApplyProcessors(processors_, b.Read()) : InputValue{{0.f, 0.f}, b.value.is2D};
        const bool changed = !(v == b.value);
        const bool wasPressed = b.pressed;
        const InputInteraction* inter = !b.interactions.empty()  ? &b.interactions.front()
                                        : !interactions_.empty() ? &interactions_.front()
                                                                 : nullptr;
        const float pp = inter ? inter->pressPoint : pressPoint;
        const float m = v.magnitude();
        // Two thresholds: with a press point of 0.5 the binding presses at 0.5, stays pressed at
        // 0.4 and releases below 0.375.
        if (!b.pressed && m >= pp)
            b.pressed = true;
        else if (b.pressed && m < pp * kReleaseShare)
            b.pressed = false;
        b.value = v;
        if (m > bestMag) {
            best = v;
            bestMag = m;
        }
        if (inter) {
            // 2a. Interactions drive the phases themselves.
            auto push = [&](InputActionPhase ph) { out.push_back({ph, b.value, b.path}); };
            const bool pressedNow = !wasPressed && b.pressed, releasedNow = wasPressed && !b.pressed;
            switch (inter->kind) {
                // PressOnly sends started and performed on the press and canceled on the release.
                // ReleaseOnly sends started on the press and performed on the release. Any other
                // behavior performs at both.
                case InputInteraction::Kind::Press:
                    if (pressedNow) {
                        push(InputActionPhase::Started);
                        if (inter->behavior != PressBehavior::ReleaseOnly) push(InputActionPhase::Performed);
                        // Also set for ReleaseOnly, which has not performed yet: it marks that a
                        // press is open and that its release counts.
                        b.interactionPhase = InputActionPhase::Performed;
                    } else if (releasedNow && b.interactionPhase != InputActionPhase::Waiting) {
                        if (inter->behavior == PressBehavior::PressOnly) {
                            push(InputActionPhase::Canceled);
                        } else {
                            push(InputActionPhase::Performed);
                            // Returns the action to Waiting without a callback, because the
                            // gesture ended by performing.
                            push(InputActionPhase::Waiting);
                        }
                        b.interactionPhase = InputActionPhase::Waiting;
                    }
                    break;
                case InputInteraction::Kind::Hold:
                    if (pressedNow) {
                        push(InputActionPhase::Started);
                        b.interactionPhase = InputActionPhase::Started;
                        b.pressTime = now;
                    }
                    // With a duration of 0.5 s and a press at 10.0, the first update at 10.5 or
                    // later performs. The phase then moves on, so this happens once per press.
                    if (b.pressed && b.interactionPhase == InputActionPhase::Started &&
                        now - b.pressTime >= inter->duration) {
                        push(InputActionPhase::Performed);
                        b.interactionPhase = InputActionPhase::Performed;
                    }
                    // Reached after performing too, so a completed hold still ends with canceled.
                    if (releasedNow && b.interactionPhase != InputActionPhase::Waiting) {
                        push(InputActionPhase::Canceled);
                        b.interactionPhase = InputActionPhase::Waiting;
                    }
                    break;
                case InputInteraction::Kind::Tap:
                    if (pressedNow) {
                        push(InputActionPhase::Started);
                        b.interactionPhase = InputActionPhase::Started;
                        b.pressTime = now;
                    }
                    // With a duration of 0.2 s and a press at 5.0, a release at 5.1 performs.
                    // Still held at 5.3, the tap is canceled at once, and the later release finds
                    // the phase at Waiting and does nothing.
                    if (b.interactionPhase == InputActionPhase::Started) {
                        if (releasedNow && now - b.pressTime <= inter->duration) {
                            push(InputActionPhase::Performed);
                            push(InputActionPhase::Waiting);
                            b.interactionPhase = InputActionPhase::Waiting;
                        } else if (releasedNow || now - b.pressTime > inter->duration) {
                            push(InputActionPhase::Canceled);
                            b.interactionPhase = InputActionPhase::Waiting;
                        }
                    }
                    break;
            }
        } else if (type_ == InputActionType::PassThrough) {
            // 2b. Pass-through: every change of any binding performs, with that binding's value.
            if (changed) out.push_back({InputActionPhase::Performed, v, b.path});
        } else if (m > bestDefaultMag) {
            // Feeds the default rules in 2c. Bindings with interactions are kept out, so one press
            // is not handled by both sets of rules.
            bestDefault = v;
            bestDefaultMag = m;
            bestDefaultPath = b.path;
        }
    }
    // Polling draws on bindings with and without interactions, so an action can read as pressed
    // while its hold has not performed yet.
    value_ = best;
    {
        // Works on the combined value: if a second binding is held while the first is let go, the
        // value stays up and no new press is stamped.
        const float m = value_.magnitude();
        if (!pressed_ && m >= pressPoint) {
            pressed_ = true;
            pressedFrame_ = frame;
        } else if (pressed_ && m < pressPoint * kReleaseShare) {
            pressed_ = false;
            releasedFrame_ = frame;
        }
    }

    // 2c. Default rules of button and value actions, over the bindings without interactions.
    if (type_ != InputActionType::PassThrough && bestDefaultMag >= 0.f) {
        // phase_ still holds the phase from before this update, so the queued transitions are
        // replayed to learn where they will leave it. A canceled ends in Waiting, as it does in
        // Emit.
        InputActionPhase ph = phase_;
        for (const Transition& t : out)
            ph = t.phase == InputActionPhase::Canceled ? InputActionPhase::Waiting : t.phase;
        const bool inProgress = ph == InputActionPhase::Started || ph == InputActionPhase::Performed;
        const float m = bestDefault.magnitude();
        auto push = [&](InputActionPhase p) { out.push_back({p, bestDefault, bestDefaultPath}); };
        if (type_ == InputActionType::Value) {
            // A stick reading 0, 0.3, 0.3, 0.6, 0 gives started and performed, then nothing, then
            // performed, then canceled.
            if (!(bestDefault == defaultValue_)) {
                if (m > 0.f) {
                    if (!inProgress) push(InputActionPhase::Started);
                    push(InputActionPhase::Performed);
                } else if (inProgress) {
                    push(InputActionPhase::Canceled);
                }
            }
        } else if (!defaultPressed_ && m >= pressPoint) {
            defaultPressed_ = true;
            // A trigger that paused at 0.2 has already sent started, so crossing 0.5 adds just
            // performed; a key jumping from 0 to 1 sends both in one update.
            if (!inProgress) push(InputActionPhase::Started);
            push(InputActionPhase::Performed);
        } else if (defaultPressed_ && m < pressPoint * kReleaseShare) {
            defaultPressed_ = false;
            if (m == 0.f && inProgress) push(InputActionPhase::Canceled);
        } else if (!defaultPressed_ && m > 0.f && !inProgress) {
            push(InputActionPhase::Started);  // a trigger or stick on its way to the press point
        } else if (!defaultPressed_ && m == 0.f && ph == InputActionPhase::Started) {
            push(InputActionPhase::Canceled);
        }
        defaultValue_ = bestDefault;
    }

    // 3. Callbacks, in order. One of them may disable the action: then the rest is dropped.
    for (const Transition& t : out) {
        // Several bindings may start while the action is already started; subscribers hear of it
        // once.
        if (t.phase == InputActionPhase::Started && phase_ == InputActionPhase::Started) continue;
        Emit(t.phase, t.value, t.path, now);
        if (!enabled_) return;
    }
}

void InputAction::Emit(InputActionPhase phase, InputValue value, std::string_view controlPath, double now) {
    // Waiting is a silent reset: no callback, and a disabled action stays disabled.
    if (phase == InputActionPhase::Waiting) {
        if (enabled_) phase_ = InputActionPhase::Waiting;
        return;
    }
    // Set before the calls, so a handler that polls the action sees the phase it is being told
    // about.
    phase_ = phase;
    if (phase == InputActionPhase::Performed) performedFrame_ = InputSystem::updateCount();
    CallbackContext ctx;
    ctx.action = this;
    ctx.phase = phase;
    ctx.value = value;
    ctx.time = now;
    ctx.controlPath = controlPath;
    Event<const CallbackContext&>& ev = phase == InputActionPhase::Started     ? started
                                        : phase == InputActionPhase::Performed ? performed
                                                                               : canceled;
    // An exception is logged and goes no further, so the map's subscribers are still called and
    // the rest of the update runs.
    auto guarded = [&](Event<const CallbackContext&>& e) {
        try {
            e.Invoke(ctx);
        } catch (const std::exception& ex) {
            Log::Error("Input action \"" + map_->name() + "/" + name_ + "\": a " + PhaseName(phase) +
                       " callback failed: " + ex.what());
        } catch (...) {
            Log::Error("Input action \"" + map_->name() + "/" + name_ + "\": a " + PhaseName(phase) +
                       " callback failed");
        }
    };
    guarded(ev);
    guarded(map_->actionTriggered);
    // Canceled is a passing phase. The check on phase_ leaves alone a phase that a handler has set
    // by enabling or disabling the action.
    if (phase == InputActionPhase::Canceled && phase_ == InputActionPhase::Canceled)
        phase_ = enabled_ ? InputActionPhase::Waiting : InputActionPhase::Disabled;
}

}  // namespace demolab
