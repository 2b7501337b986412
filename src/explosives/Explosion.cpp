/*
 * Grows a trigger sphere and pushes the objects it has accepted, step by step, until time or the
 * shared stock of force runs out. The creator adds the component and then calls one
 * InitializeExplosion, which also makes the wake-up sphere. Trigger events maintain the list of
 * objects and run their blast responses, while FixedUpdate does the growing and pushing. At the
 * end the speeds of the pushed bodies go into BlastStats, and the bodies join the list BlastWatch
 * follows.
 */
#include "explosives/Explosion.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "common/RunStats.h"
#include "destruction/Connector.h"
#include "destruction/ExplosionRigid.h"
#include "explosives/Awaker.h"
#include "explosives/Barrel.h"
#include "explosives/BlastClock.h"
#include "explosives/BlastStats.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace demolab {

void Explosion::Awake() {
    SphereCollider* s = GetComponent<SphereCollider>();
    // Only a sphere made here is turned into a trigger; one already on the object keeps its own
    // setting.
    if (!s) {
        s = gameObject()->AddComponent<SphereCollider>();
        s->set_isTrigger(true);
    }
    s->set_radius(kStartRadius);
    collider = s;
    startTime = BlastClock();
    if (BlastStats* stats = RunStats::Find<BlastStats>()) {
        ++stats->explosions;
        stats->lastPoint = transform()->position();
    }
}

void Explosion::InitializeExplosion(const Gun& gun) {
    maxForce = gun.getForce();
    maxRadius = gun.getRadius() + 0.1f;
    duration = gun.getDuration();
    // The sphere is fully grown early and pushes at full size for the rest: a duration of 0.4
    // gives 0.4 * 0.2 + 0.06 = 0.14.
    maxRadTime = duration * 0.2f + 0.06f;
    potentialForce = maxForce * 15.f;
    MakeAwaker();
}

// Strength follows from the radius alone: radius 3 gives a force of 79 and a stock of 79 * 15 =
// 1185.
void Explosion::InitializeExplosion(float rad) {
    maxForce = rad * 8.f + 55.f;
    maxRadius = rad;
    duration = 0.4f;
    maxRadTime = 0.14f;
    potentialForce = maxForce * 15.f;
    MakeAwaker();
}

void Explosion::InitializeExplosion(float rad, float _force, float _duration, float potForce) {
    maxForce = _force;
    maxRadius = rad;
    duration = _duration;
    maxRadTime = duration * 0.2f + 0.06f;
    potentialForce = potForce;
    MakeAwaker();
}

void Explosion::MakeAwaker() {
    // A repeated initialization keeps the first wake-up sphere, with its old size.
    if (awaker) return;
    GameObject* go = GameObject::Create("Awaker", transform());
    // Raised, yet still around the whole blast: with maxRadius 3 the centre is 1.25 higher and the
    // radius 4.75, so it reaches 3.5 below the blast's centre and 6 above it.
    go->transform()->SetPosition(transform()->position() + Vector3(0.f, maxRadius / 3.f + 0.25f, 0.f));
    auto* a = go->AddComponent<Awaker>();
    a->SetRadius(maxRadius * 1.5f + 0.25f);
    awaker = a;
}

void Explosion::FixedUpdate() {
    // Destruction waits for the end of the frame, so another physics step may still come; without
    // this check it would record the results twice.
    if (ended_) return;
    const float t = BlastClock() - startTime;
    if (t >= duration || potentialForce <= kSpentStock) {
        ended_ = true;
        if (BlastStats* stats = RunStats::Find<BlastStats>()) {
            stats->lastLifetime_s = t;
            stats->lastForceLeft = potentialForce;
        }
        MeasureShape();
        Destroy(gameObject());
        return;
    }
    // A growth time of 0 means full size at once. Halfway through, with maxRadius 3.1, the radius
    // is 0.5 * 3.0 + 0.1 = 1.6.
    const float k = maxRadTime > 0.f ? t / maxRadTime : 1.f;
    if (k >= 1.f && !reactivated) StartRoutine(ReactivateCollider());
    radius = std::clamp(k, 0.f, 1.f) * (maxRadius - kStartRadius) + kStartRadius;
    if (SphereCollider* s = collider.get()) s->set_radius(radius);
    // The step length follows the time scale, so the push per second of scaled time is the same at
    // every speed.
    force = Time::fixedDeltaTime * (maxForce + 40.f) * 5.f * 0.25f;
    PushObjects();
}

void Explosion::OnTriggerEnter(Collider* other) {
    // Fire volumes are triggers on the same object as the body: the body's own collider counts.
    if (ended_ || !other || other->isTrigger()) return;
    GameObject* go = other->gameObject();
    // Proceed runs first in the test below, so a repeated contact still breaks or wakes the
    // object; only one that answers true, and is not listed yet, is added for pushing.
    if (ExplosionRigid* er = go->GetComponent<ExplosionRigid>()) {
        // The re-armed sphere begins every contact again: a body is pushed once per step.
        if (er->Proceed() && std::find(_objects.begin(), _objects.end(), go) == _objects.end())
            _objects.emplace_back(go);
        return;
    }
    if (Barrel* b = go->GetComponent<Barrel>()) b->BreakApart();
}

void Explosion::OnTriggerExit(Collider* other) {
    if (!other || other->isTrigger() || !other->attachedRigidbody()) return;
    GameObject* go = other->gameObject();
    // Objects on the ground layer stay in the list when they leave the sphere.
    if (go->layer() == layers::kGround) return;
    std::erase_if(_objects, [go](const Ref<GameObject>& r) { return r.get() == go; });
}

Routine Explosion::ReactivateCollider() {
    reactivated = true;
    // Off across a physics step, so that switching it on again reports the bodies already inside
    // as new contacts.
    if (SphereCollider* s = collider.get()) s->set_enabled(false);
    co_await WaitForFixedUpdate();
    co_await WaitForEndOfFrame();
    // Looked up again because the collider may have gone during the waits.
    if (SphereCollider* s = collider.get()) s->set_enabled(true);
}

// Splits the surviving bodies at half the blast radius by their distance at the first push, and
// averages their speeds as they are now. Distances 0.3, 0.4 and 0.8 make two inner bodies and one
// outer; an empty group reports 0. If no body survives, the previous shape stays.
void Explosion::MeasureShape() {
    BlastStats* stats = RunStats::Find<BlastStats>();
    float inner = 0.f, outer = 0.f;
    int nInner = 0, nOuter = 0, up = 0, n = 0;
    for (const FirstPush& p : firstPushes_) {
        Rigidbody* rb = p.body.get();
        if (!rb) continue;
        const Vector3 v = rb->velocity();
        const float speed = glm::length(v);
        (p.distance < 0.5f ? inner : outer) += speed;
        ++(p.distance < 0.5f ? nInner : nOuter);
        if (v.y > 0.f) ++up;
        ++n;
        if (stats && stats->tracked.size() < BlastStats::kMaxTracked) stats->tracked.emplace_back(rb);
    }
    if (n == 0 || !stats) return;
    BlastStats::Shape& shape = stats->shape;
    shape.bodies = n;
    shape.innerSpeed = nInner ? inner / static_cast<float>(nInner) : 0.f;
    shape.outerSpeed = nOuter ? outer / static_cast<float>(nOuter) : 0.f;
    shape.upwardShare = static_cast<float>(up) / static_cast<float>(n);
}

void Explosion::PushObjects() {
    // The upward part of the push shrinks in slow motion: about 0.62 at time scale 1 and 0.25 at
    // 0.1. The added 0.2 keeps it above 0 when time stands still.
    const float u = maxForce < 0.f ? 0.f : std::pow(Time::timeScale + 0.2f, 0.66f) * 0.55f;
    const Vector3 centre = transform()->position();
    BlastStats* stats = RunStats::Find<BlastStats>();
    // No increment here: after an erase, i already points at the next object.
    for (size_t i = 0; i < _objects.size();) {
        GameObject* go = _objects[i].get();
        if (!go) {
            _objects.erase(_objects.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const float f = std::clamp(force, 0.f, kMaxPushPerStep);
        // Each listed object costs the stock the full f, even without a Rigidbody. At a step of
        // 0.02 and maxForce 79, f is 0.02 * 119 * 1.25 = 2.975, so a stock of 1185 lasts for about
        // 398 pushes over all bodies.
        potentialForce -= f;
        if (Rigidbody* rb = go->GetComponent<Rigidbody>()) {
            // Recorded once per body and before the force is applied, so the distance is the one
            // at which the blast first pushed it.
            if (std::none_of(firstPushes_.begin(), firstPushes_.end(),
                             [rb](const FirstPush& p) { return p.body.get() == rb; }))
                firstPushes_.push_back(
                    {rb, glm::length(rb->position() - centre) / std::max(maxRadius, 0.1f)});
            rb->AddExplosionForce(f, centre, radius, u, ForceMode::VelocityChange);
            if (stats) ++stats->pushes;
        }
        ++i;
        // Objects later in the list get no push in this step; the next FixedUpdate ends the blast.
        if (potentialForce <= kSpentStock) break;
    }
}

}  // namespace demolab
