#pragma once
// The short-lived sticky joint that fastens a placed charge to the first body it touches within
// 0.05 s of being created.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace demolab {

class Rigidbody;

// What a velcro needs of the charge it carries: a sticky charge goes off at a lighter touch.
class IVelcroCharge {
  public:
    virtual ~IVelcroCharge() = default;
    virtual void SetDetonationForce(float detonationForce) = 0;
};

class Velcro : public Component {
    DEMOLAB_COMPONENT(Velcro)
  public:
    float force = 45.f;  // the joint breaks at force x 25; 0 or less: no sticking
    Ref<Rigidbody> rb;

    static constexpr float kStickyDetonationForce = 24.f;

    void Awake() override;
    void OnCollisionEnter(const Collision& collision) override;

  private:
    Routine Starter();
    bool stuck_ = false;  // one joint even when several contacts begin in one step
};

}  // namespace demolab
