/*
 * Runs a whirlwind from two routines started in Awake and a push applied each frame. One routine
 * drives the capsule radius and scales Power with it; the other waits out the duration, fades the
 * particles and destroys the object. The trigger callbacks maintain _objects, and Update pushes
 * what is in that list along a spiral while moving the funnel itself. Power is the state shared by
 * the radius routine and Update, with stPower holding the configured full value.
 */
#include "weapons/Tornado.h"

#include <algorithm>
#include <cmath>

#include "destruction/Destructable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vfx/ParticleSystem.h"
#include "weapons/TornadoControl.h"

namespace demolab {

namespace {

// Follows child indices down from t, so {0, 0} means the first child of the first child. A missing
// child yields null, which the fade code accepts.
ParticleSystem* EffectAt(Transform* t, std::initializer_list<int> path) {
    for (int i : path) {
        if (!t || i >= t->childCount()) return nullptr;
        t = t->GetChild(i);
    }
    return t ? t->gameObject()->GetComponent<ParticleSystem>() : nullptr;
}

// Lands exactly on the target once it is within one step. RadiusRoutine compares radii with ==, so
// its loops rely on this to end.
float StepTowards(float v, float target, float maxStep) {
    if (std::abs(target - v) <= maxStep) return target;
    return v + (target > v ? maxStep : -maxStep);
}

}  // namespace

float Tornado::Lift(float a) {
    // Falls from 11 at a = 0 to 5 at a = 6, where it meets the next band. Heights of a = -1 and
    // below fail this test and get 5 as well.
    if (a > -1.f && a < 6.f) return 11.f - a;
    if (a <= 20.f) return 5.f;
    if (a <= 24.f) return 4.5f;
    return 4.f;
}

void Tornado::Awake() {
    // The configured Power must be saved before the next line overwrites it.
    stPower = Power;
    Power = kStartPower;
    if (!Col) Col = GetComponent<CapsuleCollider>();
    if (CapsuleCollider* c = Col.get()) c->set_radius(kStartRadius);
    ps = EffectAt(transform(), {0});
    ps2 = EffectAt(transform(), {0, 0});
    subPS[0] = EffectAt(transform(), {1});
    subPS[1] = EffectAt(transform(), {2});
    StartRoutine(RadiusRoutine(radius));
    StartRoutine(CoolDown());
}

// The target is passed by value, so changing radius later does not affect a running routine.
// Growing from 1 to 8 in steps of 0.25 takes 28 ticks.
Routine Tornado::RadiusRoutine(float target) {
    for (;;) {
        CapsuleCollider* c = Col.get();
        if (!c || c->radius() == target) break;
        c->set_radius(StepTowards(c->radius(), target, kRadiusStep));
        // Strength follows size: with stPower 100 and target 8, a radius of 2 gives 25 and the
        // full radius gives 100.
        Power = stPower * c->radius() / target;
        co_await WaitForSeconds(kRadiusTick);
    }
    co_await WaitForSeconds(std::max(0.f, duration - kShrinkLead));
    for (;;) {
        CapsuleCollider* c = Col.get();
        if (!c || c->radius() == kStartRadius) break;
        c->set_radius(StepTowards(c->radius(), kStartRadius, kRadiusStep));
        Power = stPower * c->radius() / target;
        co_await WaitForSeconds(kRadiusTick);
    }
}

// The main effect decides when the object dies: from a multiplier of 1 it takes two steps of 0.5,
// and the next pass destroys the object. Without a main effect that happens as soon as the
// duration is over.
Routine Tornado::CoolDown() {
    co_await WaitForSeconds(duration);
    for (;;) {
        ParticleSystem* main = ps.get();
        if (!main || main->emissionMultiplier <= 0.f) {
            Destroy(gameObject());
            co_return;
        }
        main->emissionMultiplier -= 0.5f;
        // The secondary effects are clamped because they may reach zero while the main one is
        // still fading.
        if (ParticleSystem* p = ps2.get()) p->emissionMultiplier = std::max(0.f, p->emissionMultiplier - 0.7f);
        if (ParticleSystem* p = subPS[0].get()) p->emissionMultiplier = std::max(0.f, p->emissionMultiplier - 4.f);
        if (ParticleSystem* p = subPS[1].get()) p->emissionMultiplier = std::max(0.f, p->emissionMultiplier - 7.f);
        co_await WaitForSeconds(kFadeTick);
    }
}

void Tornado::OnTriggerEnter(Collider* other) {
    if (!other) return;
    if (auto* block = other->GetComponent<Destructable>(); block && block->destroyable) {
        const float roll = Random::Range(0.f, 100.f);
        const float chance = other->transform()->position().y < TornadoControl::kLowBlockHeight
                                 ? TornadoControl::kLowBreakChance
                                 : TornadoControl::kHighBreakChance;
        if (roll <= chance) {
            block->BreakApart();
            return;
        }
    }
    // One entry is added per collider, so an object with two colliders inside is listed, and
    // pushed, twice. OnTriggerExit removes a single entry to match.
    if (other->attachedRigidbody()) _objects.emplace_back(other->gameObject());
}

void Tornado::OnTriggerExit(Collider* other) {
    if (!other || !other->attachedRigidbody()) return;
    GameObject* go = other->gameObject();
    auto it = std::find_if(_objects.begin(), _objects.end(), [go](const Ref<GameObject>& r) { return r.get() == go; });
    if (it != _objects.end()) _objects.erase(it);
}

void Tornado::Update() {
    RemoveDead(_objects);
    const Vector3 own = transform()->position();
    myX = own.x;
    myZ = own.z;
    const float dt = Time::deltaTime;
    for (size_t i = 0; i < _objects.size(); ++i) {
        GameObject* go = _objects[i].get();
        Rigidbody* rb = go ? go->GetComponent<Rigidbody>() : nullptr;
        if (!rb) continue;  // the body sits on another object than the collider
        const Vector3 p = go->transform()->position();
        const float a = p.y - 10.f;
        // The list index shifts the angle by 0.1 rad per entry, which spreads bodies at equal
        // height around the spiral.
        const float theta = a * 0.4f + static_cast<float>(i) / 10.f;
        // The funnel widens with height: at y = 34, a is 24 and the target point circles 24 * 0.25
        // / 3 = 2 units from the axis.
        const float fx = myX + a * 0.25f * std::cos(theta) / 3.f;
        const float fz = myZ + a * 0.25f * std::sin(theta) / 3.f;
        const float r = std::hypot(p.x - myX, p.z - myZ);
        const float sr = std::sqrt(r);
        // The pull weakens with the root of the distance: 0.5 at r = 4, and no less than 0.1 from
        // r = 100 outwards. Below r = 0.64 it is held at 1.25, which also avoids dividing by zero
        // on the axis.
        const float e = sr < 0.8f ? 1.25f : 1.f / std::min(sr, 10.f);
        // VelocityChange acts on the velocity directly, so dt has to be multiplied in to keep the
        // push independent of frame rate.
        Vector3 v = Vector3((fx - p.x) * e, e * Lift(a) / 5.f, (fz - p.z) * e) * dt * 3.5f;
        if (go->GetComponent<CharacterJoint>()) v *= kRagdollShare;
        rb->AddForce(v * Power / 40.f, ForceMode::VelocityChange);
    }
    const float t = static_cast<float>(Time::time);
    const float r1 = Random::Range(0.75f, 1.25f), r2 = Random::Range(0.75f, 1.25f);
    Transform* tr = transform();
    tr->SetPosition(tr->position() +
                    (tr->right() * kSway * std::sin(t) * r1 + tr->forward() * moveSpeed * r2) * dt);
}

}  // namespace demolab
