#include "game/MapManager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <vector>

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

namespace {
using LoadClock = std::chrono::steady_clock;

// Work of one recreation frame: tearing down and copying are spread so that no frame of the menu
// or of a start stalls. Half a 60 Hz frame: what is left holds the menu's own work.
constexpr std::chrono::microseconds kRecreationBudget(8000);
constexpr size_t kFirstBatch = 32;  // blocks, before their cost is known
constexpr size_t kMaxBatch = 4096;
constexpr int kMaxFramesPerBatch = 4;  // waiting for the step that carries a batch
// A level is copied in this many batches at most, however dear a frame is: on a slow machine the
// whole frame is dear with or without the copying, and paced by it alone a large level would
// take a block a batch and minutes to stand.
constexpr size_t kMaxBatches = 60;

// The live root carries the template's level records, as a whole copy would.
void CopyLevelRecords(const GameObject* tmpl, GameObject* root) {
    if (const MapInstance* from = tmpl->GetComponent<MapInstance>()) {
        auto* to = root->AddComponent<MapInstance>();
        to->username = from->username;
        to->author = from->author;
        to->played = from->played;
        to->terrainID = from->terrainID;
        to->gravity = from->gravity;
        to->connectionForceMult = from->connectionForceMult;
        to->objectHealth = from->objectHealth;
        to->maxEarnings = from->maxEarnings;
    }
    if (const MapCompaign* from = tmpl->GetComponent<MapCompaign>()) {
        auto* to = root->AddComponent<MapCompaign>();
        to->star1Precentage = from->star1Precentage;
        to->star2Precentage = from->star2Precentage;
        to->star3Precentage = from->star3Precentage;
        to->star4Precentage = from->star4Precentage;
        to->starsEarned = from->starsEarned;
        to->maxFirePower = from->maxFirePower;
    }
}
}  // namespace

Routine MapManager::MapRecreation() {
    if (DebriManager::instance) DebriManager::instance->ClearAll();
    // The old structure goes block by block, a frame's budget at a time, and all of it before the
    // new one exists; what is spawned under it meanwhile goes with it.
    if (currentMap.get()) {
        Scene* scene = Scene::Current();
        auto frameStart = LoadClock::now();
        for (;;) {
            GameObject* root = currentMap.get();
            if (!root) break;
            const auto& children = root->transform()->children();
            if (children.empty()) {
                scene->DestroyImmediate(root);
                break;
            }
            scene->DestroyImmediate(children.back()->gameObject());
            if (LoadClock::now() - frameStart > kRecreationBudget) {
                co_await NextFrame();
                frameStart = LoadClock::now();
            }
        }
    }
    currentMap = nullptr;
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
    // The copy is made a frame's budget of blocks at a time, lowest first: each block makes its
    // joints on its first frame, to what stands already below and beside it, and a neighbour made
    // later joins it from its own side. The root and the level's records are made first, so
    // anything spawned meanwhile has its parent.
    GameObject* root = GameObject::Create(tmpl->name());
    CopyLevelRecords(tmpl, root);
    currentMap = root;
    std::vector<Transform*> parts(tmpl->transform()->children().begin(), tmpl->transform()->children().end());
    std::stable_sort(parts.begin(), parts.end(), [](const Transform* a, const Transform* b) {
        return a->localPosition().y < b->localPosition().y;
    });
    // How many blocks a batch takes follows what the last one cost: the dearest frame from its
    // copying until a physics step has carried it (the blocks' first frames, registration and
    // joints, come the frame after the copy, and the step that first meets the new bodies costs
    // most). Each step meets one batch: the next one waits for it, a few frames at most (a frozen
    // game steps never).
    Scene* scene = Scene::Current();
    const double budget = std::chrono::duration<double>(kRecreationBudget).count();
    const size_t minBatch = std::max<size_t>(1, (parts.size() + kMaxBatches - 1) / kMaxBatches);
    size_t batch = std::max(kFirstBatch, minBatch);
    for (size_t next = 0; next < parts.size();) {
        const size_t end = std::min(parts.size(), next + batch);
        const size_t made = end - next;
        const uint64_t steps = scene->fixedStepCount();
        for (; next < end; ++next) {
            Transform* part = parts[next];
            Instantiate(part->gameObject(), part->localPosition(), part->localRotation(), root->transform());
        }
        double dearest = 0.0;
        bool stepped = false;
        for (int f = 0; f < kMaxFramesPerBatch; ++f) {
            co_await NextFrame();              // lastTickSeconds is now the frame before this one
            if (!currentMap.get()) co_return;  // torn down meanwhile by a builder or another level
            dearest = std::max(dearest, scene->lastTickSeconds());
            if (stepped) break;  // the frame holding the step is measured
            stepped = scene->fixedStepCount() != steps;
        }
        const double perBlock = dearest / static_cast<double>(made);
        batch = perBlock > 0.0
                    ? static_cast<size_t>(std::clamp(budget / perBlock, static_cast<double>(minBatch),
                                                     static_cast<double>(kMaxBatch)))
                    : kMaxBatch;
    }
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
    // A structure still being copied is not the level yet: the preview frames it once it stands.
    if (recreateRoutine_.IsRunning()) return nullptr;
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
