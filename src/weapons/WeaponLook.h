#pragma once
// The moving parts of weapon looks. Blinker: a warning light that blinks: a light and an emissive look
// switched on and off in scaled time, so a frozen game freezes it too.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class GameObject;
class Light;

class Blinker : public Component {
    DEMOLAB_COMPONENT(Blinker)
  public:
    float period = 0.6f;    // seconds per on-off cycle
    float onShare = 0.35f;  // of the period
    Ref<Light> light;
    Ref<GameObject> glow;  // shown while on
    void Update() override;

  private:
    float t_ = 0.f;
};

// A weapon's own running sound (a rocket's roar, a fuse's hiss, a beep, the wind): it plays at the
// effects volume and follows the game's speed with its pitch for as long as the weapon lives. Effect
// sounds of blasts end with their clip and take their object along; a weapon must not.
class WeaponSound : public Component {
    DEMOLAB_COMPONENT(WeaponSound)
  public:
    float volume = 0.5f;  // at full effects volume
    void Awake() override;
    void Update() override;
};

// Turns its object about its own up axis (a spinning funnel, a fuse spark's flicker holder).
class Spinner : public Component {
    DEMOLAB_COMPONENT(Spinner)
  public:
    float degreesPerSecond = 180.f;
    void Update() override;
};

}  // namespace demolab
