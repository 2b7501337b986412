/*
 * Sweeps a sphere from the object's position and puts out fire where it hits, driven by a periodic
 * routine or by a direct call.
 */
#include "fire/RaycastExtinguish.h"

#include "fire/FireCasts.h"
#include "fire/FireSchedule.h"
#include "fire/FlammableObject.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"

namespace demolab {

void RaycastExtinguish::Start() {
    if (repeatingRaycast)
        StartRoutine(
            EveryPeriod(this, checkFrequency, [](RaycastExtinguish* c) { c->CastRayCastExtinguish(); }));
}

void RaycastExtinguish::CastRayCastExtinguish() {
    const Vector3 o = transform()->position() + startOffset;
    FlammableCastResult r = CastForFlammable(o, raycastRadius, direction, maxDist, mask);
    // This branch ignores the blocked flag and works per hit, so an object struck through two
    // colliders is put out twice in one cast.
    if (goThroughObjects) {
        for (const RaycastHit& h : r.hits)
            if (h.collider)
                if (FlammableObject* f = h.collider->gameObject()->GetComponentInParent<FlammableObject>())
                    f->IncrementalExtinguish(h.point, raycastRadius, radiusIncrement);
        return;
    }
    if (r.candidate && !r.blocked)
        r.candidate->IncrementalExtinguish(r.point, raycastRadius, radiusIncrement);
}

}  // namespace demolab
