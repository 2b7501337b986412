#pragma once
// The walk shared by the cast igniter and extinguisher: the last flammable hit of a sphere cast
// becomes the candidate, and a solid obstacle nearer than it blocks the cast.
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/Physics.h"

namespace demolab {

class FlammableObject;

struct FlammableCastResult {
    FlammableObject* candidate = nullptr;
    Vector3 point{0.f};
    bool blocked = false;
    std::vector<RaycastHit> hits;  // every hit, in the engine's order
};

FlammableCastResult CastForFlammable(const Vector3& origin, float radius, const Vector3& direction,
                                     float maxDist, int mask);

// The point of a collider nearest the centre on its world-aligned box, for the sphere checks.
std::vector<std::pair<FlammableObject*, Vector3>> FlammablesInSphere(const Vector3& centre, float radius,
                                                                     int mask);

}  // namespace demolab
