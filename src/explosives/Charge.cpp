/*
 * Carries a blast's figures until a timer or accumulated impacts set it off. Both ways meet in
 * Detonate, which acts once, passes the figures to a Breaker and starts the gun's effect.
 * Initialize must come first: it stores the figures and lets FinalInit adapt the object to the
 * weapon type, which for a missile with a Cascade means handing detonation over and removing this
 * component. The radius preview is a separate child object that is made once and then shown or
 * hidden.
 */
#include "explosives/Charge.h"

#include <glm/geometric.hpp>

#include "common/MapRoot.h"
#include "common/RunStats.h"
#include "explosives/BlastStats.h"
#include "explosives/Breaker.h"
#include "explosives/Cascade.h"
#include "explosives/ExplosionVisualization.h"
#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"

namespace demolab {

// A null gun keeps the figures already set, and FinalInit then does nothing.
void Charge::Initialize(GunPtr _gun) {
    gun = std::move(_gun);
    if (gun) {
        radius = gun->getRadius();
        force = gun->getForce();
        duration = gun->getDuration();
        potForce = gun->getPotetialForce();
    }
    FinalInit();
}

// The caller's figures are used instead of the gun's; the gun still decides the weapon type and
// the effect.
void Charge::Initialize(GunPtr _gun, float _radius, float _force, float _duration, float _potForce) {
    gun = std::move(_gun);
    radius = _radius;
    force = _force;
    duration = _duration;
    potForce = _potForce;
    FinalInit();
}

void Charge::FinalInit() {
    if (!gun) return;
    switch (gun->type) {
        case WeaponType::Missile:
            if (Cascade* c = GetComponent<Cascade>()) {
                // Half the charge's time: the default 2 s becomes 1 s, before the cascade's own
                // jitter.
                c->InitializeSplitter(true, detonationTime * 0.5f);
                // Removes only this component; the object lives on and the Cascade decides when it
                // bursts.
                Destroy(this);
            }
            break;
        case WeaponType::Velcro:
        case WeaponType::Lightning:
            gameObject()->AddComponent<Velcro>();
            break;
        default:
            break;
    }
}

void Charge::StartTimer() {
    // A time of 0 or less means no countdown; impacts can still set the charge off.
    if (detonationTime <= 0.f) return;
    // Starting again drops the running countdown, so the full time counts anew.
    StopAllRoutines();
    timer_ = StartRoutine(DetonationTimer());
}

void Charge::StopTimer() {
    StopAllRoutines();
}

Routine Charge::DetonationTimer() {
    co_await WaitForSeconds(detonationTime);
    Detonate();
}

void Charge::Detonate() {
    // Two impacts in one step, or an impact and the timer, make one blast.
    if (detonated_) return;
    detonated_ = true;
    if (BlastStats* s = RunStats::Find<BlastStats>()) ++s->chargesDetonated;
    Vector3 p = transform()->position();
    Quaternion rot = transform()->rotation();
    Transform* parent = BlastParent();
    // The result is ignored on purpose of the fallback: when the ray meets nothing, p is still the
    // charge's own position. The rotation is not changed.
    if (gun && gun->type == WeaponType::Lightning) (void)GetGunHitPoint(*gun, p, rot);

    GameObject* go = GameObject::Create("Breaker", parent);
    go->transform()->SetPosition(p);
    // SetStats rather than SetGun: the breaker gets no gun, so it does not throw the player, and
    // figures given to Initialize by the caller are kept.
    go->AddComponent<Breaker>()->SetStats(radius, force, duration, potForce);

    if (gun)
        if (GameObject* tmpl = gun->explosionTemplate.get())
            if (GameObject* fx = Instantiate(tmpl, p, kIdentityRotation, parent))
                if (auto* vis = fx->GetComponent<ExplosionVisualization>())
                    vis->SetExplosion(radius, duration * 0.2f + 0.5f);
    Destroy(gameObject());
}

// For other weapons it returns true and leaves spawnpos alone.
bool Charge::GetGunHitPoint(const Gun& _gun, Vector3& spawnpos, Quaternion& /*spawnRot*/) const {
    if (_gun.type != WeaponType::Lightning) return true;
    // The ray spans 100 above to 100 below the charge: at height 5 it runs from 105 down to -95.
    const Vector3 from = transform()->position() + Vector3(0.f, kLightningRayHeight, 0.f);
    // The charge's own colliders and trigger volumes are not surfaces to strike.
    for (const RaycastHit& hit :
         Physics::RaycastAll(from, Vector3(0.f, -1.f, 0.f), kLightningRayLength,
                             LayerMask::Skip(kLightningSkipLayer), QueryTriggerInteraction::Ignore)) {
        if (hit.collider && hit.collider->gameObject() == gameObject()) continue;
        spawnpos = hit.point;
        return true;
    }
    return false;
}

void Charge::OnCollisionEnter(const Collision& collision) {
    // A budget that impacts use up, not a limit for a single hit. From 25, impulses of 10, 10 and
    // 5 leave exactly 0 and nothing happens; the next one above 0 detonates.
    detonationForce -= glm::length(collision.impulse);
    if (detonationForce < 0.f) Detonate();
}

void Charge::PreviewExpl(bool preview) {
    if (preview)
        VisualizeRadius();
    else
        DisableVisualizationRadius();
}

void Charge::VisualizeRadius() {
    GameObject* v = visualizer.get();
    if (!v) {
        v = GameObject::Create("RadiusPreview", transform());
        v->transform()->SetPosition(transform()->position());
        v->transform()->SetLocalScale(Vector3(radius));
        v->AddComponent<MeshFilter>()->mesh = MakeSphereMesh();
        auto* r = v->AddComponent<MeshRenderer>();
        auto mat = std::make_shared<Material>("RadiusPreview");
        mat->color = Color{1.f, 0.35f, 0.1f, 0.25f};
        mat->renderQueue = 3000;
        r->sharedMaterials = {mat};
        r->castShadows = false;
        visualizer = v;
    } else {
        // The sphere is a child, so the charge's scale is divided out: radius 3 on a charge scaled
        // 0.5 needs a local scale of 6. A scale of 0.05 or less is not divided by, and the sphere
        // keeps its last size.
        const float sx = transform()->localScale().x;
        if (sx > 0.05f) v->transform()->SetLocalScale(Vector3(radius / sx));
    }
    v->SetActive(true);
}

void Charge::DisableVisualizationRadius() {
    // Hidden, not destroyed, so the next preview reuses the same object.
    if (GameObject* v = visualizer.get()) v->SetActive(false);
}

}  // namespace demolab
