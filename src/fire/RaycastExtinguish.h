#pragma once
// Puts out the first flammable object along a sphere cast (or every one, going through objects).
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/Physics.h"

namespace demolab {

class RaycastExtinguish : public Component {
    DEMOLAB_COMPONENT(RaycastExtinguish)
  public:
    Vector3 direction{0.f, -1.f, 0.f};
    Vector3 startOffset{0.f};
    float checkFrequency = 10.f;
    float raycastRadius = 0.1f;
    float radiusIncrement = 0.01f;  // growth of the put-out area per hit inside it
    float maxDist = 3.f;
    int mask = kAllLayers;
    bool repeatingRaycast = true;
    bool goThroughObjects = false;

    void CastRayCastExtinguish();
    void Start() override;
};

}  // namespace demolab
