/*
 * Simulates many copies of one convex hull falling on a static slab, and reports how many sleep
 * and how high they lie on average. The constructor fills a private Bullet world with bodies that
 * share one shape and one inertia. Step then advances it and the two readings look at the bodies
 * directly. The dt given to the constructor should match the one given to Step, because the
 * damping is derived from it. At least one hull point is required.
 */
#include "platform/physics/RawBulletPile.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/Physics.h"
#include "platform/physics/TightHullShape.h"
#include "platform/physics/TouchingIslands.h"

namespace demolab {

namespace {
// Bullet scales velocity by (1 - damping)^dt, so this solves for the damping that gives 1 / (1 +
// drag * dt) per step. Drag 1 at dt 0.02 gives 1 - 1.02^-50, about 0.628, and 0.372^0.02 is again
// 1 / 1.02. dt must be above zero.
float Damping(float drag, float dt) {
    return drag <= 0 ? 0.f : 1.f - std::pow(1.f + drag * dt, -1.f / dt);
}
}  // namespace

// The shapes are declared before the bodies that point to them, so they are destroyed after them.
struct RawBulletPile::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    detail::TouchingIslandsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::unique_ptr<detail::TightHullShape> hull;
    btBoxShape groundShape{btVector3(200, 0.5f, 200)};
    std::unique_ptr<btRigidBody> ground;
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

RawBulletPile::RawBulletPile(const std::vector<Vector3>& pts, const std::vector<PileBody>& list, float mass,
                             float drag, float angularDrag, float dt)
    : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.world.setGravity(btVector3(0, -9.81f, 0));
    // Bounding boxes are then refreshed for active bodies only, which saves work once the pile
    // sleeps.
    m.world.setForceUpdateAllAabbs(false);
    m.dispatcher.setNearCallback(&detail::BoundsCheckedNearCallback);
    m.world.getSolverInfo().m_numIterations = std::max(1, Physics::defaultSolverIterations);
    std::vector<btVector3> bp;
    for (const Vector3& p : pts) bp.emplace_back(p.x, p.y, p.z);
    // Reads the first element, so the point list must not be empty. The stride is a whole
    // btVector3, which carries a fourth float.
    m.hull =
        std::make_unique<detail::TightHullShape>(&bp[0].x(), static_cast<int>(bp.size()), sizeof(btVector3));
    m.hull->setMargin(0.02f);
    // The bounds depend on the margin, so they are recomputed after it is set.
    m.hull->recalcLocalAabb();
    btRigidBody::btRigidBodyConstructionInfo gci(0.f, nullptr, &m.groundShape);
    gci.m_startWorldTransform.setOrigin(btVector3(0, -0.5f, 0));
    m.ground = std::make_unique<btRigidBody>(gci);
    m.ground->setFriction(std::sqrt(0.6f));
    m.world.addRigidBody(m.ground.get());
    btVector3 inertia;
    // Mass and hull are the same for every body, so one inertia serves them all.
    m.hull->calculateLocalInertia(mass, inertia);
    for (const PileBody& b : list) {
        const btTransform x(btQuaternion(b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w),
                            btVector3(b.position.x, b.position.y, b.position.z));
        m.states.push_back(std::make_unique<btDefaultMotionState>(x));
        btRigidBody::btRigidBodyConstructionInfo ci(mass, m.states.back().get(), m.hull.get(), inertia);
        ci.m_linearDamping = Damping(drag, dt);
        ci.m_angularDamping = Damping(angularDrag, dt);
        ci.m_friction = std::sqrt(0.6f);
        ci.m_linearSleepingThreshold = Physics::sleepLinearVelocity;
        ci.m_angularSleepingThreshold = Physics::sleepAngularVelocity;
        m.bodies.push_back(std::make_unique<btRigidBody>(ci));
        m.world.addRigidBody(m.bodies.back().get());
    }
}

RawBulletPile::~RawBulletPile() {
    // Bodies leave the world before they are destroyed, since it only holds plain pointers to
    // them.
    for (auto& b : impl_->bodies) impl_->world.removeRigidBody(b.get());
    impl_->world.removeRigidBody(impl_->ground.get());
}

void RawBulletPile::Step(float dt) {
    // Zero substeps means one step of exactly dt per call.
    impl_->world.stepSimulation(dt, 0, dt);
}

int RawBulletPile::SleepingBodies() const {
    int n = 0;
    for (auto& b : impl_->bodies) n += b->getActivationState() == ISLAND_SLEEPING ? 1 : 0;
    return n;
}

float RawBulletPile::MeanHeight() const {
    double y = 0;
    for (auto& b : impl_->bodies) y += b->getWorldTransform().getOrigin().y();
    // An empty pile reports 0 instead of dividing by zero.
    return impl_->bodies.empty() ? 0.f : static_cast<float>(y / static_cast<double>(impl_->bodies.size()));
}

}  // namespace demolab
