#pragma once
// Ignites everything flammable within a sphere around its object.
#include "platform/core/Component.h"
#include "platform/physics/Physics.h"

namespace demolab {

class SphereIgnite : public Component {
    DEMOLAB_COMPONENT(SphereIgnite)
  public:
    float checkFrequency = 10.f;
    float raycastRadius = 1.f;  // sphere radius
    float IgnitePowerMultiplier = 5.f;
    int mask = kAllLayers;
    bool repeatingRaycast = true;

    void SphereIgniteCast();
    void Start() override;
};

}  // namespace demolab
