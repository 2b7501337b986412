#pragma once
// The behaviour a flame effect template gives its exposed properties beyond plain bindings:
// flames, smoke and embers start only inside the fire front and outside the put-out area,
// the emission follows the box's size and fades with the camera distance, the box breathes
// within its size range, embers and flames burst at their random delays, and the light joins the
// fire light budget.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/vfx/FlameContract.h"

namespace demolab {

class Light;
class ParticleSystem;
class VisualEffect;

class FlameEffectDriver : public Component {
    DEMOLAB_COMPONENT(FlameEffectDriver)
  public:
    Ref<VisualEffect> effect;
    std::vector<Ref<ParticleSystem>> masked;  // systems that start only where the fire burns
    Ref<ParticleSystem> flames;
    Ref<ParticleSystem> embers;
    Ref<Light> light;
    float lightRange = 9.f;
    float lightIntensity = 2.5f;  // at full fire, before the flicker

    void Start() override;
    void Update() override;

  private:
    float nextEmberBurst_ = -1.f;
    float nextFlameBurst_ = -1.f;
    float clock_ = 0.f;
    FlameSlots slots_;
    float* areaFactor_ = nullptr;
    float* lodFade_ = nullptr;
    float* sizeNoise_ = nullptr;
    Vector4* flameTint_ = nullptr;
};

}  // namespace demolab
