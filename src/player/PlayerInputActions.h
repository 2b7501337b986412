#pragma once
// The game's input action asset "PlayerInputActions" (content/input/DemolabControls.json, built
// into the program) behind named accessors. Each component that reads input owns its own wrapper,
// so enabling the controller's copy leaves the shooting component's copy alone.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputAction.h"
#include "platform/input/InputActionAsset.h"

namespace demolab {

class PlayerInputActions {
  public:
    // Receives the started, performed and canceled events of every action of the map "Player".
    class IPlayerActions {
      public:
        virtual ~IPlayerActions() = default;
        virtual void OnMove(const InputAction::CallbackContext&) {}
        virtual void OnElevate(const InputAction::CallbackContext&) {}
        virtual void OnSpeedUp(const InputAction::CallbackContext&) {}
        virtual void OnRotationX(const InputAction::CallbackContext&) {}
        virtual void OnRotationY(const InputAction::CallbackContext&) {}
        virtual void OnShoot(const InputAction::CallbackContext&) {}
        virtual void OnAlternativeShoot(const InputAction::CallbackContext&) {}
        virtual void OnCrouch(const InputAction::CallbackContext&) {}
        virtual void OnJump(const InputAction::CallbackContext&) {}
    };

    // The map "Player": one accessor per action.
    class PlayerActions {
      public:
        InputAction* Move() const { return owner_->move_; }
        InputAction* Elevate() const { return owner_->elevate_; }
        InputAction* SpeedUp() const { return owner_->speedUp_; }
        InputAction* RotationX() const { return owner_->rotationX_; }
        InputAction* RotationY() const { return owner_->rotationY_; }
        InputAction* Shoot() const { return owner_->shoot_; }
        InputAction* AlternativeShoot() const { return owner_->alternativeShoot_; }
        InputAction* Crouch() const { return owner_->crouch_; }
        InputAction* Jump() const { return owner_->jump_; }
        InputActionMap* Get() const { return owner_->map_; }
        void Enable() const;
        void Disable() const;
        bool enabled() const;
        // Replaces the callback object (null: none). The object must outlive the wrapper or be
        // replaced before it goes.
        void SetCallbacks(IPlayerActions* callbacks) const;

      private:
        friend class PlayerInputActions;
        explicit PlayerActions(PlayerInputActions* owner) : owner_(owner) {}
        PlayerInputActions* owner_;
    };

    // Loads the built-in asset. A missing map or action is logged as an error; its accessor then
    // reads as null and callers skip it.
    PlayerInputActions();
    // The same from other JSON text (tests, a modified asset); `source` names it in log lines.
    PlayerInputActions(std::string_view json, std::string_view source);
    ~PlayerInputActions();
    PlayerInputActions(const PlayerInputActions&) = delete;
    PlayerInputActions& operator=(const PlayerInputActions&) = delete;

    InputActionAsset& asset() const { return *asset_; }
    PlayerActions Player() { return PlayerActions(this); }

    void Enable();
    void Disable();
    bool enabled() const;

    void SetBindingMask(std::optional<std::string> group) { asset_->SetBindingMask(std::move(group)); }
    const std::optional<std::string>& bindingMask() const { return asset_->bindingMask(); }
    void SetDevices(std::optional<std::vector<DeviceKind>> devices) {
        asset_->SetDevices(std::move(devices));
    }
    const std::optional<std::vector<DeviceKind>>& devices() const { return asset_->devices(); }
    const std::vector<InputControlScheme>& controlSchemes() const { return asset_->controlSchemes(); }
    // Looked up once, then by index. Null when the asset has no such scheme.
    const InputControlScheme* KeyboardScheme();
    const InputControlScheme* GamePadScheme();

    InputAction* FindAction(std::string_view nameOrId) const { return asset_->FindAction(nameOrId); }
    bool FindBinding(std::string_view id, InputActionMap** map, int* index) const {
        return asset_->FindBinding(id, map, index);
    }

  private:
    void Bind();
    InputAction* Require(std::string_view name);
    const InputControlScheme* SchemeAt(int& cache, std::string_view name);
    void Forward(const InputAction::CallbackContext& c);

    std::unique_ptr<InputActionAsset> asset_;
    InputActionMap* map_ = nullptr;
    InputAction* move_ = nullptr;
    InputAction* elevate_ = nullptr;
    InputAction* speedUp_ = nullptr;
    InputAction* rotationX_ = nullptr;
    InputAction* rotationY_ = nullptr;
    InputAction* shoot_ = nullptr;
    InputAction* alternativeShoot_ = nullptr;
    InputAction* crouch_ = nullptr;
    InputAction* jump_ = nullptr;
    int keyboardSchemeIndex_ = -2;  // -2: not looked up yet, -1: missing
    int gamePadSchemeIndex_ = -2;
    IPlayerActions* callbacks_ = nullptr;
    Event<const InputAction::CallbackContext&>::Id forwardId_ = 0;
};

}  // namespace demolab

namespace demolab {

// Owns one wrapper; a copy starts empty. Components are copied from templates, and each copy makes
// its own wrapper when it wakes.
template <class T>
class OwnedInputs {
  public:
    OwnedInputs() = default;
    OwnedInputs(const OwnedInputs&) {}
    OwnedInputs& operator=(const OwnedInputs&) { return *this; }
    void Create() { p_ = std::make_unique<T>(); }
    T* get() const { return p_.get(); }
    T* operator->() const { return p_.get(); }
    explicit operator bool() const { return p_ != nullptr; }

  private:
    std::unique_ptr<T> p_;
};

}  // namespace demolab
