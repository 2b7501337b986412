/*
 * Passes enabling, disabling and binding mask changes on to each action of the map; the map keeps
 * no enabled flag but asks its actions.
 */
#include "platform/input/InputActionMap.h"

#include "platform/input/InputActionAsset.h"

namespace demolab {

InputActionMap::InputActionMap(InputActionAsset* asset, std::string name, std::string id)
    : asset_(asset), name_(std::move(name)), id_(std::move(id)) {}

void InputActionMap::Enable() {
    for (auto& a : actions_) a->Enable();
}
void InputActionMap::Disable() {
    for (auto& a : actions_) a->Disable();
}
bool InputActionMap::enabled() const {
    for (auto& a : actions_)
        if (a->enabled()) return true;
    return false;
}

// The first match in list order wins; names ignore case, ids do not, and an empty id is never
// matched.
InputAction* InputActionMap::FindAction(std::string_view nameOrId) const {
    for (auto& a : actions_)
        if (EqualsIgnoreCase(a->name(), nameOrId) || (!a->id().empty() && a->id() == nameOrId))
            return a.get();
    return nullptr;
}

void InputActionMap::SetBindingMask(std::optional<std::string> group) {
    // Stored before the refresh, so actions that look at the map's mask see the new group.
    bindingMask_ = std::move(group);
    for (auto& a : actions_) a->RefreshActive();
}

}  // namespace demolab
