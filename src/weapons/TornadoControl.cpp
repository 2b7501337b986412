/*
 * Drives a tornado configured from a gun: InitializeTornado sets its size, force and lifetime and
 * starts the routine that ends it. Bodies entering the capsule are collected in _rbs, unless a
 * block breaks on entry, and Update applies PushFor to each of them. Update also moves the tornado
 * and records lift and travel in the run's statistics when those exist.
 */
#include "weapons/TornadoControl.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "common/RunStats.h"
#include "weapons/TornadoStats.h"
#include "destruction/Destructable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vfx/ParticleSystem.h"

namespace demolab {

void TornadoControl::Awake() {
    if (!tornadoTr) tornadoTr = transform();
    start_ = tornadoTr->position();
    if (!collider) collider = GetComponent<CapsuleCollider>();
}

// Looks the collider up again so that it does not depend on Awake having run. With a null gun
// nothing is configured and Finish is not started.
void TornadoControl::InitializeTornado(const GunPtr& gun) {
    if (!collider) collider = GetComponent<CapsuleCollider>();
    if (!gun) return;
    if (CapsuleCollider* c = collider.get()) c->set_radius(gun->getRadius());
    windPower = gun->getForce();
    if (ParticleSystem* p = ps.get()) p->startLifetime = MinMax(gun->getDuration());
    StartRoutine(Finish(gun->getDuration()));
}

Routine TornadoControl::Finish(float duration) {
    co_await WaitForSeconds(duration + kCapsuleGrace);
    if (CapsuleCollider* c = collider.get()) Destroy(c);
    // Emptying the list stops the pushes at once, while the object stays and keeps moving until
    // the fade time is over.
    _rbs.clear();
    co_await WaitForSeconds(kFadeSeconds);
    Destroy(gameObject());
}

void TornadoControl::OnTriggerEnter(Collider* other) {
    if (!other) return;
    if (auto* block = other->GetComponent<Destructable>(); block && block->destroyable) {
        const float roll = Random::Range(0.f, 100.f);
        const float chance =
            other->transform()->position().y < kLowBlockHeight ? kLowBreakChance : kHighBreakChance;
        if (roll <= chance) {
            block->BreakApart();
            ++blocksBroken;
            if (TornadoStats* s = RunStats::Find<TornadoStats>()) ++s->blocksBroken;
            return;
        }
    }
    // A body is added once for each of its colliders that enters, and OnTriggerExit takes out one
    // entry per collider leaving.
    if (Rigidbody* rb = other->attachedRigidbody()) _rbs.emplace_back(rb);
}

void TornadoControl::OnTriggerExit(Collider* other) {
    if (!other) return;
    Rigidbody* rb = other->attachedRigidbody();
    if (!rb) return;
    auto it = std::find_if(_rbs.begin(), _rbs.end(), [rb](const Ref<Rigidbody>& r) { return r.get() == rb; });
    if (it != _rbs.end()) _rbs.erase(it);
}

// Computes the force on one body. The heading, distance, direction and remapDistance members are
// scratch values, overwritten for each body.
Vector3 TornadoControl::PushFor(const Vector3& bodyPos, float t) {
    const Vector3 own = transform()->position();
    const float yOffset = std::sin(3.f * t) * kLiftBob + kLiftBob;
    heading = Vector3(own.x - bodyPos.x, own.y + yOffset - bodyPos.y, own.z - bodyPos.z);
    distance = glm::length(heading);
    // Keeps the divisions finite when the body sits exactly on the aimed point.
    const float d = std::max(distance, 1e-4f);
    // Strength is 1 at no distance and 0 at kFalloffDistance; at half that distance it is 0.5.
    remapDistance = 1.f - distance / kFalloffDistance;
    // Heading points from the body to the tornado, so this direction leads away from it sideways
    // but towards the bobbing point vertically.
    direction = Vector3(-heading.x / d, heading.y / d, -heading.z / d);
    // Close bodies are instead drawn inwards with a full upward component, and throwAway replaces
    // the distance-based strength.
    if (remapDistance > radiusOffestRemap) {
        direction = Vector3(heading.x / d, 1.f, heading.z / d);
        remapDistance = throwAway;
    }
    if (remapDistance < 0.f) remapDistance = -remapDistance;
    return direction * windPower * kForceScale * remapDistance;
}

void TornadoControl::Update() {
    RemoveDead(_rbs);
    Transform* tr = tornadoTr ? tornadoTr.get() : transform();
    const Vector3 p = tr->position();
    myX = p.x;
    myZ = p.z;
    const float t = static_cast<float>(Time::time);
    for (const Ref<Rigidbody>& r : _rbs) {
        Rigidbody* rb = r.get();
        if (!rb) continue;
        const Vector3 at = rb->position();
        // Force mode lets the physics step integrate over time, so no dt is multiplied in here.
        rb->AddForce(PushFor(at, t), ForceMode::Force);
        maxLift = std::max(maxLift, at.y - p.y);
    }
    if (TornadoStats* s = RunStats::Find<TornadoStats>()) {
        s->highestLift = std::max(s->highestLift, maxLift);
        // Travel is the straight distance from the position stored in Awake, not the length of the
        // swaying path.
        s->farthestTravel = std::max(s->farthestTravel, glm::length(p - start_));
    }
    const float dt = Time::deltaTime;
    const float r1 = Random::Range(0.75f, 1.25f), r2 = Random::Range(0.75f, 1.25f);
    const Vector3 step = (tr->right() * kSway * std::sin(t) * r1 + tr->forward() * moveSpeed * r2) * dt;
    tr->SetPosition(p + step);
}

}  // namespace demolab
