#pragma once
// Private to the physics folder (Bullet inside): a convex hull whose world bounds follow its points.
#include <btBulletCollisionCommon.h>

namespace demolab::detail {

// Bullet bounds a rotated hull by rotating its local box, which for a tumbling chipped block is
// a third larger in each direction than the hull itself; every extra broadphase pair costs a GJK
// run each step. These bounds are the rotated points' extent plus twice the margin, which is what
// Bullet gives an unrotated hull and never more than it gives a rotated one.
class TightHullShape : public btConvexHullShape {
  public:
    using btConvexHullShape::btConvexHullShape;

    void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override;
};

// Runs Bullet's narrowphase only for pairs whose bounds (margins and contact threshold included)
// overlap; a broadphase pair outlives that overlap by the tree's slack. A pair out of reach has
// its contact points dropped, as Bullet would drop them after finding the shapes apart.
void BoundsCheckedNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                               const btDispatcherInfo& info);

}  // namespace demolab::detail
