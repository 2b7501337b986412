#pragma once
// Ignites the first flammable object along a sphere cast, on a schedule or when called.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/Physics.h"

namespace demolab {

class RaycastIgnite : public Component {
    DEMOLAB_COMPONENT(RaycastIgnite)
  public:
    Vector3 direction{0.f, -1.f, 0.f};  // world space
    Vector3 startOffset{0.f};           // world-space offset of the cast origin
    float checkFrequency = 10.f;        // casts per second
    float raycastRadius = 0.1f;
    float IgnitePowerMultiplier = 5.f;
    float maxDist = 3.f;
    int mask = kAllLayers;
    bool repeatingRaycast = true;

    void CastRayCastIgnite();
    void Start() override;
};

}  // namespace demolab
