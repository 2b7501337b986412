#include "game/MapManager.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "common/AuthoredDefaults.h"
#include "common/MapCompaign.h"
#include "common/MapInstance.h"
#include "common/PlayerPrefKeys.h"
#include "destruction/DebriManager.h"
#include "game/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Widgets.h"

namespace demolab {

MapManager* MapManager::instance = nullptr;
MapManager::CampaignLink MapManager::campaign;

namespace {
void Write(const Ref<Text>& label, std::string text) {
    if (Text* t = label.get()) t->text = std::move(text);
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A whole number with optional surrounding blanks; anything else reads as 0.
int ParseField(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return 0;
    return v;
}

std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return out;
}
}  // namespace

void MapManager::Awake() {
    instance = this;
    CurrentLevel::current = this;
    WritePackTitle();
    StartRoutine(Starter());
}

void MapManager::OnDestroy() {
    if (instance == this) instance = nullptr;
    if (CurrentLevel::current == this) CurrentLevel::current = nullptr;
}

Routine MapManager::Starter() {
    for (int i = 0; i < 4; ++i) co_await WaitForEndOfFrame();
    if (DebriManager::instance) DebriManager::instance->RequiresDestructableUpdate();
}

void MapManager::WritePackTitle() {
    if (cpackid >= 0 && cpackid < static_cast<int>(mappacks.size()) && mappacks[static_cast<size_t>(cpackid)])
        Write(packNameT, Upper(mappacks[static_cast<size_t>(cpackid)]->packName));
}

int MapManager::LevelCount(int packID) const {
    if (packID < 0 || packID >= static_cast<int>(mappacks.size()) || !mappacks[static_cast<size_t>(packID)])
        return 0;
    return static_cast<int>(mappacks[static_cast<size_t>(packID)]->maps.size());
}

GameObject* MapManager::SelectedTemplate() const {
    if (cmapid < 0 || cmapid >= LevelCount(cpackid)) return nullptr;
    return mappacks[static_cast<size_t>(cpackid)]->maps[static_cast<size_t>(cmapid)].get();
}

void MapManager::SwitchToPack(int packID) {
    if (packID < 0 || packID >= static_cast<int>(mappacks.size())) {
        Log::Warning("There is no pack " + std::to_string(packID) + "; the selection stays");
        return;
    }
    cpackid = packID;
    cmapid = 0;
    WritePackTitle();
    if (campaign.RegenerateLevels) campaign.RegenerateLevels(cpackid);
    RecreateMap();
}

void MapManager::SelectLevel(int packID, int lvlID) {
    if (packID != cpackid) {
        cpackid = packID;
        WritePackTitle();
        if (campaign.RegenerateLevels) campaign.RegenerateLevels(cpackid);
    }
    cmapid = lvlID;
    RecreateMap();
}

void MapManager::NextPackID(bool next) {
    const int n = static_cast<int>(mappacks.size());
    if (n == 0) return;
    int p = cpackid + (next ? 1 : -1);
    if (p < 0) p = n - 1;
    if (p >= n) p = 0;
    SwitchToPack(p);
}

void MapManager::NextMapID(bool next) {
    const int n = LevelCount(cpackid);
    if (n == 0) return;
    int m = cmapid + (next ? 1 : -1);
    if (m < 0) m = n - 1;
    if (m >= n) m = 0;
    cmapid = m;
    RecreateMap();
}

void MapManager::OpenLevelsView() {
    RecreateMap();
    if (GameManager::instance) GameManager::instance->SetTimeFreeze(false);
}

void MapManager::StartSelectedLevel() {
    if (campaign.StartLevel) {
        campaign.StartLevel(cmapid);
        return;
    }
    BeginRecreation();
    startRoutine_ = StartRoutine(StartStandalone());
    onStandaloneStart.Invoke();
}

void MapManager::BeginRecreation() {
    // One recreation at a time: a second one in the same frame would leave two structures standing.
    if (startRoutine_.IsRunning()) StopRoutine(startRoutine_);
    if (recreateRoutine_.IsRunning()) StopRoutine(recreateRoutine_);
    recreateRoutine_ = StartRoutine(MapRecreation());
}

Routine MapManager::StartStandalone() {
    co_await WaitForRoutine(recreateRoutine_);
    // The new blocks register on their first frame, the one after the copy was made.
    co_await NextFrame();
    if (DebriManager::instance) DebriManager::instance->RequiresDestructableUpdate();
}

void MapManager::RecreateMap() {
    Write(curLevelT, std::to_string(cmapid + 1) + "/" + std::to_string(LevelCount(cpackid)));
    if (campaign.RefreshLevelStats) campaign.RefreshLevelStats();
    BeginRecreation();
}

Routine MapManager::MapRecreation() {
    DestroyCurMap();
    if (DebriManager::instance) DebriManager::instance->ClearAll();
    co_await WaitForEndOfFrame();

    GameObject* tmpl = SelectedTemplate();
    if (!tmpl) {
        Log::Error("Pack " + std::to_string(cpackid) + " has no level " + std::to_string(cmapid));
        co_return;
    }
    MapInstance* mi = tmpl->GetComponent<MapInstance>();
    const float forceMult = mi ? mi->connectionForceMult : 1.f;
    if (DebriManager::instance)
        DebriManager::instance->connectionForce =
            PreferenceStore::GetFloat(prefkeys::kConnectionForce, defaults::kConnectionForce_N) * forceMult;
    // The health multiplier must be in place before the new blocks' first frame reads it.
    if (mi && GameManager::instance) GameManager::instance->objectHealth = mi->objectHealth;
    currentMap = Scene::Current()->Instantiate(tmpl, Vector3(0.f), kIdentityRotation);
    co_await WaitForEndOfFrame();
    if (mi && GameManager::instance) GameManager::instance->objectHealth = mi->objectHealth;
}

Routine MapManager::LevelStarter(int packID, int lvlID) {
    cpackid = packID;
    cmapid = lvlID;
    BeginRecreation();
    co_await WaitForRoutine(recreateRoutine_);
}

void MapManager::ResetForMP() {
    cpackid = 0;
    cmapid = 0;
    RecreateMap();
}

void MapManager::LoadServerMap(const std::string& mapStr) {
    Log::Info("LoadServer:" + mapStr);
    const std::vector<std::string_view> fields = Split(mapStr, '/');
    if (!fields.empty() && fields[0] == "1") {
        Write(currentMPmapT, "CUSTOM");
        return;
    }
    if (fields.size() < 3) {
        Log::Warning("Map key \"" + mapStr + "\" has fewer than three fields; the map stays");
        return;
    }
    const int pack = ParseField(fields[1]);
    const int level = ParseField(fields[2]);
    if (pack < 0 || pack >= static_cast<int>(mappacks.size()) || level < 0 || level >= LevelCount(pack)) {
        Log::Warning("Map key \"" + mapStr + "\" names no level of this catalogue; the map stays");
        return;
    }
    cpackid = pack;
    cmapid = level;
    Write(currentMPmapT, std::to_string(level) + "/" + std::to_string(LevelCount(pack)));
    RecreateMap();
}

Transform* MapManager::GetNewEmptyMap() {
    DestroyCurMap();
    GameObject* go = GameObject::Create("BuilderMapParent");
    currentMap = go;
    return go->transform();
}

void MapManager::DestroyCurMap() {
    if (GameObject* go = currentMap.get()) Destroy(go);
}

Transform* MapManager::GetMapTransform() {
    if (GameObject* go = currentMap.get()) return go->transform();
    Log::Error("Null parent map");
    return transform()->parent();
}

Transform* MapManager::CurrentMapRoot() const {
    GameObject* go = currentMap.get();
    return go ? go->transform() : nullptr;
}

MapInstance* MapManager::GetCurrentMapInstance() const {
    GameObject* t = SelectedTemplate();
    return t ? t->GetComponent<MapInstance>() : nullptr;
}

MapCompaign* MapManager::GetCurrentMapCampaign() const {
    GameObject* t = SelectedTemplate();
    return t ? t->GetComponent<MapCompaign>() : nullptr;
}

}  // namespace demolab
