#include "fire/SphereIgnite.h"

#include "fire/FireCasts.h"
#include "fire/FireSchedule.h"
#include "fire/FlammableObject.h"
#include "platform/core/Transform.h"

namespace demolab {

void SphereIgnite::Start() {
    if (repeatingRaycast)
        StartRoutine(EveryPeriod(this, checkFrequency, [](SphereIgnite* c) { c->SphereIgniteCast(); }));
}

void SphereIgnite::SphereIgniteCast() {
    // One attempt per collider: an object with several colliders inside gains more.
    for (auto& [f, p] : FlammablesInSphere(transform()->position(), raycastRadius, mask))
        f->TryToSetOnFire(p, IgnitePowerMultiplier);
}

}  // namespace demolab
