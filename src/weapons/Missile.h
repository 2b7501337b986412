#pragma once
// The flight of a fired missile: straight powered flight, a single throw, a fall that then flies,
// or a fireworks arc, with an optional random wobble that spreads shots. The charge the shot adds
// makes it explode on impact.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class Rigidbody;

enum class ChargeType : int { Stright = 0, OneShot = 1, FallFly = 2, Fireworks = 3 };

class Missile : public Component {
    DEMOLAB_COMPONENT(Missile)
  public:
    static constexpr float kSpeedJitter = 0.1f;       // nominal speed varies by this share per shot
    static constexpr float kTopSpeedFactor = 10.f;    // thrust stops at this many times the nominal speed
    static constexpr float kThrust = 200.f;           // straight flight: force per unit of speed, per second of frame
    static constexpr float kFireworksLift = 0.25f;    // fireworks leave nose-up by this much of world up
    static constexpr float kFireworksStartShare = 0.2f;  // of the speed, at launch
    static constexpr float kFireworksPush = 1.f / 3.f;   // velocity change per unit of speed per second
    static constexpr float kSpinPerSpeed = 2.f;        // straight missiles spin about their long axis
    static constexpr float kImpactStrength = 2.f;      // any real impact sets the charge off
    static constexpr float kChargeTimer = 7.f;
    static constexpr float kCcdThreshold = 0.71f;      // below: swept against moving bodies too

    ChargeType type = ChargeType::Stright;
    float speed = 10.f;
    Ref<Rigidbody> rb;
    std::function<void(float dt)> moveShell;

    void Start() override;
    void Update() override;

    // The collision mode a single throw gets at this scale, speed and level speed factor.
    static bool ThrowNeedsDynamicSweep(float scaleX, float speed, float levelSpeed);

  private:
    void StraightStep(float dt);
    void FireworksStep(float dt);
    Routine Wobble(float scatter);
};

}  // namespace demolab
