/*
 * Turns scenario steps into blasts and charges, gathers the blast figures for the run report, and
 * builds the object that holds the blast managers. Each action reads its values from the step;
 * `explode` and `place_charge` also have a check function that applies the limits below. Objects
 * made by the steps go under BlastParent(). The run functions and the report reach the managers
 * through their static `instance` pointers, so they test for null before use.
 */
#include "explosives/ExplosivesSystems.h"

#include <nlohmann/json.hpp>

#include "common/MapRoot.h"
#include "common/RunStats.h"
#include "common/RunnerHooks.h"
#include "explosives/SoundManager.h"
#include "explosives/VFXManager.h"
#include "explosives/BlastContent.h"
#include "explosives/BlastStats.h"
#include "explosives/BlastWatch.h"
#include "explosives/Breaker.h"
#include "explosives/Charge.h"
#include "explosives/ExplosionVisualization.h"
#include "explosives/SoundManager.h"
#include "explosives/VFXManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

namespace demolab {

namespace {

// Blast values when a scenario leaves them out: the explosion's own defaults.
constexpr float kDefaultRadius = 2.f;
constexpr float kDefaultForce = 250.f;
constexpr float kDefaultDuration = 0.25f;
constexpr float kDefaultPotentialForce = 2500.f;
// Only the force limit is applied in both directions: CheckBlastValues accepts -1e5 to 1e5 for
// force, while the other three values start at 0.
constexpr double kMaxForce = 1e5;
constexpr double kMaxDuration = 60.0;
constexpr double kMaxPotentialForce = 1e7;

// These names are also what FindCharge is asked for, so a new entry here needs a charge weapon of
// the same name in BlastContent.
const char* const kChargeTypes[] = {"Bomb", "Sticky", "Lightning", "Cluster"};

// Optional blast values: ok when each present one is a number in range.
Status CheckBlastValues(const ScenarioStep& step) {
    struct Field {
        const char* name;
        double min, max;
    } fields[] = {{"radius", 0.0, scenario_limits::kMaxRadius},
                  {"force", -kMaxForce, kMaxForce},
                  {"duration", 0.0, kMaxDuration},
                  {"potential_force", 0.0, kMaxPotentialForce}};
    // The first failing field ends the check, so a step with several bad values reports just one
    // of them, in the order of the table.
    for (const Field& f : fields)
        if (Status s = step.CheckOptionalNumber(f.name, f.min, f.max); !s) return s;
    return Status();
}

// The point is mandatory, while the blast values may be left out; RunExplode then fills in the
// defaults.
Status CheckExplode(const ScenarioStep& step) {
    if (Status s = step.CheckPoint("point"); !s) return s;
    return CheckBlastValues(step);
}

// Makes a bare Breaker at the point and hands it the blast values, then tries to show the matching
// effect. The effect is optional: without blast content, a template for this radius or an
// ExplosionVisualization on it, the blast still happens and the step succeeds.
Status RunExplode(const ScenarioStep& step) {
    Vector3 p(0.f);
    if (Status s = step.ReadPoint("point", p); !s) return s;
    // Each value falls back on its own, so a step giving only a radius of 5 still gets force 250,
    // duration 0.25 and potential force 2500.
    const float radius = step.NumberOr("radius", kDefaultRadius);
    const float force = step.NumberOr("force", kDefaultForce);
    const float duration = step.NumberOr("duration", kDefaultDuration);
    const float potForce = step.NumberOr("potential_force", kDefaultPotentialForce);
    Transform* parent = BlastParent();
    GameObject* go = GameObject::Create("Breaker", parent);
    // The place is set before the Breaker is added and given its stats, so the component starts
    // out at the blast point.
    go->transform()->SetPosition(p);
    go->AddComponent<Breaker>()->SetStats(radius, force, duration, potForce);
    if (BlastContent* content = BlastContent::instance)
        if (GameObject* tmpl = content->EffectFor(radius))
            if (GameObject* fx = Instantiate(tmpl, p, kIdentityRotation, parent))
                if (auto* vis = fx->GetComponent<ExplosionVisualization>())
                    vis->SetExplosion(radius, duration * 0.2f + 0.5f);
    return Status();
}

// Checks what can be known from the step alone. A `type` must be one of the four listed names,
// while a `gun` is only checked to be text; whether such a weapon exists shows when RunPlaceCharge
// looks it up.
Status CheckPlaceCharge(const ScenarioStep& step) {
    if (Status s = step.CheckPoint("point"); !s) return s;
    if (step.Has("gun"))
        if (Status s = step.CheckText("gun"); !s) return s;
    if (step.Has("type")) {
        std::string t;
        if (Status s = step.ReadText("type", t); !s) return s;
        // The comparison is exact, so "bomb" in lower case is refused.
        bool known = false;
        for (const char* k : kChargeTypes) known = known || t == k;
        if (!known)
            return Fail("\"type\" must be \"Bomb\", \"Sticky\", \"Lightning\" or \"Cluster\", not \"" + t +
                        "\"");
    }
    // Both keys name the weapon to place, so a step with both would be ambiguous.
    if (step.Has("gun") && step.Has("type")) return Fail("give either \"gun\" or \"type\", not both");
    return CheckBlastValues(step);
}

// Looks up the weapon, instantiates its place template at the point and initializes the Charge
// found on it. With neither `gun` nor `type` the weapon is "Bomb".
Status RunPlaceCharge(const ScenarioStep& step) {
    Vector3 p(0.f);
    if (Status s = step.ReadPoint("point", p); !s) return s;
    BlastContent* content = BlastContent::instance;
    if (!content) return Fail("there are no charge weapons in this scene");
    std::string name = "Bomb";
    if (step.Has("gun") || step.Has("type"))
        if (Status s = step.ReadText(step.Has("gun") ? "gun" : "type", name); !s) return s;
    GunPtr gun = content->FindCharge(name);
    // A weapon may exist without a place template; it cannot be placed, so it is reported just
    // like an unknown name.
    if (!gun || !gun->placeTemplate) return Fail("there is no charge weapon named \"" + name + "\"");
    GameObject* go = Instantiate(gun->placeTemplate.get(), p, kIdentityRotation, BlastParent());
    Charge* charge = go ? go->GetComponent<Charge>() : nullptr;
    if (!charge) return Fail("the weapon \"" + name + "\" places no charge");
    // One given value is enough to take the explicit path, where the missing ones come from the
    // weapon. With only "radius": 5 the charge gets radius 5 and the weapon's own force, duration
    // and potential force.
    const bool explicitValues =
        step.Has("radius") || step.Has("force") || step.Has("duration") || step.Has("potential_force");
    if (explicitValues)
        charge->Initialize(gun, step.NumberOr("radius", gun->getRadius()),
                           step.NumberOr("force", gun->getForce()),
                           step.NumberOr("duration", gun->getDuration()),
                           step.NumberOr("potential_force", gun->getPotetialForce()));
    else
        charge->Initialize(gun);
    return Status();
}

// Starts the timer of each charge found in the current scene. Having no charges is not an error;
// only a missing scene fails the step.
Status RunDetonate(const ScenarioStep&) {
    Scene* s = Scene::Current();
    if (!s) return Fail("there is no scene");
    for (Charge* c : s->FindObjectsOfType<Charge>()) c->StartTimer();
    return Status();
}

// Builds the report section from the run's BlastStats and the counters of the two limiters.
nlohmann::json ExplosionsSection() {
    // An untouched BlastStats stands in when the run recorded none, so the section has the same
    // keys either way.
    const BlastStats none;
    const BlastStats* run = RunStats::Find<BlastStats>();
    const BlastStats& b = run ? *run : none;
    nlohmann::json j = nlohmann::json::object();
    j["breakers"] = b.breakers;
    j["explosions"] = b.explosions;
    j["pushes"] = b.pushes;
    // The limiter counts live in the managers and not in BlastStats, and read as 0 when a manager
    // does not exist.
    j["effects_shown"] = VFXManager::instance ? VFXManager::instance->stats.shown : 0;
    j["effects_refused"] = VFXManager::instance ? VFXManager::instance->stats.refused : 0;
    j["sounds_merged"] = SoundManager::instance ? SoundManager::instance->stats.merged : 0;
    j["sounds_refused"] = SoundManager::instance ? SoundManager::instance->stats.refused : 0;
    j["last_lifetime_s"] = b.lastLifetime_s;
    j["last_force_left"] = b.lastForceLeft;
    j["charges_detonated"] = b.chargesDetonated;
    j["bomblets"] = b.bombletsReleased;
    j["barrels_broken"] = b.barrelsBroken;
    j["last_point"] = nlohmann::json::array({b.lastPoint.x, b.lastPoint.y, b.lastPoint.z});
    j["shape"] = {{"bodies", b.shape.bodies},
                  {"inner_speed", b.shape.innerSpeed},
                  {"outer_speed", b.shape.outerSpeed},
                  {"upward_share", b.shape.upwardShare}};
    // Until a distance or a height above -1e8 has been recorded, both heights are reported as 0 in
    // place of the fields' raw values.
    const bool flown = b.farthest > 0.f || b.highestY > -1e8f;
    j["flight"] = {{"tracked", b.tracked.size()},
                   {"lowest_y", flown ? b.lowestY : 0.f},
                   {"highest_y", flown ? b.highestY : 0.f},
                   {"farthest", b.farthest}};
    return j;
}

}  // namespace

GameObject* AddExplosivesSystems() {
    GameObject* go = GameObject::Create("Explosives");
    // Put to sleep before the components are added, so their Awake, which sets the `instance`
    // pointers, waits until the caller activates the object.
    go->SetActive(false);
    go->AddComponent<SoundManager>();
    auto* vfx = go->AddComponent<VFXManager>();
    // The effect manager is passed in directly because its Awake has not run yet, so
    // `VFXManager::instance` is not set by this object at this stage.
    go->AddComponent<BlastContent>()->Build(vfx);
    go->AddComponent<BlastWatch>();
    return go;
}

void RegisterExplosivesRunnerHooks() {
    RegisterScenarioAction("explode", {"point"}, RunExplode, CheckExplode);
    RegisterScenarioAction("place_charge", {"point"}, RunPlaceCharge, CheckPlaceCharge);
    // Has no check function, as RunDetonate reads nothing from its step.
    RegisterScenarioAction("detonate", {}, RunDetonate);
    RegisterReportSection("explosions", ExplosionsSection);
}

}  // namespace demolab
