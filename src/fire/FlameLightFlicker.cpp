/*
 * Drives a light's intensity as a base level times Perlin noise. Awake records the level to reach
 * and darkens the light, each enable restarts the ramp from zero, and Update climbs linearly until
 * disableSlowly is set. From then on the base decays and the object finally deactivates itself.
 */
#include "fire/FlameLightFlicker.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"

namespace demolab {

namespace {
constexpr float kOffIntensity = 0.01f;  // a fading light at or below this switches off
}

void FlameLightFlicker::Awake() {
    Light* l = GetComponent<Light>();
    flickerLight = l;
    originalIntensity = getIntensityFromLight && l ? l->intensity : targetIntensity;
    if (l) l->intensity = 0.f;
}

void FlameLightFlicker::OnEnable() {
    if (Light* l = flickerLight.get()) l->intensity = 0.f;
    enabledTime = 0.f;
    disableSlowly = false;
    currentIntensityWithoutNoise = 0.f;
}

void FlameLightFlicker::Update() {
    Light* l = flickerLight.get();
    if (!l) return;
    const float dt = Time::deltaTime;
    enabledTime += dt;
    // If the noise spans 0 to 1, the default multiplier of 0.3 gives a factor between 0.7 and 1.3.
    const float k =
        1.f - flickerMultiplier + 2.f * flickerMultiplier * PerlinNoise(enabledTime * flickerSpeed, 0.f);
    if (!disableSlowly) {
        currentIntensityWithoutNoise =
            originalIntensity * std::clamp(enabledTime / std::max(achieveMaxIntensityTime, 1e-4f), 0.f, 1.f);
        l->intensity = currentIntensityWithoutNoise * k;
        return;
    }
    // The step is a share of what is left, so the fade slows as it dims; kOffIntensity ends it.
    const float step = dt * currentIntensityWithoutNoise / std::max(achieveMaxIntensityTime, 1e-4f);
    currentIntensityWithoutNoise = std::max(0.f, currentIntensityWithoutNoise - step);
    l->intensity = currentIntensityWithoutNoise * k;
    if (l->intensity <= kOffIntensity) gameObject()->SetActive(false);
}

}  // namespace demolab
