#pragma once
// The tornado weapon: a trigger capsule on the ground that wanders forward with a sideways sway,
// may break intact blocks that enter it, and pushes every body inside: bodies near the bobbing
// lift point are sucked in and thrown up, bodies farther out are flung away. The shot sets its
// size, strength and lifetime from the gun.
#include <vector>

#include "common/Gun.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace demolab {

class CapsuleCollider;
class Collider;
class ParticleSystem;
class Rigidbody;
class Transform;

class TornadoControl : public Component {
    DEMOLAB_COMPONENT(TornadoControl)
  public:
    static constexpr float kSway = 2.5f;             // sideways travel per unit of sin(t)
    static constexpr float kFalloffDistance = 20.f;  // units: the push factor is 0 here
    static constexpr float kLiftBob = 5.f;           // the lift point bobs 0..10 units above the origin
    static constexpr float kForceScale = 10.f;
    static constexpr float kLowBlockHeight = 11.f;  // blocks below break twice as often
    static constexpr float kLowBreakChance = 26.f;  // percent
    static constexpr float kHighBreakChance = 13.f;
    static constexpr float kCapsuleGrace = 1.f;  // seconds the volume outlives the gun's duration
    static constexpr float kFadeSeconds = 2.f;   // the funnel lingers without a volume

    Ref<Transform> tornadoTr;
    float windPower = 10.f;
    float throwAway = 3.f;
    float radiusOffestRemap = 0.8f;
    std::vector<Ref<Rigidbody>> _rbs;
    float moveSpeed = 2.f;
    Vector3 heading{0.f};
    Vector3 direction{0.f};
    float distance = 0.f;
    float remapDistance = 0.f;
    Ref<CapsuleCollider> collider;
    Ref<ParticleSystem> ps;
    float myX = 0.f, myZ = 0.f;

    long long blocksBroken = 0;  // by this whirlwind
    float maxLift = 0.f;         // highest a listed body has been above the origin

    void InitializeTornado(const GunPtr& gun);

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

    // The push on a body at `bodyPos` at scaled time t, as a force (continuous mode).
    Vector3 PushFor(const Vector3& bodyPos, float t);

  private:
    Routine Finish(float duration);
    Vector3 start_{0.f};  // where it set down
};

}  // namespace demolab
