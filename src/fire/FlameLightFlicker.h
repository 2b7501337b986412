#pragma once
// A fire's light: it fades in when switched on, flickers with noise, and fades out slowly when
// told to before switching its object off.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class Light;

class FlameLightFlicker : public Component {
    DEMOLAB_COMPONENT(FlameLightFlicker)
  public:
    float flickerMultiplier = 0.3f;  // depth of the flicker
    float flickerSpeed = 5.f;
    float achieveMaxIntensityTime = 2.f;  // fade-in seconds and fade-out time constant
    bool getIntensityFromLight = true;
    float targetIntensity = 1.f;
    Ref<Light> flickerLight;
    float originalIntensity = 0.f;
    float currentIntensityWithoutNoise = 0.f;
    bool disableSlowly = false;
    float enabledTime = 0.f;

    void SlowDisable() { disableSlowly = true; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;
};

}  // namespace demolab
