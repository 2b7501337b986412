#pragma once
// An action asset loaded from JSON: action maps, their actions and bindings, and control schemes.
// Every wrapper loads its own copy, so enabling one leaves the others alone.
//
// {
//   "name": "PlayerInputActions",
//   "maps": [ { "name": "Player", "id": "...",
//       "actions": [ { "name": "Move", "type": "Button", "id": "...", "expectedControlType": "Vector2",
//                      "processors": "", "interactions": "", "initialStateCheck": false } ],
//       "bindings": [ { "name": "WASD", "id": "...", "path": "2DVector", "action": "Move",
//                       "isComposite": true },
//                     { "name": "up", "id": "...", "path": "<Keyboard>/w", "groups": "Keyboard",
//                       "action": "Move", "isPartOfComposite": true }, ... ] } ],
//   "controlSchemes": [ { "name": "Keyboard", "bindingGroup": "Keyboard",
//       "devices": [ { "devicePath": "<Keyboard>", "isOptional": false } ] } ]
// }
//
// Faulty parts (unknown control path, action, composite, part, interaction or processor) are
// logged with the file and binding and left out; the rest loads. Unreadable JSON gives an empty asset.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputActionMap.h"
#include "platform/input/InputControl.h"

namespace demolab {

struct InputControlScheme {
    struct Device {
        std::string devicePath;  // "<Keyboard>"
        bool isOptional = false;
    };
    std::string name;
    std::string bindingGroup;
    std::vector<Device> devices;
};

class InputActionAsset {
  public:
    // `source` names the asset in log lines (a file name).
    static std::unique_ptr<InputActionAsset> FromJson(std::string_view json, std::string_view source);
    static std::unique_ptr<InputActionAsset> LoadFromFile(const std::string& path);
    // A file under the content folder ($DEMOLAB_CONTENT, else ./content), e.g. "input/DemolabControls.json".
    static std::unique_ptr<InputActionAsset> LoadFromContent(const std::string& relativePath);
    // The game's control asset (content/input/DemolabControls.json), built into the program.
    static std::string_view BuiltInControlsJson();

    ~InputActionAsset();
    InputActionAsset(const InputActionAsset&) = delete;
    InputActionAsset& operator=(const InputActionAsset&) = delete;

    const std::string& name() const { return name_; }
    const std::string& source() const { return source_; }
    // Number of faults logged while loading (0 for a clean asset).
    int loadProblems() const { return loadProblems_; }

    void Enable();
    void Disable();
    bool enabled() const;

    const std::vector<std::unique_ptr<InputActionMap>>& actionMaps() const { return maps_; }
    InputActionMap* FindActionMap(std::string_view nameOrId) const;
    // "Map/Action", or an action name (or id) searched in every map; null when missing.
    InputAction* FindAction(std::string_view name) const;
    // Binding by id: the map and index in its list; false when missing.
    bool FindBinding(std::string_view id, InputActionMap** map, int* index) const;

    const std::vector<InputControlScheme>& controlSchemes() const { return schemes_; }
    int FindControlSchemeIndex(std::string_view name) const;  // -1 when missing

    // Applies to every map (a map's own mask applies as well).
    void SetBindingMask(std::optional<std::string> group);
    const std::optional<std::string>& bindingMask() const { return bindingMask_; }
    // Only bindings to these devices take part; nullopt: every device.
    void SetDevices(std::optional<std::vector<DeviceKind>> devices);
    const std::optional<std::vector<DeviceKind>>& devices() const { return devices_; }

  private:
    friend class InputAction;
    friend class InputActionMap;
    InputActionAsset() = default;
    void Problem(const std::string& text);  // a fault of the file, named with its place there
    void RefreshActive();
    std::string name_;
    std::string source_;
    std::vector<std::unique_ptr<InputActionMap>> maps_;
    std::vector<InputControlScheme> schemes_;
    std::optional<std::string> bindingMask_;
    std::optional<std::vector<DeviceKind>> devices_;
    int loadProblems_ = 0;
};

}  // namespace demolab
