#pragma once
// An explosive the player places or fires. It detonates on a timer the player starts for every
// charge at once, or by itself when the impacts it takes exceed what it can bear. Detonation makes
// a breaker (which grows into the explosion) and sets off the weapon's explosion effect. Sticky and
// lightning charges stick to what they first touch; a lightning charge explodes on the first
// surface straight above-down; a missile charge with a cascade becomes a cluster.
#include "common/Gun.h"
#include "explosives/Velcro.h"
#include "platform/core/Component.h"
#include "platform/core/Layers.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace demolab {

class GameObject;

class Charge : public Component, public IVelcroCharge {
    DEMOLAB_COMPONENT(Charge)
  public:
    GunPtr gun;
    float detonationForce = 25.f;  // impulse the charge takes; it detonates below 0
    float detonationTime = 2.f;    // seconds from the timer's start to detonation
    float radius = 0.f, force = 0.f, duration = 0.f, potForce = 0.f;
    Ref<GameObject> visualizer;  // sphere previewing the blast radius

    // The lightning's ground ray: from this high above the charge, this long, skipping this layer.
    static constexpr float kLightningRayHeight = 100.f;
    static constexpr float kLightningRayLength = 200.f;
    static constexpr int kLightningSkipLayer = layers::kPlayer;

    void Initialize(GunPtr _gun);
    void Initialize(GunPtr _gun, float _radius, float _force, float _duration, float _potForce);
    void FinalInit();
    void StartTimer();
    void StopTimer();
    void Detonate();
    // Lightning only: moves spawnpos to the first surface met by a ray from high above. False when
    // nothing is below.
    bool GetGunHitPoint(const Gun& _gun, Vector3& spawnpos, Quaternion& spawnRot) const;
    void OnCollisionEnter(const Collision& collision) override;
    void PreviewExpl(bool preview);
    void VisualizeRadius();
    void DisableVisualizationRadius();
    void SetDetonationForce(float _detonationForce) override { detonationForce = _detonationForce; }

    bool timerRunning() const { return timer_.IsRunning(); }

  private:
    Routine DetonationTimer();
    RoutineHandle timer_;
    bool detonated_ = false;
};

}  // namespace demolab
