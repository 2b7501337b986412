/*
 * Answers lookups in the loaded asset's template registry, in both directions: template to path
 * when this player creates a networked copy, and path to template when another player's copy
 * arrives. The creation itself is left to the installed spawner, so without one no copy is made.
 */
#include "multiplayer/MasterManager.h"

#include <algorithm>
#include <cctype>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace demolab {

namespace {
MasterManager::Spawner g_spawner;
}

std::string NetworkedTemplate::PathFromAssetPath(const std::string& assetPath) {
    std::string lower = assetPath;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The search runs on the lowercase copy, but the result is cut from assetPath, so the path
    // keeps its own letter case.
    const size_t at = lower.find("resources");
    if (at == std::string::npos) return "";
    size_t start = at + 9;
    if (start < assetPath.size() && (assetPath[start] == '/' || assetPath[start] == '\\')) ++start;
    std::string rest = assetPath.substr(start);
    const size_t dot = rest.find_last_of('.');
    const size_t sep = rest.find_last_of("/\\");
    // Only a dot after the last separator starts an extension: "MP.v2/Avatar" keeps its dot,
    // "MP/Avatar.prefab" loses ".prefab".
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) rest.erase(dot);
    return rest;
}

demolab::GameSettings* MasterManager::GameSettings() {
    std::shared_ptr<MasterManager> m = Instance();
    return m ? m->_gameSettings.get() : nullptr;
}

void MasterManager::SetSpawner(Spawner spawner) {
    g_spawner = std::move(spawner);
}

GameObject* MasterManager::InstantiateNetworkTemplate(GameObject* obj, const Vector3& position,
                                                      const Quaternion& rotation) {
    std::shared_ptr<MasterManager> m = Instance();
    if (!m || !obj) return nullptr;
    for (const NetworkedTemplate& t : m->_networkedTemplates) {
        if (t.Template.get() != obj) continue;
        if (t.Path.empty()) {
            Log::Error("Networked template " + obj->name() + " has no load path; no networked copy is made");
            // The search goes on, as a later entry may hold the same template with a path.
            continue;
        }
        return g_spawner ? g_spawner(obj, t.Path, position, rotation) : nullptr;
    }
    return nullptr;
}

GameObject* MasterManager::TemplateForPath(const std::string& path) {
    std::shared_ptr<MasterManager> m = Instance();
    if (!m || path.empty()) return nullptr;
    for (const NetworkedTemplate& t : m->_networkedTemplates)
        if (t.Path == path) return t.Template.get();
    return nullptr;
}

}  // namespace demolab
