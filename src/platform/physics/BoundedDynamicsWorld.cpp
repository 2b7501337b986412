/*
 * Hooks into Bullet's step and its add and remove calls. Both motion overrides run CapSpeeds
 * before handing on to Bullet, and updateAabbs gives each object either Bullet's swept box or the
 * plain one from UpdateUnsweptAabb. Adding stores an object's list index in the object itself, and
 * TakeOut uses and repairs those indices on removal; a stale index costs a linear search, not a
 * wrong removal.
 */
#include "platform/physics/BoundedDynamicsWorld.h"

#include "platform/physics/PhysicsLimits.h"

namespace demolab::detail {

namespace {
// Shortens v to the limit and keeps its direction; comparing squares avoids the root for vectors
// within it. With limit 10, (30, 0, 40) has l2 = 2500 > 100 and is scaled by 10/50 to (6, 0, 8).
void Cap(btVector3& v, btScalar limit) {
    const btScalar l2 = v.length2();
    if (l2 > limit * limit) v *= limit / btSqrt(l2);
}

bool Sweeps(const btCollisionObject* co) {
    return co->getInternalType() == btCollisionObject::CO_RIGID_BODY && !co->isStaticOrKinematicObject() &&
           co->getCcdMotionThreshold() > btScalar(0);
}

// Boxes above this (squared diagonal) mean a body has flown off to nowhere: Bullet's own rule.
constexpr btScalar kRunawayBoxLength2 = btScalar(1e12);
}  // namespace

void BoundedDynamicsWorld::CapSpeeds() {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* b = m_nonStaticRigidBodies[i];
        if (b->isStaticOrKinematicObject() || !b->isActive()) continue;
        btVector3 v = b->getLinearVelocity();
        btVector3 w = b->getAngularVelocity();
        const btVector3 v0 = v, w0 = w;
        Cap(v, kMaxLinearSpeed);
        Cap(w, kMaxAngularSpeed);
        if (v != v0) b->setLinearVelocity(v);
        if (w != w0) b->setAngularVelocity(w);
    }
}

void BoundedDynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    CapSpeeds();
    btDiscreteDynamicsWorld::predictUnconstraintMotion(timeStep);
}

void BoundedDynamicsWorld::integrateTransforms(btScalar timeStep) {
    CapSpeeds();
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
}

void BoundedDynamicsWorld::UpdateUnsweptAabb(btCollisionObject* co) {
    btVector3 lo, hi;
    co->getCollisionShape()->getAabb(co->getWorldTransform(), lo, hi);
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                              gContactBreakingThreshold);
    // The margin lets the broadphase pair objects that are not touching yet but are near enough to
    // keep a contact.
    lo -= threshold;
    hi += threshold;
    // The limit is a diagonal of 1e6 units. A moving object beyond it is taken out of simulation
    // and its broadphase box stays as it was; static and kinematic objects are exempt.
    if (co->isStaticOrKinematicObject() || (hi - lo).length2() < kRunawayBoxLength2)
        m_broadphasePairCache->setAabb(co->getBroadphaseHandle(), lo, hi, m_dispatcher1);
    else
        co->setActivationState(DISABLE_SIMULATION);
}

void BoundedDynamicsWorld::updateAabbs() {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* co = m_collisionObjects[i];
        if (!m_forceUpdateAllAabbs && !co->isActive()) continue;
        if (Sweeps(co))
            updateSingleAabb(co);
        else
            UpdateUnsweptAabb(co);
    }
}

namespace {
// Takes `item` out of `list` as Bullet's own remove does (the last takes its place), finding it
// at `at` when it is there; `setPlace` keeps an item's place.
template <class T, class F>
void TakeOut(btAlignedObjectArray<T*>& list, T* item, int at, F&& setPlace) {
    // The stored place is only a hint, checked before use. The search returns size() for a missing
    // item, which skips the removal below.
    if (at < 0 || at >= list.size() || list[at] != item) at = list.findLinearSearch(item);
    if (at < list.size()) {
        list.swap(at, list.size() - 1);
        setPlace(list[at], at);
        list.pop_back();
    }
    // This must come last: when the item was the list's last, the call above has just given it a
    // valid place. Removing B from [A, B, C, D] leaves [A, D, C], with D at 1 and B at -1.
    setPlace(item, -1);
}
}  // namespace

void BoundedDynamicsWorld::NoteBodyPlace(btRigidBody* body) {
    const int last = m_nonStaticRigidBodies.size() - 1;
    // Bullet appends only non-static bodies to this list, so a body that is not at the end was not
    // added to it and gets -1.
    body->setUserIndex3(last >= 0 && m_nonStaticRigidBodies[last] == body ? last : -1);
}

void BoundedDynamicsWorld::addRigidBody(btRigidBody* body) {
    btDiscreteDynamicsWorld::addRigidBody(body);
    NoteBodyPlace(body);
}

void BoundedDynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    NoteBodyPlace(body);
}

void BoundedDynamicsWorld::removeRigidBody(btRigidBody* body) {
    TakeOut(m_nonStaticRigidBodies, body, body->getUserIndex3(),
            [](btRigidBody* b, int at) { b->setUserIndex3(at); });
    // Goes straight to the collision world: the discrete world's version passes rigid bodies back
    // to removeRigidBody, which would recurse.
    btCollisionWorld::removeCollisionObject(body);
}

void BoundedDynamicsWorld::addConstraint(btTypedConstraint* c, bool disableCollisionsBetweenLinkedBodies) {
    // The size before the append is the index the constraint will get: with three in the list, the
    // new one is at 3.
    c->setUserConstraintId(m_constraints.size());
    btDiscreteDynamicsWorld::addConstraint(c, disableCollisionsBetweenLinkedBodies);
}

void BoundedDynamicsWorld::removeConstraint(btTypedConstraint* c) {
    TakeOut(m_constraints, c, c->getUserConstraintId(),
            [](btTypedConstraint* t, int at) { t->setUserConstraintId(at); });
    c->getRigidBodyA().removeConstraintRef(c);
    c->getRigidBodyB().removeConstraintRef(c);
}

}  // namespace demolab::detail
