#pragma once
// A named set of actions and their bindings inside an asset; enabled and disabled as a whole.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Event.h"
#include "platform/input/InputAction.h"

namespace demolab {

class InputActionMap {
  public:
    InputActionMap(InputActionAsset* asset, std::string name, std::string id);
    InputActionMap(const InputActionMap&) = delete;
    InputActionMap& operator=(const InputActionMap&) = delete;

    const std::string& name() const { return name_; }
    const std::string& id() const { return id_; }
    InputActionAsset* asset() const { return asset_; }

    void Enable();
    void Disable();
    bool enabled() const;  // any of its actions enabled

    // By name (case-insensitive) or id; null when missing.
    InputAction* FindAction(std::string_view nameOrId) const;
    const std::vector<std::unique_ptr<InputAction>>& actions() const { return actions_; }
    const std::vector<InputBinding>& bindings() const { return bindings_; }

    // Only bindings of this group (plus those in no group) take part; nullopt: all.
    void SetBindingMask(std::optional<std::string> group);
    const std::optional<std::string>& bindingMask() const { return bindingMask_; }

    // Every started/performed/canceled callback of the map's actions, after the action's own.
    Event<const InputAction::CallbackContext&> actionTriggered;

  private:
    friend class InputActionAsset;
    friend class InputAction;
    InputActionAsset* asset_;
    std::string name_;
    std::string id_;
    std::vector<std::unique_ptr<InputAction>> actions_;
    std::vector<InputBinding> bindings_;
    std::optional<std::string> bindingMask_;
};

}  // namespace demolab
