#pragma once
// An action: a named input the game polls (ReadValue, IsPressed, WasPressedThisFrame) or subscribes
// to (started / performed / canceled). Its value comes from its bindings; when several bindings
// are actuated, the one with the largest magnitude drives the action.
//
// Phases: a button action starts and performs when a binding crosses its press point (0.5) and is
// canceled on release; a value action starts on the first non-zero value, performs on every change
// and is canceled when it returns to zero; a pass-through action performs on every change of any
// binding. Interactions on a binding (press, hold, tap) replace those rules for that binding.
// Disabling an action that is in progress cancels it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/input/InputComposite.h"
#include "platform/input/InputControl.h"
#include "platform/input/InputInteraction.h"
#include "platform/input/InputProcessor.h"

namespace demolab {

class InputActionMap;
class InputActionAsset;

enum class InputActionType { Button, Value, PassThrough };
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

// One binding as written in the asset. Composite parts follow their composite in the map's list.
struct InputBinding {
    std::string id;
    std::string name;  // a composite's name, or a part's name ("up", "negative")
    std::string path;  // control path, or composite name with parameters ("2DVector(mode=2)")
    std::string interactions;
    std::string processors;
    std::string groups;  // binding groups separated by ';'
    std::string action;
    bool isComposite = false;
    bool isPartOfComposite = false;

    bool InGroup(std::string_view group) const;  // case-insensitive
};

class InputAction {
  public:
    struct CallbackContext {
        InputAction* action = nullptr;
        InputActionPhase phase = InputActionPhase::Waiting;
        InputValue value;
        double time = 0;
        std::string_view controlPath;  // the control (or composite) that caused it

        template <class T>
        T ReadValue() const {
            if constexpr (std::is_same_v<T, float>)
                return value.is2D ? value.magnitude() : value.v.x;
            else if constexpr (std::is_same_v<T, Vector2>)
                return value.v;
            else
                static_assert(std::is_same_v<T, float> || std::is_same_v<T, Vector2>, "float or Vector2");
        }
        bool ReadValueAsButton() const { return value.magnitude() >= 0.5f; }
        bool started() const { return phase == InputActionPhase::Started; }
        bool performed() const { return phase == InputActionPhase::Performed; }
        bool canceled() const { return phase == InputActionPhase::Canceled; }
    };

    InputAction(InputActionMap* map, std::string name, std::string id, InputActionType type);
    ~InputAction();
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    const std::string& name() const { return name_; }
    const std::string& id() const { return id_; }
    InputActionType type() const { return type_; }
    InputActionMap* actionMap() const { return map_; }
    std::string expectedControlType;
    bool initialStateCheck = false;  // react to controls already held when enabled
    float pressPoint = 0.5f;

    void Enable();
    void Disable();  // cancels an action in progress
    bool enabled() const { return enabled_; }
    InputActionPhase phase() const { return phase_; }

    // Polling. A float read of a 2D value gives its length; a 2D read of a float gives (x, 0).
    template <class T>
    T ReadValue() const {
        CallbackContext c;
        c.value = value_;
        return c.ReadValue<T>();
    }
    float magnitude() const { return value_.magnitude(); }
    bool IsPressed() const { return pressed_; }
    bool WasPressedThisFrame() const;
    bool WasReleasedThisFrame() const;
    bool WasPerformedThisFrame() const;

    Event<const CallbackContext&> started;
    Event<const CallbackContext&> performed;
    Event<const CallbackContext&> canceled;

    // Indices into the map's binding list of this action's own bindings (composites and plain ones).
    const std::vector<int>& bindingIndices() const { return bindingIndices_; }

  private:
    friend class InputActionMap;
    friend class InputActionAsset;
    friend class InputSystem;

    struct PartControl {
        int part = 0;
        InputControl control;
        std::vector<InputProcessor> processors;
        int bindingIndex = 0;
        bool active = true;
    };
    struct Binding {
        int bindingIndex = 0;
        std::string path;
        std::vector<InputControl> control;  // one, or none for a composite
        std::unique_ptr<InputComposite> composite;
        std::vector<PartControl> parts;
        std::vector<InputProcessor> processors;
        std::vector<InputInteraction> interactions;
        bool active = true;
        // Run-time state.
        InputValue value;
        bool pressed = false;
        InputActionPhase interactionPhase = InputActionPhase::Waiting;
        double pressTime = 0;
        InputValue Read() const;
    };

    void AddBinding(Binding b) { bindings_.push_back(std::move(b)); }
    void RefreshActive();  // after a binding mask or device list changed
    void Evaluate(double now);
    void RunInteraction(Binding& b, bool wasPressed, double now);
    void Emit(InputActionPhase phase, InputValue value, std::string_view controlPath, double now);
    void ResetState();

    InputActionMap* map_;
    std::string name_;
    std::string id_;
    InputActionType type_;
    std::vector<InputProcessor> processors_;
    std::vector<InputInteraction> interactions_;  // apply to bindings without their own
    std::vector<Binding> bindings_;
    std::vector<int> bindingIndices_;

    bool enabled_ = false;
    InputActionPhase phase_ = InputActionPhase::Disabled;
    InputValue value_;
    InputValue defaultValue_;  // value of the bindings without interactions, for the default rules
    bool pressed_ = false;
    bool defaultPressed_ = false;
    uint64_t pressedFrame_ = 0, releasedFrame_ = 0, performedFrame_ = 0;
};

}  // namespace demolab
