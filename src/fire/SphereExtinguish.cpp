#include "fire/SphereExtinguish.h"

#include "fire/FireCasts.h"
#include "fire/FireSchedule.h"
#include "fire/FlammableObject.h"
#include "platform/core/Transform.h"

namespace demolab {

void SphereExtinguish::Start() {
    if (repeatingRaycast)
        StartRoutine(
            EveryPeriod(this, checkFrequency, [](SphereExtinguish* c) { c->SphereExtinguishCast(); }));
}

void SphereExtinguish::SphereExtinguishCast() {
    // No growth: the area starts at the sphere radius and moves only by the re-centring rule.
    for (auto& [f, p] : FlammablesInSphere(transform()->position(), raycastRadius, mask))
        f->IncrementalExtinguish(p, raycastRadius, 0.f);
}

}  // namespace demolab
