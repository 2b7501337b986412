#pragma once
// Private to the physics folder (Bullet inside): simulation islands of bodies that touch.
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

namespace demolab::detail {

// Bullet puts an island to sleep only when every body in it has been at rest for the sleep time,
// and it makes islands from broadphase pairs: bodies whose padded boxes merely overlap. A piece
// falling past a settled heap, or two heaps a few centimetres apart, then keep each other awake
// and reset each other's sleep clocks. Here bodies share an island only when their contact
// manifold has points (joints still join their bodies, as Bullet adds them afterwards). Every
// manifold the solver works on has points, so no contact spans two islands; a sleeping body is
// woken by the first contact an awake one makes with it.
class TouchingIslandManager final : public btSimulationIslandManager {
  public:
    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override;
};

// Bullet's discrete world with TouchingIslandManager in place of its own island manager; the
// worlds of this folder derive from it.
class TouchingIslandsWorld : public btDiscreteDynamicsWorld {
  public:
    TouchingIslandsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                         btConstraintSolver* solver, btCollisionConfiguration* config);
};

}  // namespace demolab::detail
