#pragma once
// Private to the physics folder (Bullet inside): Bullet's discrete world with two bounds added.
#include <btBulletDynamicsCommon.h>

#include "platform/physics/TouchingIslands.h"

namespace demolab::detail {

// Speeds are held under kMaxLinearSpeed and kMaxAngularSpeed (PhysicsLimits.h) twice a step:
// before the step (velocities set by game code) and after the solver, before poses move.
//
// Broadphase boxes: Bullet stretches every moving body's box over the whole step's motion. Only a
// body with swept (continuous) collision can use that; the discrete narrowphase looks at the
// current poses alone. For a fast discrete body the stretched box pairs it with everything along
// its path, and every such pair costs a contact manifold and a narrowphase run each step: a cloud
// of fragments thrown at 2,000 m/s made millions of them. Discrete bodies therefore get the box of
// their current pose.
//
// Bodies and constraints leave in constant time: Bullet searches its lists for the one to remove,
// and a released tower takes a thousand bodies and thousands of joints out at once. Each keeps its
// place in the list (a constraint in its user id, a body in its third user index); the order left
// behind is Bullet's own (the last one takes the removed one's place).
class BoundedDynamicsWorld final : public TouchingIslandsWorld {
  public:
    using TouchingIslandsWorld::TouchingIslandsWorld;

    void updateAabbs() override;
    void addRigidBody(btRigidBody* body) override;
    void addRigidBody(btRigidBody* body, int group, int mask) override;
    void removeRigidBody(btRigidBody* body) override;
    void addConstraint(btTypedConstraint* c, bool disableCollisionsBetweenLinkedBodies = false) override;
    void removeConstraint(btTypedConstraint* c) override;

  protected:
    void predictUnconstraintMotion(btScalar timeStep) override;
    void integrateTransforms(btScalar timeStep) override;

  private:
    void CapSpeeds();
    void NoteBodyPlace(btRigidBody* body);
    void UpdateUnsweptAabb(btCollisionObject* co);
};

}  // namespace demolab::detail
