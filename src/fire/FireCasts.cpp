/*
 * Runs sphere queries and maps each collider to a flammable object by searching its parents, so a
 * hit on a child part counts for the whole object.
 */
#include "fire/FireCasts.h"

#include <glm/geometric.hpp>

#include "fire/FlammableObject.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace demolab {

FlammableCastResult CastForFlammable(const Vector3& origin, float radius, const Vector3& direction,
                                     float maxDist, int mask) {
    FlammableCastResult r;
    r.hits =
        Physics::SphereCastAll(origin, radius, direction, maxDist, mask, QueryTriggerInteraction::Collide);
    // These point into r.hits, so that vector must not change while the list is in use.
    std::vector<const RaycastHit*> obstacles;
    for (const RaycastHit& h : r.hits) {
        FlammableObject* f =
            h.collider ? h.collider->gameObject()->GetComponentInParent<FlammableObject>() : nullptr;
        if (f) {
            r.candidate = f;  // a later flammable hit replaces an earlier one
            r.point = h.point;
        } else {
            obstacles.push_back(&h);
        }
    }
    // With nothing flammable hit there is no distance to compare, and blocked stays false whatever
    // else was hit.
    if (!r.candidate) return r;
    const float d = glm::length(r.point - origin);
    for (const RaycastHit* o : obstacles) {
        // The query reports triggers so that flammable ones are found, but a trigger without a
        // flammable parent stops nothing.
        if (o->collider && o->collider->isTrigger()) continue;
        // A wall at 3 blocks a candidate at 5; one at 7, or at exactly 5, does not.
        if (glm::length(o->point - origin) < d) {
            r.blocked = true;
            break;
        }
    }
    return r;
}

// An object with several colliders in the sphere appears once for each of them.
std::vector<std::pair<FlammableObject*, Vector3>> FlammablesInSphere(const Vector3& centre, float radius,
                                                                     int mask) {
    std::vector<std::pair<FlammableObject*, Vector3>> out;
    for (Collider* c : Physics::OverlapSphere(centre, radius, mask, QueryTriggerInteraction::Collide))
        if (FlammableObject* f = c->gameObject()->GetComponentInParent<FlammableObject>())
            out.emplace_back(f, c->ClosestPointOnBounds(centre));
    return out;
}

}  // namespace demolab
