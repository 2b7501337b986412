#pragma once
// A self-contained whirlwind for templates that run without a gun: its capsule grows from radius 1
// to its own radius, holds, shrinks back while its particle effects fade, and bodies inside are
// driven along a funnel-shaped spiral, each at its own phase.
#include <array>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class CapsuleCollider;
class Collider;
class GameObject;
class ParticleSystem;

class Tornado : public Component {
    DEMOLAB_COMPONENT(Tornado)
  public:
    static constexpr float kSway = 2.f;
    static constexpr float kStartRadius = 1.f;
    static constexpr float kRadiusStep = 0.25f;      // per tick of the radius routine
    static constexpr float kRadiusTick = 0.1f;       // seconds
    static constexpr float kShrinkLead = 2.25f;      // shrinking starts this long before the duration ends
    static constexpr float kFadeTick = 0.15f;        // seconds between fade steps
    static constexpr float kStartPower = 10.f;
    static constexpr float kRagdollShare = 0.13f;    // ragdoll parts are pushed far less

    float moveSpeed = 0.f;
    float duration = 10.f;
    float radius = 8.f;
    Ref<ParticleSystem> ps, ps2;
    std::array<Ref<ParticleSystem>, 2> subPS;
    float Power = 100.f;
    float stPower = 0.f;
    Ref<CapsuleCollider> Col;
    std::vector<Ref<GameObject>> _objects;
    float myX = 0.f, myZ = 0.f;

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

    // The lift profile by height above the funnel's base (a = y - 10).
    static float Lift(float a);

  private:
    Routine RadiusRoutine(float target);
    Routine CoolDown();
};

}  // namespace demolab
