#pragma once
// The particles of the particle system on the same object put out what they hit. The system needs
// collisions with collision messages switched on.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/vfx/ParticleSystem.h"

namespace demolab {

class ParticleExtinguish : public Component {
    DEMOLAB_COMPONENT(ParticleExtinguish)
  public:
    float particleExtinquishRadius = 0.1f;  // start radius of a put-out area
    float incrementalPower = 0.0005f;       // growth per hit inside it
    Ref<ParticleSystem> part;
    std::vector<ParticleCollisionEvent> collisionEvents;

    void Start() override;
    // One collision event of the particle system.
    void OnParticleCollision(const ParticleCollisionEvent& e);
};

}  // namespace demolab
