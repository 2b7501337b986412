#include "explosives/ExplosivesSystems.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "common/MapRoot.h"
#include "explosives/Barrel.h"
#include "explosives/BlastContent.h"
#include "explosives/BlastStats.h"
#include "explosives/BlastWatch.h"
#include "explosives/Breaker.h"
#include "explosives/Cascade.h"
#include "explosives/Charge.h"
#include "explosives/ExplosionVisualization.h"
#include "explosives/SoundManager.h"
#include "explosives/VFXManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "scene/RunnerRegistry.h"

namespace demolab {

namespace {

// Blast values when a scenario leaves them out: the explosion's own defaults.
constexpr float kDefaultRadius = 2.f;
constexpr float kDefaultForce = 250.f;
constexpr float kDefaultDuration = 0.25f;
constexpr float kDefaultPotentialForce = 2500.f;
constexpr double kMaxPointComponent = 1e6;  // metres: far beyond any level, well inside a float
constexpr double kMaxRadius = 60.0;         // units: more than any level is wide
constexpr double kMaxForce = 1e5;
constexpr double kMaxDuration = 60.0;
constexpr double kMaxPotentialForce = 1e7;

const char* const kChargeTypes[] = {"Bomb", "Sticky", "Lightning", "Cluster"};

Status ReadPoint(const nlohmann::json& step, Vector3& out) {
    if (Status s = CheckVector(step, "point", kMaxPointComponent); !s) return s;
    const nlohmann::json& p = step["point"];
    out = Vector3(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
    return Status();
}

// Optional blast values: ok when each present one is a number in range.
Status CheckBlastValues(const nlohmann::json& step) {
    struct Field {
        const char* name;
        double min, max;
    } fields[] = {{"radius", 0.0, kMaxRadius},
                  {"force", -kMaxForce, kMaxForce},
                  {"duration", 0.0, kMaxDuration},
                  {"potential_force", 0.0, kMaxPotentialForce}};
    for (const Field& f : fields)
        if (step.contains(f.name))
            if (Status s = CheckNumber(step, f.name, f.min, f.max); !s) return s;
    return Status();
}

float Value(const nlohmann::json& step, const char* field, float fallback) {
    auto it = step.find(field);
    return it != step.end() && it->is_number() ? it->get<float>() : fallback;
}

Status CheckExplode(const nlohmann::json& step) {
    Vector3 p(0.f);
    if (Status s = ReadPoint(step, p); !s) return s;
    return CheckBlastValues(step);
}

Status RunExplode(const nlohmann::json& step) {
    Vector3 p(0.f);
    if (Status s = ReadPoint(step, p); !s) return s;
    const float radius = Value(step, "radius", kDefaultRadius);
    const float force = Value(step, "force", kDefaultForce);
    const float duration = Value(step, "duration", kDefaultDuration);
    const float potForce = Value(step, "potential_force", kDefaultPotentialForce);
    Transform* parent = BlastParent();
    GameObject* go = GameObject::Create("Breaker", parent);
    go->transform()->SetPosition(p);
    go->AddComponent<Breaker>()->SetStats(radius, force, duration, potForce);
    if (BlastContent* content = BlastContent::instance)
        if (GameObject* tmpl = content->EffectFor(radius))
            if (GameObject* fx = Instantiate(tmpl, p, kIdentityRotation, parent))
                if (auto* vis = fx->GetComponent<ExplosionVisualization>())
                    vis->SetExplosion(radius, duration * 0.2f + 0.5f);
    return Status();
}

Status CheckPlaceCharge(const nlohmann::json& step) {
    Vector3 p(0.f);
    if (Status s = ReadPoint(step, p); !s) return s;
    if (step.contains("gun")) {
        if (Status s = CheckString(step, "gun"); !s) return s;
    }
    if (step.contains("type")) {
        if (Status s = CheckString(step, "type"); !s) return s;
        const std::string t = step["type"].get<std::string>();
        bool known = false;
        for (const char* k : kChargeTypes) known = known || t == k;
        if (!known)
            return Fail("\"type\" must be \"Bomb\", \"Sticky\", \"Lightning\" or \"Cluster\", not \"" + t +
                        "\"");
    }
    if (step.contains("gun") && step.contains("type"))
        return Fail("give either \"gun\" or \"type\", not both");
    return CheckBlastValues(step);
}

Status RunPlaceCharge(const nlohmann::json& step) {
    Vector3 p(0.f);
    if (Status s = ReadPoint(step, p); !s) return s;
    BlastContent* content = BlastContent::instance;
    if (!content) return Fail("there are no charge weapons in this scene");
    const std::string name = step.contains("gun")    ? step["gun"].get<std::string>()
                             : step.contains("type") ? step["type"].get<std::string>()
                                                     : std::string("Bomb");
    GunPtr gun = content->FindCharge(name);
    if (!gun || !gun->placeTemplate) return Fail("there is no charge weapon named \"" + name + "\"");
    GameObject* go = Instantiate(gun->placeTemplate.get(), p, kIdentityRotation, BlastParent());
    Charge* charge = go ? go->GetComponent<Charge>() : nullptr;
    if (!charge) return Fail("the weapon \"" + name + "\" places no charge");
    const bool explicitValues = step.contains("radius") || step.contains("force") ||
                                step.contains("duration") || step.contains("potential_force");
    if (explicitValues)
        charge->Initialize(gun, Value(step, "radius", gun->getRadius()),
                           Value(step, "force", gun->getForce()), Value(step, "duration", gun->getDuration()),
                           Value(step, "potential_force", gun->getPotetialForce()));
    else
        charge->Initialize(gun);
    return Status();
}

Status RunDetonate(const nlohmann::json&) {
    Scene* s = Scene::Current();
    if (!s) return Fail("there is no scene");
    for (Charge* c : s->FindObjectsOfType<Charge>()) c->StartTimer();
    return Status();
}

nlohmann::json ExplosionsSection() {
    const BlastStats& b = BlastStats::Get();
    nlohmann::json j = nlohmann::json::object();
    j["breakers"] = b.breakers;
    j["explosions"] = b.explosions;
    j["pushes"] = b.pushes;
    j["effects_shown"] = VFXManager::instance ? VFXManager::instance->stats.shown : 0;
    j["effects_refused"] = VFXManager::instance ? VFXManager::instance->stats.refused : 0;
    j["sounds_merged"] = SoundManager::instance ? SoundManager::instance->stats.merged : 0;
    j["sounds_refused"] = SoundManager::instance ? SoundManager::instance->stats.refused : 0;
    j["last_lifetime_s"] = b.lastLifetime_s;
    j["last_force_left"] = b.lastForceLeft;
    j["charges_detonated"] = Charge::detonatedCount;
    j["bomblets"] = Cascade::bombletsReleased;
    j["barrels_broken"] = Barrel::brokenCount;
    j["last_point"] = nlohmann::json::array({b.lastPoint.x, b.lastPoint.y, b.lastPoint.z});
    j["shape"] = {{"bodies", b.shape.bodies},
                  {"inner_speed", b.shape.innerSpeed},
                  {"outer_speed", b.shape.outerSpeed},
                  {"upward_share", b.shape.upwardShare}};
    const bool flown = b.farthest > 0.f || b.highestY > -1e8f;
    j["flight"] = {{"tracked", b.tracked.size()},
                   {"lowest_y", flown ? b.lowestY : 0.f},
                   {"highest_y", flown ? b.highestY : 0.f},
                   {"farthest", b.farthest}};
    return j;
}

}  // namespace

GameObject* AddExplosivesSystems() {
    BlastStats::Reset();
    Charge::detonatedCount = 0;
    Cascade::bombletsReleased = 0;
    Barrel::brokenCount = 0;
    GameObject* go = GameObject::Create("Explosives");
    go->SetActive(false);
    go->AddComponent<SoundManager>();
    auto* vfx = go->AddComponent<VFXManager>();
    go->AddComponent<BlastContent>()->Build(vfx);
    go->AddComponent<BlastWatch>();
    return go;
}

void RegisterExplosivesRunnerHooks() {
    RegisterScenarioAction("explode", {"point"}, RunExplode, CheckExplode);
    RegisterScenarioAction("place_charge", {"point"}, RunPlaceCharge, CheckPlaceCharge);
    RegisterScenarioAction("detonate", {}, RunDetonate);
    RegisterReportSection("explosions", ExplosionsSection);
}

}  // namespace demolab
