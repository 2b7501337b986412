#pragma once
// A blast: a growing trigger sphere that pushes the bodies it accepts with explosion impulses every
// physics step, until its duration ends or its stock of pushing force, shared by every body it
// pushes, is spent. A wider wake-up sphere around it wakes frozen debris without pushing it.
#include <vector>

#include "common/Gun.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class GameObject;
class SphereCollider;
class Awaker;
class Rigidbody;

class Explosion : public Component {
    DEMOLAB_COMPONENT(Explosion)
  public:
    float maxForce = 250.f;                 // the blast's strength
    float maxRadius = 2.f;                  // radius of the fully grown sphere
    float duration = 0.25f;                 // scaled seconds
    float maxRadTime = 0.1f;                // scaled seconds to grow to maxRadius
    float potentialForce = 2500.f;          // pushing stock left; the blast ends at 1 or less
    float radius = 0.f;                     // current sphere radius
    float startTime = 0.f;                  // scaled clock at creation
    std::vector<Ref<GameObject>> _objects;  // bodies being pushed
    Ref<SphereCollider> collider;
    Ref<Awaker> awaker;
    float force = 0.f;  // push of the current physics step
    bool reactivated = false;

    static constexpr float kStartRadius = 0.1f;
    static constexpr float kMaxPushPerStep = 1500.f;  // velocity change, units per second
    static constexpr float kSpentStock = 1.f;

    void Awake() override;
    void InitializeExplosion(const Gun& gun);
    void InitializeExplosion(float rad);
    void InitializeExplosion(float rad, float _force, float _duration, float potForce);
    void FixedUpdate() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;
    Routine ReactivateCollider();
    void PushObjects();

  private:
    void MakeAwaker();
    void MeasureShape();
    bool ended_ = false;
    struct FirstPush {
        Ref<Rigidbody> body;
        float distance;  // from the centre, in radii
    };
    std::vector<FirstPush> firstPushes_;
};

}  // namespace demolab
