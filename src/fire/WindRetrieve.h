#pragma once
// The fire's wind sampler: one free particle that the scene's wind zones push for a frame; its
// velocity is the wind the flames bend with. Without a wind zone it reads the vegetation shader's
// wind globals instead.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/vfx/ParticleSystem.h"

namespace demolab {

class WindRetrieve : public Component {
    DEMOLAB_COMPONENT(WindRetrieve)
  public:
    Ref<ParticleSystem> particlesSystem;
    std::vector<Particle> particles;
    Vector3 currentWindVelocity{0.f};
    bool useXQJWind = false;  // read the vegetation shader's globals
    bool onUse = true;        // the flames receive the wind

    bool OnUse() const { return onUse; }
    Vector3 GetCurrentWindVelocity() const { return currentWindVelocity; }

    void Start() override;
    void Update() override;
};

}  // namespace demolab
