#pragma once
// The visible side of a blast, on an explosion effect template: flash light, fireball with debris
// sparks, embers and smoke. Set off once; the effect limiter weighs it against other effects and
// the camera distance, and it dissolves itself after its time.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/vfx/ParticleSystem.h"

namespace demolab {

class Light;
class VisualEffect;

class ExplosionVisualization : public Component {
    DEMOLAB_COMPONENT(ExplosionVisualization)
  public:
    Vector3 position{0.f};  // where the effect was set off
    Ref<Light> mylight;
    Ref<VisualEffect> trailsVF, embersVF, smokeVF;
    float radius = 0.f;      // blast radius the effect shows
    float duration = 1.f;    // seconds; authored, rescaled when set off
    float stTime = 0.f;      // scaled clock when set off
    float multiplier = 1.f;  // weight from the limiter; 0 or less: not shown
    Curve curve;             // (0, 1) to (1, 0.5): the flash's fall over the effect's life

    float lightIntensity = 6.f;  // flash peak at weight 1
    float lightRange = 4.f;      // flash reach per unit of blast radius, plus the same again

    static constexpr float kDissolveExtra = 0.63f;  // seconds the smoke outlives the flash

    // Sets the effect off at its place with the blast radius; the second value is not used (the
    // effect keeps its own timing).
    void SetExplosion(float radius, float duratione);
    // Strength still on screen: radius x weight, falling linearly to 0 over the effect's life.
    float Weight() const;
    Routine Dissolver(float time);

    bool setOff() const { return setOff_; }
    void Update() override;

  private:
    bool setOff_ = false;
};

}  // namespace demolab
