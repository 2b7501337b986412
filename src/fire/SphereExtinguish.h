#pragma once
// Puts out everything flammable within a sphere around its object.
#include "platform/core/Component.h"
#include "platform/physics/Physics.h"

namespace demolab {

class SphereExtinguish : public Component {
    DEMOLAB_COMPONENT(SphereExtinguish)
  public:
    float checkFrequency = 10.f;
    float raycastRadius = 1.f;
    int mask = kAllLayers;
    bool repeatingRaycast = true;

    void SphereExtinguishCast();
    void Start() override;
};

}  // namespace demolab
