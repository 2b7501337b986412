/*
 * Gives objects inside a short-lived trigger sphere their first blast contact, then puts an
 * Explosion in its place. The creator adds the component and then calls SetGun or SetStats; the
 * routine started in Awake reads those figures only after its waits. Which of the two was called
 * also decides whether the player is thrown and how the explosion is set up.
 */
#include "explosives/Breaker.h"

#include "common/MapRoot.h"
#include "destruction/ExplosionRigid.h"
#include "common/RunStats.h"
#include "explosives/BlastStats.h"
#include "explosives/Explosion.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "player/PhysicsPlayerController.h"
#include "player/PlayerController.h"

namespace demolab {

void Breaker::Awake() {
    SphereCollider* s = GetComponent<SphereCollider>();
    if (!s) s = gameObject()->AddComponent<SphereCollider>();
    s->set_isTrigger(true);
    collider = s;
    if (BlastStats* stats = RunStats::Find<BlastStats>()) ++stats->breakers;
    StartRoutine(BreakRoutine());
}

void Breaker::SetRadius(float rad) {
    radius = rad;
    if (SphereCollider* s = collider.get()) s->set_radius(rad);
}

void Breaker::SetGun(GunPtr _gun) {
    gun = std::move(_gun);
    // A null gun leaves the sphere's radius as it was.
    if (SphereCollider* s = collider.get())
        if (gun) s->set_radius(gun->getRadius());
}

void Breaker::SetStats(float rad, float _force, float _duration, float _potForce) {
    radius = rad;
    force = _force;
    duration = _duration;
    potForce = _potForce;
    if (SphereCollider* s = collider.get()) s->set_radius(rad);
}

void Breaker::OnTriggerEnter(Collider* other) {
    // Fire volumes are triggers on the same object as the body: the body's own collider counts.
    if (!other || other->isTrigger()) return;
    // The answer of Proceed is not used: this contact breaks or wakes things, and pushing is left
    // to the explosion.
    if (ExplosionRigid* er = other->gameObject()->GetComponent<ExplosionRigid>()) {
        er->Proceed();
        return;
    }
    // Only a weapon's blast throws the player; a charge's or a barrel's leaves the body to the
    // explosion, which pushes nothing without an ExplosionRigid.
    if (!gun) return;
    if (other->gameObject()->GetComponentInParent<PhysicsPlayerController>() && PlayerController::instance)
        PlayerController::instance->StartExploding(transform()->position(), gun->getForce(),
                                                   gun->getRadius());
}

Routine Breaker::BreakRoutine() {
    // The sphere needs physics steps to report what it overlaps, so the explosion waits for them.
    co_await WaitForFixedUpdate();
    co_await WaitForEndOfFrame();
    co_await WaitForFixedUpdate();
    GameObject* go = GameObject::Create("Explosion", BlastParent());
    // Placed before the component is added, because Explosion::Awake records the position.
    go->transform()->SetPosition(transform()->position());
    auto* e = go->AddComponent<Explosion>();
    // The gun wins over figures from SetStats. With no gun and a force of 0 the explosion derives
    // its strength from the radius: radius 3 gives 3 * 8 + 55 = 79.
    if (gun)
        e->InitializeExplosion(*gun);
    else if (force != 0.f)
        e->InitializeExplosion(radius, force, duration, potForce);
    else
        e->InitializeExplosion(radius);
    Destroy(gameObject());
}

}  // namespace demolab
