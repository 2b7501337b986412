#pragma once
// The look of an explosion's embers (texture, colour over life, size, life, how they fall and
// swirl), given to an effect's ember systems when the effect is set off. The count, speed, size
// and life multipliers come from the effect's exposed properties on top of this.
#include <string>

#include "platform/vfx/ParticleSystem.h"

namespace demolab {

struct EmberAsset {
    std::string name;
    std::string texture = "Spark";
    Gradient colorOverLifetime;
    MinMax startLifetime{0.8f, 1.6f};  // seconds
    MinMax startSpeed{2.f, 6.f};       // units per second, before "speedMult"
    MinMax startSize{0.06f, 0.14f};    // units, before "size"
    float gravityModifier = 0.35f;
    float drag = 0.8f;
    float noiseStrength = 3.f;
    float stretch = 0.02f;

    void ApplyTo(ParticleSystem& ps) const;
};

}  // namespace demolab
