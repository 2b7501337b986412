/*
 * Cuts down the pairs that reach Bullet's contact search. The hull's bounds feed the broadphase
 * boxes, and the near callback compares those boxes again before handing a pair to Bullet's own
 * callback, so tighter bounds mean more pairs stopped there.
 */
#include "platform/physics/TightHullShape.h"

namespace demolab::detail {

void TightHullShape::getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const {
    const int n = getNumPoints();
    // With no points the loop below would leave lo above hi, an inverted box.
    if (n <= 0) {
        btConvexHullShape::getAabb(t, aabbMin, aabbMax);
        return;
    }
    const btMatrix3x3& basis = t.getBasis();
    const btVector3 r0 = basis[0], r1 = basis[1], r2 = basis[2];
    const btVector3* pts = getUnscaledPoints();
    const btVector3& scale = getLocalScaling();
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    btVector3 hi = -lo;
    for (int i = 0; i < n; ++i) {
        const btVector3 p = pts[i] * scale;
        // Each basis row dotted with the point gives one rotated coordinate; the origin is added
        // once, after the loop.
        const btVector3 w(r0.dot(p), r1.dot(p), r2.dot(p));
        lo.setMin(w);
        hi.setMax(w);
    }
    const btScalar m = 2 * getMargin();
    const btVector3 pad(m, m, m);
    aabbMin = t.getOrigin() + lo - pad;
    aabbMax = t.getOrigin() + hi + pad;
}

void BoundsCheckedNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                               const btDispatcherInfo& info) {
    const btBroadphaseProxy* p0 = pair.m_pProxy0;
    const btBroadphaseProxy* p1 = pair.m_pProxy1;
    if (!TestAabbAgainstAabb2(p0->m_aabbMin, p0->m_aabbMax, p1->m_aabbMin, p1->m_aabbMax)) {
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        // Pairs Bullet would not look at (both asleep) keep what they have.
        if (!dispatcher.needsCollision(o0, o1)) return;
        // No algorithm means the pair has no contacts to drop. Clearing keeps the algorithm and
        // its manifolds, so contacts can gather again once the boxes meet.
        if (pair.m_algorithm) {
            btManifoldArray manifolds;
            pair.m_algorithm->getAllContactManifolds(manifolds);
            for (int i = 0; i < manifolds.size(); ++i)
                if (manifolds[i]->getNumContacts() > 0) manifolds[i]->clearManifold();
        }
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

}  // namespace demolab::detail
