/*
 * Assembles the fire engine's object tree and connects fire to the scenario runner. AddFireSystems
 * creates the engine, its content and its parent objects under one root, and FireWorldHookup later
 * hands the terrain's tree kinds to that content. RegisterFireRunnerHooks adds the scenario
 * actions, a report section and the settings. The report reads live objects together with the
 * run's FireStats, while the settings look the engine up at the moment they are applied.
 */
#include "fire/FireSystems.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "common/MapRoot.h"
#include "common/RunStats.h"
#include "common/RunnerHooks.h"
#include "common/MapRoot.h"
#include "fire/FireContent.h"
#include "fire/FireBudget.h"
#include "fire/FireContent.h"
#include "fire/FireStats.h"
#include "fire/FireTrigger.h"
#include "fire/FlameEngine.h"
#include "fire/FlammableObject.h"
#include "fire/SphereExtinguish.h"
#include "fire/SphereIgnite.h"
#include "fire/TerrainTreeFire.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/terrain/Terrain.h"
#include "platform/vfx/ParticleSystem.h"
#include "platform/vfx/VisualEffect.h"
#include "platform/vfx/WindZone.h"

namespace demolab {

namespace {

constexpr double kMinRadius = 0.01;  // m: a pulse needs some room
constexpr double kMaxWind = 50.0;    // units per second squared: a gale
constexpr float kDefaultRadius = 1.f;
// A scenario's igniter pulse: strong enough to light wood at its first check.
constexpr float kPulsePower = 40.f;
constexpr float kPulseLifetime_s = 0.6f;
constexpr float kSprayLifetime_s = 1.f;
// Terrain trees: checked once a second, replaced within this distance of a fire trigger (the
// trigger of a burning tree sits halfway up its crown).
constexpr float kTreeCheckDistance_m = 8.f;
constexpr int kLayerUi = layers::kUi;

// Particles of collision-enabled systems hit real colliders (igniting and extinguishing sprays).
void InstallParticleCollisions() {
    // The callback treats a particle's step as a short sphere cast from its old position to its
    // new one, so a fast particle cannot skip over a thin collider between the two.
    ParticleSystem::SetCollisionQuery(
        [](const Vector3& from, const Vector3& to, float radius, ParticleHit& hit) {
            const Vector3 d = to - from;
            const float len = glm::length(d);
            // A particle that hardly moved has no direction, and dividing by its length would give
            // a meaningless one.
            if (len < 1e-6f) return false;
            RaycastHit h;
            // The radius is raised to at least 0.01 so the cast keeps some thickness. Triggers are
            // ignored, so spray passes through fire triggers and stops only at solid colliders.
            if (!Physics::SphereCast(from, std::max(radius, 0.01f), d / len, h, len,
                                     LayerMask::Skip(kLayerUi), QueryTriggerInteraction::Ignore))
                return false;
            hit.point = h.point;
            hit.normal = h.normal;
            hit.collider = h.collider;
            return true;
        });
}

// Shared by "ignite" and "extinguish". The radius may be left out, and both actions then use
// kDefaultRadius, but one that is given has to lie within the limits.
Status CheckSphereStep(const ScenarioStep& step) {
    if (Status s = step.CheckPoint("point"); !s) return s;
    return step.CheckOptionalNumber("radius", kMinRadius, scenario_limits::kMaxRadius);
}

// Creates a short-lived igniter at the step's point. Its position, radius and power are set before
// the cast, because that first cast happens right here and not on a later frame.
Status RunIgnite(const ScenarioStep& step) {
    Vector3 p(0.f);
    if (Status s = step.ReadPoint("point", p); !s) return s;
    GameObject* go = GameObject::Create("IgnitePulse", BlastParent());
    go->transform()->SetPosition(p);
    auto* s = go->AddComponent<SphereIgnite>();
    s->raycastRadius = step.NumberOr("radius", kDefaultRadius);
    s->IgnitePowerMultiplier = kPulsePower;
    s->SphereIgniteCast();  // at once, then a few more times while the pulse lasts
    Destroy(go, kPulseLifetime_s);
    return Status();
}

// Works like RunIgnite with an extinguisher in place of the igniter, and has no power to set. The
// object is destroyed after kSprayLifetime_s, so repeated steps do not pile up in the scene.
Status RunExtinguish(const ScenarioStep& step) {
    Vector3 p(0.f);
    if (Status s = step.ReadPoint("point", p); !s) return s;
    GameObject* go = GameObject::Create("ExtinguishSpray", BlastParent());
    go->transform()->SetPosition(p);
    auto* s = go->AddComponent<SphereExtinguish>();
    s->raycastRadius = step.NumberOr("radius", kDefaultRadius);
    s->SphereExtinguishCast();
    Destroy(go, kSprayLifetime_s);
    return Status();
}

Status CheckWind(const ScenarioStep& step) {
    Vector3 d(0.f);
    if (Status s = step.ReadPoint("direction", d); !s) return s;
    // Only the ground part counts: (0, 5, 0) is refused although it is not zero, because RunWind
    // drops y and could not normalize what is left.
    if (glm::length(Vector3(d.x, 0.f, d.z)) < 1e-4f)
        return Fail("\"direction\" must point along the ground (x or z not 0)");
    return step.CheckNumber("strength", 0.0, kMaxWind);
}

// Needs a direction that CheckWind accepts, since the strength is checked again here but the
// ground part of the direction is not.
Status RunWind(const ScenarioStep& step) {
    Vector3 d(0.f);
    float strength = 0.f;
    if (Status s = step.ReadPoint("direction", d); !s) return s;
    if (Status s = step.ReadNumber("strength", 0.0, kMaxWind, strength); !s) return s;
    Scene* s = Scene::Current();
    // An existing zone is turned and reused, so a later wind step replaces the earlier wind
    // instead of adding a second zone to it.
    WindZone* zone = s ? s->FindObjectOfType<WindZone>() : nullptr;
    if (!zone) zone = GameObject::Create("Wind")->AddComponent<WindZone>();
    zone->mode = WindZoneMode::Directional;
    // Aims at a point one unit away along the ground: a direction of (3, 5, 4) becomes (0.6, 0,
    // 0.8). The length of the direction therefore has no effect on the strength.
    zone->transform()->LookAt(zone->transform()->position() + glm::normalize(Vector3(d.x, 0.f, d.z)));
    zone->windMain = strength;
    return Status();
}

// Mixes two kinds of numbers: running totals from FireStats, and a count of the present state
// taken from the live objects. "burnt_out" is a total, while "burnt_out_now" covers only objects
// that are burnt out at this moment.
nlohmann::json FireSection() {
    const FireStats none;
    const FireStats* run = RunStats::Find<FireStats>();
    // A run that has no fire stats reports zeros, so the section keeps the same keys.
    const FireStats& st = run ? *run : none;
    int burning = 0, fading = 0, burntNow = 0, effects = 0;
    for (const FlammableObject* f : FlammableObject::all()) {
        // An object is either burning or fading, never both: fading means it is still on fire but
        // past or outside the burning phase.
        if (f->IsBurningPhase())
            ++burning;
        else if (f->onFire)
            ++fading;
        // Tested apart from the chain above, so an object that is still fading can be counted as
        // burnt out too.
        if (f->burntOut) ++burntNow;
        effects += static_cast<int>(f->fires.size());
    }
    nlohmann::json j = nlohmann::json::object();
    j["burning"] = burning;
    j["fading"] = fading;
    j["burnt_out"] = st.burntOut;
    j["burnt_out_now"] = burntNow;
    j["extinguished"] = st.extinguished;
    j["triggers"] = FireTrigger::all().size();
    j["trees_replaced"] = st.treesReplaced;
    j["trees_returned"] = st.treesReturned;
    j["trees_removed"] = st.treesRemoved;
    j["lights"] = st.lightsUsed;
    j["ignitions"] = st.ignitions;
    j["reignited"] = st.reignited;
    j["resets"] = st.resets;
    j["removals"] = st.removals;
    j["flame_effects"] = effects;
    j["flammable_objects"] = FlammableObject::all().size();
    return j;
}

// Searches anew on each call and keeps no pointer, so callers have to handle null when there is no
// scene or no engine in it.
FlameEngine* Engine() {
    Scene* s = Scene::Current();
    return s ? s->FindObjectOfType<FlameEngine>(true) : nullptr;
}

// Gives the terrain trees their burnable templates once the world is there.
class FireWorldHookup : public Component {
    DEMOLAB_COMPONENT(FireWorldHookup)
  public:
    // Finds the FireContent on its own object, which is why AddFireSystems puts both on the root.
    // Terrains without data are passed over, and tree kinds that already have a prefab keep it.
    void Start() override {
        FireContent* content = GetComponent<FireContent>();
        if (!content) return;
        for (Terrain* t : Scene::Current()->FindObjectsOfType<Terrain>())
            if (t->terrainData) content->GiveTreesTemplates(*t->terrainData);
    }
};

}  // namespace

// Returns the root still inactive, so the caller has to switch it on. The caller also gets no
// other handle: the engine and its helpers are reached through this object.
GameObject* AddFireSystems() {
    InstallParticleCollisions();
    GameObject* root = GameObject::Create("FireEngine");
    // Switched off before the first component is added, so the tree is wired up while inactive.
    root->SetActive(false);
    auto* fe = root->AddComponent<FlameEngine>();
    root->AddComponent<ConfigBehaviour>();
    root->AddComponent<FireBudget>();
    auto* content = root->AddComponent<FireContent>();
    // Fills the engine's templates, materials and wind sampler, so it needs the engine component
    // to exist already.
    content->Build(*fe);
    root->AddComponent<FireWorldHookup>();

    fe->fireParent = GameObject::Create("Flames", root->transform())->transform();
    GameObject* triggers = GameObject::Create("FireTriggers", root->transform());
    fe->triggerParent = triggers->transform();
    // Sits on the same object that serves as the engine's triggerParent, so the tree check and the
    // fire triggers share one place in the hierarchy.
    auto* trees = triggers->AddComponent<TerrainTreeFire>();
    trees->minCheckDistance_m = kTreeCheckDistance_m;
    fe->runTimeTreeParent = GameObject::Create("BurningTrees", root->transform())->transform();

    // The game's authored choices: animated wood, effect constants sent once (the boxes keep their
    // size), the roaring variant.
    fe->shaderAnimation = true;
    fe->modifyFlamesOnRuntime = false;
    fe->fireVFXVariant = FireVFXVariant::Wild;
    return root;
}

// Each action is registered with the keys it requires, the function that runs it and the one that
// checks it. The settings do nothing when no engine is found.
void RegisterFireRunnerHooks() {
    RegisterScenarioAction("ignite", {"point"}, RunIgnite, CheckSphereStep);
    RegisterScenarioAction("extinguish", {"point"}, RunExtinguish, CheckSphereStep);
    RegisterScenarioAction("wind", {"direction", "strength"}, RunWind, CheckWind);
    RegisterReportSection("fire", FireSection);
    RegisterFloatSetting("FlameEngine.globalFireVFXMultiplier", 0.0, 10.0, [](double v) {
        if (FlameEngine* fe = Engine()) fe->globalFireVFXMultiplier = static_cast<float>(v);
    });
    RegisterBoolSetting("FlameEngine.shaderAnimation", [](bool v) {
        if (FlameEngine* fe = Engine()) fe->shaderAnimation = v;
    });
    RegisterBoolSetting("FlameEngine.modifyFlamesOnRuntime", [](bool v) {
        if (FlameEngine* fe = Engine()) fe->modifyFlamesOnRuntime = v;
    });
    // The cast itself checks nothing, so this range has to keep the number valid. It allows nine
    // values, as many as the variants FireContent builds templates for; a new variant needs a
    // higher limit.
    RegisterIntSetting("FlameEngine.fireVFXVariant", 0, 8, [](long long v) {
        if (FlameEngine* fe = Engine()) fe->fireVFXVariant = static_cast<FireVFXVariant>(v);
    });
    RegisterFloatSetting("FlameEngine.FlameTriggerCollisionCheckFrequency", 0.1, 120.0, [](double v) {
        if (FlameEngine* fe = Engine()) fe->FlameTriggerCollisionCheckFrequency = static_cast<float>(v);
    });
}

}  // namespace demolab
