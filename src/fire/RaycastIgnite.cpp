/*
 * Sweeps a sphere along a world-space direction and tries to ignite the single candidate found,
 * from a periodic routine or a direct call.
 */
#include "fire/RaycastIgnite.h"

#include "fire/FireCasts.h"
#include "fire/FireSchedule.h"
#include "fire/FlammableObject.h"
#include "platform/core/Transform.h"

namespace demolab {

void RaycastIgnite::Start() {
    if (repeatingRaycast)
        StartRoutine(EveryPeriod(this, checkFrequency, [](RaycastIgnite* c) { c->CastRayCastIgnite(); }));
}

void RaycastIgnite::CastRayCastIgnite() {
    const Vector3 o = transform()->position() + startOffset;
    FlammableCastResult r = CastForFlammable(o, raycastRadius, direction, maxDist, mask);
    // A candidate behind something that blocks the cast gets no attempt.
    if (r.candidate && !r.blocked) r.candidate->TryToSetOnFire(r.point, IgnitePowerMultiplier);
}

}  // namespace demolab
