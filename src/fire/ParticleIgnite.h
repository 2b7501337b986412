#pragma once
// The particles of the particle system on the same object lights what they hit. The system needs
// collisions with collision messages switched on.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/vfx/ParticleSystem.h"

namespace demolab {

class ParticleIgnite : public Component {
    DEMOLAB_COMPONENT(ParticleIgnite)
  public:
    float IgnitePowerMultiplier = 5.f;
    Ref<ParticleSystem> part;
    std::vector<ParticleCollisionEvent> collisionEvents;

    void Start() override;
    // One collision event of the particle system.
    void OnParticleCollision(const ParticleCollisionEvent& e);
};

}  // namespace demolab
