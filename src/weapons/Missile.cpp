#include "weapons/Missile.h"

#include <cmath>
#include <glm/geometric.hpp>

#include "common/GameClock.h"
#include "explosives/Charge.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"

namespace demolab {

bool Missile::ThrowNeedsDynamicSweep(float scaleX, float speed, float levelSpeed) {
    if (!(speed > 0.f)) return true;
    const float k = std::pow(scaleX, 1.8f) / std::sqrt(speed) * std::sqrt(std::max(levelSpeed, 0.f));
    return k < kCcdThreshold;
}

void Missile::Start() {
    speed *= Random::Range(1.f - kSpeedJitter, 1.f + kSpeedJitter);
    rb = GetComponent<Rigidbody>();
    if (Charge* c = GetComponent<Charge>()) {
        c->detonationForce = kImpactStrength;
        c->detonationTime = kChargeTimer;
    } else {
        Log::Info("DOESNT HAVE A CHARGE");
    }
    Rigidbody* body = rb.get();
    if (!body) return;
    const Vector3 forward = transform()->forward();
    GameClock* gm = GameClock::current;
    if (type == ChargeType::OneShot) {
        const float levelSpeed = gm ? gm->GetSpeedThisLevel() : 1.f;
        // The mode first: switching it rebuilds the body, which would drop the throw.
        body->set_collisionDetectionMode(
            ThrowNeedsDynamicSweep(transform()->localScale().x, speed, levelSpeed)
                ? CollisionDetectionMode::ContinuousDynamic
                : CollisionDetectionMode::Continuous);
        // A velocity change through the stored velocity: the body may not be in the world yet.
        body->set_velocity(body->velocity() + forward * speed);
        set_enabled(false);  // ballistic from here on
        return;
    }
    if (speed == 0.f && !body->useGravity()) body->set_useGravity(true);
    switch (type) {
        case ChargeType::Fireworks:
            body->set_velocity((forward + Vector3(0.f, 1.f, 0.f) * kFireworksLift) * speed *
                               kFireworksStartShare);
            body->set_useGravity(true);
            moveShell = [this](float dt) { FireworksStep(dt); };
            break;
        case ChargeType::FallFly:
            // Starts at rest: it drops while the thrust builds.
            moveShell = [this](float dt) { StraightStep(dt); };
            break;
        default:
            moveShell = [this](float dt) { StraightStep(dt); };
            body->set_velocity(forward * speed);
            body->set_angularVelocity(body->angularVelocity() + forward * speed * kSpinPerSpeed);
            break;
    }
    const float scatter = gm ? gm->MissileScatter() : 0.f;
    if (scatter > 0.f) StartRoutine(Wobble(scatter));
}

void Missile::Update() {
    if (moveShell) moveShell(Time::deltaTime);
}

void Missile::StraightStep(float dt) {
    Rigidbody* body = rb.get();
    if (!body || glm::length(body->velocity()) >= speed * kTopSpeedFactor) return;
    body->AddForce(transform()->forward() * dt * kThrust * speed, ForceMode::Force);
}

void Missile::FireworksStep(float dt) {
    Rigidbody* body = rb.get();
    if (!body || glm::length(body->velocity()) >= speed * kTopSpeedFactor) return;
    body->AddForce(transform()->forward() * dt * kFireworksPush * speed, ForceMode::VelocityChange);
}

Routine Missile::Wobble(float scatter) {
    const float s = scatter * scatter * 2.f;
    float x = Random::Range(-s, s), y = Random::Range(-s, s);
    double nextChange = Time::time + 0.2;
    for (;;) {
        if (Time::time >= nextChange) {
            x = Random::Range(-s, s);
            y = Random::Range(-s, s);
            nextChange = Time::time + Random::Range(0.05f, 0.35f);
        }
        if (Rigidbody* body = rb.get()) {
            const float dt = Time::deltaTime;
            body->AddRelativeTorque(Vector3(1.f, 0.f, 0.f) * dt * x + Vector3(0.f, 1.f, 0.f) * dt * y,
                                    ForceMode::Force);
        }
        co_await NextFrame();
    }
}

}  // namespace demolab
