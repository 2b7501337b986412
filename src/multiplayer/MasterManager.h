#pragma once
// The online data asset: the settings and the registry of templates that have networked copies
// (the player's avatar). SingltonReferensces keeps it loaded from the scene.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "multiplayer/GameSettings.h"
#include "multiplayer/SingletonDataAsset.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace demolab {

class GameObject;

struct NetworkedTemplate {
    Ref<GameObject> Template;
    // Load path below the "resources" folder, no extension; what the network names the copy by.
    std::string Path;
    // "Assets/Resources/MP/Avatar.prefab" -> "MP/Avatar"; "" when there is no "resources" folder.
    static std::string PathFromAssetPath(const std::string& assetPath);
};

class MasterManager : public SingletonDataAsset<MasterManager> {
  public:
    static constexpr const char* kAssetTypeName = "MasterManager";

    std::shared_ptr<demolab::GameSettings> _gameSettings;
    std::vector<NetworkedTemplate> _networkedTemplates;

    // The asset's settings, or null when no single MasterManager is loaded.
    static demolab::GameSettings* GameSettings();
    // A networked copy of `obj` (a registered template) at the pose: the first entry whose template
    // it is and that has a path. An entry without a path is an error line; null when none matches
    // or there is no room to create it in.
    static GameObject* InstantiateNetworkTemplate(GameObject* obj, const Vector3& position,
                                                  const Quaternion& rotation);
    // The registered template of a path (a copy another player created), or null.
    static GameObject* TemplateForPath(const std::string& path);

    // The room's side of a networked copy: creates it on the service and here. Installed by the
    // multiplayer manager while it exists.
    using Spawner = std::function<GameObject*(GameObject* tmpl, const std::string& path,
                                              const Vector3& position, const Quaternion& rotation)>;
    static void SetSpawner(Spawner spawner);
};

// Keeps the MasterManager asset referenced by the scene, so that it is loaded.
class SingltonReferensces final : public Component {
    DEMOLAB_COMPONENT(SingltonReferensces)
  public:
    std::shared_ptr<MasterManager> _masterManager;
};

}  // namespace demolab
