/*
 * Builds the level's share of the game scene and gives scripted runs their hold on it.
 * AddLevelSystems turns catalogue data into the managers, the ground, the end triggers and the
 * first structure, and hands their roots back still inactive. RegisterLevelRunnerHooks then ties
 * names used in scenarios, reports and settings to the functions above it. Steps and most report
 * sections reach the game through the managers' static instance pointers, while settings and the
 * step recorder are looked up in the current scene. Arguments have a check function and a run
 * function: the first bounds them by what is known then, the second tests them again against the
 * live lists.
 */
#include "scene/LevelSystems.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include <glm/geometric.hpp>

#include "common/AuthoredDefaults.h"
#include "common/PlayerPrefKeys.h"
#include "common/RunnerHooks.h"
#include "destruction/Debri.h"
#include "destruction/DebriManager.h"
#include "destruction/DebriMeshCombiner.h"
#include "destruction/Destructable.h"
#include "destruction/DestructableSupport.h"
#include "destruction/MapEnd.h"
#include "destruction/MapEndBox.h"
#include "game/CampaignManager.h"
#include "game/Catalogue.h"
#include "game/LevelContent.h"
#include "game/MapManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PreferenceStore.h"
#include "common/RunnerHooks.h"
#include "common/PlayerPrefKeys.h"

namespace demolab {

namespace {

// The ground box is centred half this depth below the ground height, so its top face lies exactly
// on it: with the ground at 0 the centre is at -5 and the box spans -10 to 0.
constexpr float kGroundThickness = 10.f;
// Metres an intact block may sit from where it was built and still count as in place: half a block.
constexpr float kDisplacedDistance = 0.5f;

// Stands in for the settings' debris-amount control until it exists: loading the stored amount
// starts the first build of the demolished templates.
class DebrisAmountStarter : public Component {
    DEMOLAB_COMPONENT(DebrisAmountStarter)
  public:
    // Without a debris manager instance this does nothing, and the stored amount is not tried
    // again later. AddLevelSystems puts this component on the manager's own object, after the
    // manager itself.
    void Awake() override {
        if (DebriManager::instance)
            DebriManager::instance->SetNewDestructionResolution(
                PreferenceStore::GetInt(prefkeys::kDebrisPerBlock, defaults::kDebrisPerBlock));
    }
};

// Seconds of real time at the end of a run over which the settled cost is measured.
constexpr double kLateWindowSeconds = 10.0;

// Physics step times for the report, taken from the physics layer's counters each fixed step; a
// new scene has a new recorder, so a run measures only its own steps.
class PhysicsStepRecorder : public Component {
    DEMOLAB_COMPONENT(PhysicsStepRecorder)
  public:
    // The physics counters are static and outlive a scene, so the current count is the baseline;
    // steps made before this recorder woke are not taken as its own.
    void Awake() override { seen_ = Physics::stats().steps; }
    void FixedUpdate() override { Sample(); }
    // Adds at most one entry per call, and only when the step counter has moved, so an extra call
    // for the same step is harmless. The time stored is that of the latest step, so it has to be
    // called between steps to catch each one.
    void Sample() {
        const PhysicsStats s = Physics::stats();
        if (s.steps != seen_) {
            seen_ = s.steps;
            times.push_back(s.lastStepMs);
            // Both vectors grow together, so index i is the same step in each. PhysicsSection
            // relies on that pairing to pick out the late steps.
            clock.push_back(Time::unscaledTime);
        }
    }

    std::vector<float> times;   // ms of each step
    std::vector<double> clock;  // the run's real clock at each step, for the late-window figure

  private:
    // The step count at the last sample; a different count in the stats means there is a new step
    // time to store.
    uint64_t seen_ = 0;
};

// The object goes inactive before it has any component, so callers can add components and fill in
// their fields while it sleeps. Waking it is left to whoever receives the roots.
GameObject* Asleep(const char* name) {
    GameObject* go = GameObject::Create(name);
    go->SetActive(false);
    return go;
}

// Searches the current scene instead of relying on a static instance pointer, which lets callers
// find a manager when that pointer is not set. Gives null when there is no scene.
template <class T>
T* SceneSingleton() {
    Scene* s = Scene::Current();
    return s ? s->FindObjectOfType<T>(true) : nullptr;
}

nlohmann::json Vec(const Vector3& v) {
    return nlohmann::json::array({v.x, v.y, v.z});
}

// m: an impulse reaches at most this far.
constexpr double kMaxImpulseRadius = 1e4;
// Used as the upper bound when the real count is unknown, and negated as the lower bound when a
// step wants to read any number and judge it itself. The negated maximum still fits in an int.
constexpr int kNoLimit = std::numeric_limits<int>::max();

// Gives -1 without a map manager and 0 for a manager with no packs; ReadPack treats both as a
// count not yet known.
int PackCount() {
    MapManager* mm = MapManager::instance ? MapManager::instance : SceneSingleton<MapManager>();
    return mm ? static_cast<int>(mm->mappacks.size()) : -1;
}

// With 3 packs the accepted range is 0 to 2. With no known packs any number from 0 up passes, and
// RunSelectPack or RunSelectLevel does the real test when the step runs.
Status ReadPack(const ScenarioStep& step, int& pack) {
    const int packs = PackCount();
    return step.ReadInt("pack", 0, packs > 0 ? packs - 1 : kNoLimit, pack);
}

Status CheckPack(const ScenarioStep& step) {
    int pack = 0;
    return ReadPack(step, pack);
}

// The limit for the level depends on the pack, so the pack is read first and its failure is
// returned as it stands. A pack with 4 levels allows 0 to 3; an unknown or zero count leaves the
// upper end open.
Status CheckLevel(const ScenarioStep& step) {
    int pack = 0;
    if (Status s = ReadPack(step, pack); !s) return s;
    MapManager* mm = MapManager::instance ? MapManager::instance : SceneSingleton<MapManager>();
    const int levels = mm ? mm->LevelCount(pack) : -1;
    return step.CheckInt("level", 0, levels > 0 ? levels - 1 : kNoLimit);
}

Status RunSelectPack(const ScenarioStep& step) {
    MapManager* mm = MapManager::instance;
    if (!mm) return Fail("there is no map manager");
    int pack = 0;
    // Read with the widest range so that a number outside the list, negative ones included,
    // reaches the test below and fails with a message naming the pack.
    if (Status s = step.ReadInt("pack", -kNoLimit, kNoLimit, pack); !s) return s;
    if (pack < 0 || pack >= static_cast<int>(mm->mappacks.size()))
        return Fail("there is no pack " + std::to_string(pack));
    mm->SwitchToPack(pack);
    return Status();
}

Status RunSelectLevel(const ScenarioStep& step) {
    MapManager* mm = MapManager::instance;
    if (!mm) return Fail("there is no map manager");
    int pack = 0, level = 0;
    if (Status s = step.ReadInt("pack", -kNoLimit, kNoLimit, pack); !s) return s;
    if (Status s = step.ReadInt("level", -kNoLimit, kNoLimit, level); !s) return s;
    // The pack must be known to exist before LevelCount is asked about it. With 5 levels in pack
    // 1, level 4 is selected and level 5 fails with "pack 1 has no level 5".
    if (pack < 0 || pack >= static_cast<int>(mm->mappacks.size()))
        return Fail("there is no pack " + std::to_string(pack));
    if (level < 0 || level >= mm->LevelCount(pack))
        return Fail("pack " + std::to_string(pack) + " has no level " + std::to_string(level));
    mm->SelectLevel(pack, level);
    return Status();
}

Status RunStartLevel(const ScenarioStep&) {
    MapManager* mm = MapManager::instance;
    if (!mm) return Fail("there is no map manager");
    // A scripted run may start any level in the sandbox, as a room's start does; in the campaign
    // it meets the lock START shows, so scripts earn no stars a player could not.
    if (CampaignManager* c = CampaignManager::instance; c && !c->LevelValid(mm->cmapid)) {
        // An empty text means the campaign does not object; otherwise the text itself becomes the
        // step's failure message. On success EnterPlayingMode takes the place of
        // StartSelectedLevel, so only one of the two runs.
        if (std::string why = c->StartRefusal(mm->cmapid); !why.empty()) return Fail(why);
        c->EnterPlayingMode(mm->cmapid);
        return Status();
    }
    mm->StartSelectedLevel();
    return Status();
}

// Breaks the block whose position is nearest to the point. There is no distance limit, so a point
// far from the structure still picks a block; blocks at 3 m and 2 m give the one at 2 m.
Status RunBreakBlock(const ScenarioStep& step) {
    Vector3 p(0.f);
    if (Status s = step.ReadPoint("point", p); !s) return s;
    DebriManager* dm = DebriManager::instance;
    if (!dm) return Fail("there is no debris manager");
    Destructable* best = nullptr;
    float bestD = std::numeric_limits<float>::max();
    for (const auto& ref : dm->destructableList) {
        Destructable* d = ref.get();
        // The list holds references that can have lost their object, so each one is tested before
        // use.
        if (!d) continue;
        const float dist = glm::length(d->transform()->position() - p);
        // The strict comparison keeps the earlier block in the list when two are equally far away.
        if (dist < bestD) {
            bestD = dist;
            best = d;
        }
    }
    if (!best) return Fail("there is no intact block to break");
    if (MapManager* mm = MapManager::instance; mm && mm->recreating())
        return Fail("the level is still going up (wait for level.ready)");
    // Arming is spread over several frames, so a block may be standing but not yet breakable. The
    // manager is asked to finish that work now, and the flag is read again because the step must
    // fail if the block is still not armed.
    if (!best->destroyable) dm->FinishArming();
    if (!best->destroyable) return Fail("the blocks are not armed yet (start the level first)");
    best->BreakApart();
    return Status();
}

// A velocity in m/s is held to the same bound as a point: far beyond any weapon.
Status ReadImpulse(const ScenarioStep& step, Vector3& point, Vector3& velocity, float& radius) {
    // The first bad value ends the reading, so the outputs after it keep what the caller put in
    // them. Callers use the three values only when the status is good.
    if (Status s = step.ReadPoint("point", point); !s) return s;
    if (Status s = step.ReadPoint("velocity", velocity); !s) return s;
    return step.ReadNumber("radius", 0.0, kMaxImpulseRadius, radius);
}

// Adds the same velocity to each movable body touching the sphere, whatever its mass or its
// distance from the centre: a velocity of (0, 5, 0) makes a light and a heavy fragment both gain 5
// m/s upwards.
Status RunImpulse(const ScenarioStep& step) {
    Vector3 p(0.f), v(0.f);
    float radius = 0.f;
    if (Status s = ReadImpulse(step, p, v, radius); !s) return s;
    std::unordered_set<Rigidbody*> seen;
    for (Collider* c : Physics::OverlapSphere(p, radius, kAllLayers)) {
        Rigidbody* rb = c->attachedRigidbody();
        // Colliders without a body cannot be pushed. A body with several colliders turns up once
        // for each of them, and the set makes sure it gets the velocity only once.
        if (!rb || !seen.insert(rb).second) continue;
        // Intact blocks stand anchored: a push this size moves them, so they go over to the physics.
        if (Destructable* d = rb->GetComponent<Destructable>(); d && (d->anchored() || d->settled())) {
            d->Release();
            // What it held up may no longer stand.
            DestructableSupport::Request(d);
        }
        // This test has to follow the release above: a block whose body stops being kinematic on
        // release gets the push in the same step, while bodies that are still kinematic are left
        // alone.
        if (rb->isKinematic()) continue;
        rb->AddForce(v, ForceMode::VelocityChange);
    }
    return Status();
}

// Goes through the same reader as RunImpulse, so both hold the values to the same bounds; the
// values read here are dropped.
Status CheckImpulse(const ScenarioStep& step) {
    Vector3 p(0.f), v(0.f);
    float radius = 0.f;
    return ReadImpulse(step, p, v, radius);
}

Status CheckPoint(const ScenarioStep& step) {
    return step.CheckPoint("point");
}

// Each key is written even when a manager is absent, with zero, an empty name or false in its
// place, so readers of the report need not test for missing keys.
nlohmann::json LevelSection() {
    nlohmann::json j = nlohmann::json::object();
    MapManager* mm = MapManager::instance;
    DebriManager* dm = DebriManager::instance;
    GameObject* tmpl = mm ? mm->SelectedTemplate() : nullptr;
    j["pack"] = mm ? mm->cpackid : 0;
    j["index"] = mm ? mm->cmapid : 0;
    j["name"] = tmpl ? tmpl->name() : std::string();
    j["blocks_assigned"] = dm ? dm->totalDestructables : 0;
    j["blocks_intact"] = dm ? static_cast<int>(dm->destructableList.size()) : 0;
    // Intact blocks away from where they were built: a structure that came down without breaking.
    int displaced = 0;
    // Only a distance above the limit counts: a block 0.5 m from its built position is still in
    // place, one at 0.6 m is displaced. Broken blocks are not in this list and so do not count
    // here.
    if (dm)
        for (const auto& ref : dm->destructableList)
            if (const Destructable* d = ref.get())
                if (glm::length(d->transform()->position() - d->builtPosition()) > kDisplacedDistance)
                    ++displaced;
    j["blocks_displaced"] = displaced;
    // The structure stands whole and every block can break: scenarios wait for this after a
    // start, since a large level goes up and is armed over several frames.
    bool ready = mm && !mm->recreating() && dm && !dm->buildingTemplates() && !dm->destructableList.empty();
    // Looks at the blocks only when the cheaper conditions hold, which also guarantees a debris
    // manager here. An empty list has already given false, and a single block that cannot break
    // yet is enough to make the level not ready.
    if (ready)
        for (const auto& ref : dm->destructableList)
            if (const Destructable* d = ref.get(); d && !d->destroyable) ready = false;
    j["ready"] = ready;
    return j;
}

// Combines three sources: the manager's lists for the counts by state, its admission figures, and
// a search of the scene for the fragments that are dissolving.
nlohmann::json FragmentsSection() {
    nlohmann::json j = nlohmann::json::object();
    DebriManager* dm = DebriManager::instance;
    // Counts only references that still lead to an object, so the result can be smaller than the
    // list's size.
    auto live = [](const auto& list) {
        return static_cast<int>(
            std::count_if(list.begin(), list.end(), [](const auto& r) { return bool(r); }));
    };
    int dissolving = 0;
    Vector3 sum(0.f);
    int moving = 0;
    if (Scene* s = Scene::Current())
        for (Debri* d : s->FindObjectsOfType<Debri>()) {
            if (d->dissolving()) ++dissolving;
        }
    if (dm)
        for (const auto& r : dm->debrisActiveList)
            if (Debri* d = r.get())
                if (Rigidbody* rb = d->myrigidbody.get()) {
                    // Velocities are summed as vectors, so opposite motions cancel: (2, 0, 0) and
                    // (-2, 0, 0) give a mean of zero. The count is of active fragments that have a
                    // body, including those at rest.
                    sum += rb->velocity();
                    ++moving;
                }
    j["all"] = dm ? live(dm->debrisList) : 0;
    j["active"] = dm ? live(dm->debrisActiveList) : 0;
    j["frozen"] = dm ? live(dm->debrisFrozenList) : 0;
    j["combined"] = dm ? live(dm->debrisCombinedList) : 0;
    j["dissolving"] = dissolving;
    j["active_max"] = dm ? dm->admissionStats.activeMax : 0;
    j["admitted"] = dm ? dm->admissionStats.admitted : 0;
    j["replaced"] = dm ? dm->admissionStats.replaced : 0;
    j["refused"] = dm ? dm->admissionStats.refused : 0;
    // With no body counted the zero vector is reported, which avoids dividing by zero.
    j["mean_velocity"] = Vec(moving ? sum / static_cast<float>(moving) : Vector3(0.f));
    return j;
}

// Only enabled joints count, and the section is a plain number, not an object.
nlohmann::json JointsSection() {
    int n = 0;
    if (Scene* s = Scene::Current())
        for (Joint* jt : s->FindObjectsOfType<Joint>())
            if (jt->enabled()) ++n;
    return n;
}

nlohmann::json PhysicsSection() {
    PhysicsStepRecorder* rec = SceneSingleton<PhysicsStepRecorder>();
    // Takes in a step made since the last FixedUpdate, which would otherwise be absent from the
    // figures.
    if (rec) rec->Sample();
    // Works on copies, since the sorting below would break the pairing of times and clock in the
    // recorder, and the report may be asked for again.
    std::vector<float> t = rec ? rec->times : std::vector<float>();
    const std::vector<double> clock = rec ? rec->clock : std::vector<double>();
    nlohmann::json j = nlohmann::json::object();
    j["steps"] = t.size();
    // The percentile lookup below needs at least one value: with an empty vector its size minus
    // one would wrap around to a huge index.
    if (t.empty()) {
        j["step_ms_median"] = 0.0;
        j["step_ms_p95"] = 0.0;
        j["step_ms_max"] = 0.0;
        j["late_step_ms_median"] = 0.0;
        j["late_step_ms_p95"] = 0.0;
        return j;
    }
    // Takes the nearest entry of a sorted, non-empty vector without interpolating. For 100 values
    // and 0.95 the index is 94.05 + 0.5, cut to 94; for 4 values the median is index 2, the upper
    // of the middle two.
    auto at = [](const std::vector<float>& v, double q) {
        return v[std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5))];
    };
    // The last seconds of the run: what a structure costs once it has come to rest.
    std::vector<float> late;
    // The window is counted back from the last recorded step. If that was at 42 s, steps from 32 s
    // on count; if it was at 6 s the start is -4 and the whole run counts.
    const double from = clock.empty() ? 0.0 : clock.back() - kLateWindowSeconds;
    for (size_t i = 0; i < t.size() && i < clock.size(); ++i)
        if (clock[i] >= from) late.push_back(t[i]);
    // Sorting must wait until the late steps are picked, because it ends the match between a time
    // and its clock entry.
    std::sort(t.begin(), t.end());
    std::sort(late.begin(), late.end());
    j["step_ms_median"] = at(t, 0.5);
    j["step_ms_p95"] = at(t, 0.95);
    j["step_ms_max"] = t.back();
    j["late_window_seconds"] = kLateWindowSeconds;
    j["late_step_ms_median"] = late.empty() ? 0.0 : at(late, 0.5);
    j["late_step_ms_p95"] = late.empty() ? 0.0 : at(late, 0.95);
    return j;
}

// A setting given while the scene has no debris manager is dropped without a message. The manager
// is found through the scene, so its instance pointer need not be set.
void WithDebri(const std::function<void(DebriManager&)>& f) {
    if (auto* dm = SceneSingleton<DebriManager>()) f(*dm);
}

}  // namespace

LevelSystemsObjects AddLevelSystems(const CatalogueData& data) {
    LevelSystemsObjects out;
    // The content is shared and travels in the result; the reference taken next points into it, so
    // it stays valid for the rest of the function.
    out.content = std::make_shared<LevelContent>(BuildLevelContent(data));
    const LevelContent& c = *out.content;

    out.mapManager = Asleep("MapManager");
    auto* mm = out.mapManager->AddComponent<MapManager>();
    mm->mappacks = c.packs;
    out.mapManager->AddComponent<MapEndBox>()->levelBox = c.levelBox;

    out.debrisManager = Asleep("DebriManager");
    auto* dm = out.debrisManager->AddComponent<DebriManager>();
    dm->innerMat = c.innerMat;
    dm->emptyMat2 = c.emptyMat2;
    // The template is a child of the debris manager, which is why it does not appear among the
    // roots.
    GameObject* combinerTemplate = GameObject::Create("MeshCombinerTemplate", out.debrisManager->transform());
    combinerTemplate->AddComponent<DebriMeshCombiner>();
    combinerTemplate->SetTemplate(true);
    dm->meshCombinerTemplate = combinerTemplate;
    out.debrisManager->AddComponent<DebrisAmountStarter>();
    out.debrisManager->AddComponent<PhysicsStepRecorder>();

    out.ground = Asleep("GroundCollider");
    out.ground->set_layer(layers::kGround);
    const Bounds& box = c.levelBox;
    // Centred under the level box and as wide and deep as it, so the ground ends where the level
    // does.
    out.ground->transform()->SetPosition(
        Vector3(box.center.x, c.groundY - kGroundThickness * 0.5f, box.center.z));
    out.ground->AddComponent<BoxCollider>()->set_size(Vector3(box.size().x, kGroundThickness, box.size().z));

    for (size_t i = 0; i < c.mapEnds.size(); ++i) {
        GameObject* end = Asleep("MapEnd");
        // Raycasts with the default layers pass through these volumes, and as triggers they report
        // contact without stopping anything.
        end->set_layer(layers::kIgnoreRaycast);
        end->transform()->SetPosition(c.mapEnds[i].center);
        auto* col = end->AddComponent<BoxCollider>();
        col->set_size(c.mapEnds[i].size);
        col->set_isTrigger(true);
        end->AddComponent<MapEnd>();
        out.mapEnds.push_back(end);
    }

    // The structure that stands at start: the first preview, taken up by the starter routine.
    GameObject* first = c.startTemplate                                   ? c.startTemplate.get()
                        : (!c.packs.empty() && !c.packs[0]->maps.empty()) ? c.packs[0]->maps[0].get()
                                                                          : nullptr;
    // The catalogue's start template comes first, then the first map of the first pack; with
    // neither, the pointer is null and the scene is still built, only without a structure.
    if (first) {
        // An instance is placed at the origin and the template stays as it is. The map manager
        // gets the instance as its current map, so it knows of a structure it did not place
        // itself.
        out.structure = Scene::Current()->Instantiate(first, Vector3(0.f), kIdentityRotation);
        out.structure->SetActive(false);
        mm->currentMap = out.structure;
    } else {
        Log::Error("The catalogue has no level; the scene starts without a structure");
    }

    // The order is fixed: managers, ground, end triggers, and the structure last, if there is one.
    out.roots = {out.mapManager, out.debrisManager, out.ground};
    out.roots.insert(out.roots.end(), out.mapEnds.begin(), out.mapEnds.end());
    if (out.structure) out.roots.push_back(out.structure);
    return out;
}

LevelSystemsObjects AddLevelSystems() {
    return AddLevelSystems(LoadCatalogue(FindContentDir()));
}

// Scenario files, report readers and --set options refer to these names, so renaming one breaks
// them. An action lists its argument names, its run function and, where it takes arguments, a
// check function.
void RegisterLevelRunnerHooks() {
    RegisterScenarioAction("select_pack", {"pack"}, RunSelectPack, CheckPack);
    RegisterScenarioAction("select_level", {"pack", "level"}, RunSelectLevel, CheckLevel);
    RegisterScenarioAction("start_level", {}, RunStartLevel);
    RegisterScenarioAction("break_block", {"point"}, RunBreakBlock, CheckPoint);
    RegisterScenarioAction("impulse", {"point", "radius", "velocity"}, RunImpulse, CheckImpulse);

    // Sections are registered as functions, so their values are those of the moment the report
    // asks for them.
    RegisterReportSection("level", LevelSection);
    RegisterReportSection("progress", [] {
        return nlohmann::json(DebriManager::instance ? DebriManager::instance->mapProgress() : 0.f);
    });
    RegisterReportSection("fragments", FragmentsSection);
    RegisterReportSection("joints", JointsSection);
    RegisterReportSection("physics", PhysicsSection);

    // The bounds on integer settings also keep the cast from long long to int free of loss. Each
    // setter finds the manager anew when called, so it acts on the current scene.
    RegisterIntSetting("DebriManager.maxDebris", 0, 1000000, [](long long v) {
        WithDebri([v](DebriManager& dm) { dm.maxDebris = static_cast<int>(v); });
    });
    RegisterFloatSetting("DebriManager.stepBudgetMs", 0.0, 1000.0, [](double v) {
        WithDebri([v](DebriManager& dm) { dm.stepBudgetMs = static_cast<float>(v); });
    });
    RegisterIntSetting("DebriManager.maxJointsPerBody", 0, 6, [](long long v) {
        WithDebri([v](DebriManager& dm) { dm.maxJointsPerBody = static_cast<int>(v); });
    });
    RegisterIntSetting("DebriManager.maxMeshCombined", 1, 100000, [](long long v) {
        WithDebri([v](DebriManager& dm) { dm.maxMeshCombined = static_cast<int>(v); });
    });
    RegisterIntSetting("DebriManager.recombineThresholdPercent", 0, 100, [](long long v) {
        WithDebri([v](DebriManager& dm) { dm.recombineThresholdPercent = static_cast<int>(v); });
    });
    RegisterIntSetting("DebriManager.recombineFrozenThreshold", 0, 1000000, [](long long v) {
        WithDebri([v](DebriManager& dm) { dm.recombineFrozenThreshold = static_cast<int>(v); });
    });
    RegisterFloatSetting("DebriManager.connectionForce", 0.0, 1e9, [](double v) {
        WithDebri([v](DebriManager& dm) { dm.connectionForce = static_cast<float>(v); });
    });
    RegisterFloatSetting("DebriManager.debriConnectionForceMultiplier", 0.0, 1e6, [](double v) {
        WithDebri([v](DebriManager& dm) { dm.debriConnectionForceMultiplier = static_cast<float>(v); });
    });
    // The range starts at 0.01, so zero is outside it, unlike for the other decimal settings here.
    RegisterFloatSetting("DebriManager.freezeCheckFrequency", 0.01, 1000.0, [](double v) {
        WithDebri([v](DebriManager& dm) { dm.freezeCheckFrequency = static_cast<float>(v); });
    });
    RegisterFloatSetting("DebriManager.freezeSleepOffset", 0.0, 100.0, [](double v) {
        WithDebri([v](DebriManager& dm) { dm.freezeSleepOffset = static_cast<float>(v); });
    });
    RegisterBoolSetting("DebriManager.interpolate",
                        [](bool v) { WithDebri([v](DebriManager& dm) { dm.interpolate = v; }); });
    RegisterBoolSetting("DebriManager.freezeBodies",
                        [](bool v) { WithDebri([v](DebriManager& dm) { dm.freezeBodies = v; }); });
    RegisterBoolSetting("DebriManager.combineDebris",
                        [](bool v) { WithDebri([v](DebriManager& dm) { dm.combineDebris = v; }); });
    RegisterBoolSetting("DebriManager.recombineDebris",
                        [](bool v) { WithDebri([v](DebriManager& dm) { dm.recombineDebris = v; }); });
    RegisterBoolSetting("DebriManager.recombineDebrisForever",
                        [](bool v) { WithDebri([v](DebriManager& dm) { dm.recombineDebrisForever = v; }); });
}

}  // namespace demolab
