#pragma once
// The first moment of every blast: a sphere of the blast's radius that lives for two physics steps.
// Everything with an ExplosionRigid inside gets its first blast contact (blocks break, fragments
// wake, joints weaken, wood catches fire); then the breaker becomes the growing explosion.
#include "common/Gun.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class SphereCollider;

class Breaker : public Component {
    DEMOLAB_COMPONENT(Breaker)
  public:
    Ref<SphereCollider> collider;  // the breaking sphere, a trigger
    GunPtr gun;                    // set when the breaker comes from a cascade
    float radius = 0.f, force = 0.f, duration = 0.f, potForce = 0.f;

    void Awake() override;
    void SetRadius(float rad);
    void SetGun(GunPtr _gun);
    void SetStats(float rad, float _force, float _duration, float _potForce);
    void OnTriggerEnter(Collider* other) override;

  private:
    Routine BreakRoutine();
};

}  // namespace demolab
