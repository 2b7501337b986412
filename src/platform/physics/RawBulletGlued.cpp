/*
 * Simulates boxes fused into one rigid body over a static ground slab, and measures how far that
 * body turns and how far its highest box travels sideways. The constructor builds a private Bullet
 * world, re-expresses the boxes in the body's principal frame and records the starting pose. Step
 * advances the world, and both measurements compare the current pose with that record, so they can
 * be read after any step. The list needs at least one box with mass, because the centre of mass is
 * divided by the total.
 */
#include "platform/physics/RawBulletGlued.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/Physics.h"

namespace demolab {

namespace {
// The default material's friction and the box margin the engine's shapes use.
constexpr float kFriction = 0.6f;
constexpr float kGroundHalf = 500.f;
}  // namespace

// Members are destroyed in reverse order, and that order is needed: the body points to its motion
// state and compound, the compound to the boxes, and the world to the solver, broadphase and
// dispatcher declared before it.
struct RawBulletGlued::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape groundShape{btVector3(kGroundHalf, 0.5f, kGroundHalf)};
    std::unique_ptr<btRigidBody> ground;
    std::vector<std::unique_ptr<btBoxShape>> boxes;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btDefaultMotionState> state;
    std::unique_ptr<btRigidBody> body;
    btQuaternion startRotation;
    btVector3 topLocal{0, 0, 0};  // highest box in the body's frame
    btVector3 topStart{0, 0, 0};  // and where it started, world
};

RawBulletGlued::RawBulletGlued(const std::vector<GluedBox>& list, float groundY)
    : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.world.setGravity(btVector3(0, -9.81f, 0));
    m.world.getSolverInfo().m_numIterations = std::max(1, Physics::defaultSolverIterations);
    btRigidBody::btRigidBodyConstructionInfo gci(0.f, nullptr, &m.groundShape);
    // The slab is 0.5 thick on each side of its centre, so its centre sits that far below the
    // wanted top.
    gci.m_startWorldTransform.setOrigin(btVector3(0, groundY - 0.5f, 0));
    m.ground = std::make_unique<btRigidBody>(gci);
    // Bullet multiplies the friction of the two touching bodies, so each gets the square root:
    // 0.775 times 0.775 gives 0.6.
    m.ground->setFriction(std::sqrt(kFriction));
    m.world.addRigidBody(m.ground.get());

    // The compound in world axes first, then moved to its principal frame (centre of mass and axes).
    btCompoundShape built(true, static_cast<int>(list.size()));
    std::vector<btScalar> masses;
    float top = -1e30f;
    btVector3 topWorld(0, 0, 0);
    for (const GluedBox& b : list) {
        m.boxes.push_back(
            std::make_unique<btBoxShape>(btVector3(b.halfExtents.x, b.halfExtents.y, b.halfExtents.z)));
        btTransform t;
        t.setIdentity();
        t.setOrigin(btVector3(b.centre.x, b.centre.y, b.centre.z));
        built.addChildShape(t, m.boxes.back().get());
        masses.push_back(b.mass);
        // Compares box centres, not upper faces; among equals the first in the list wins.
        if (b.centre.y > top) {
            top = b.centre.y;
            topWorld = t.getOrigin();
        }
    }
    btTransform principal;
    btVector3 inertia;
    // The origin of principal is the centre of mass and its axes are those in which the inertia is
    // diagonal, which is the form Bullet expects of a rigid body.
    built.calculatePrincipalAxisTransform(masses.data(), principal, inertia);
    m.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(list.size()));
    const btTransform toPrincipal = principal.inverse();
    float mass = 0.f;
    for (int i = 0; i < built.getNumChildShapes(); ++i) {
        // Moving the children by the inverse and starting the body at principal cancel out, so
        // each box begins exactly where the list put it.
        m.compound->addChildShape(toPrincipal * built.getChildTransform(i), built.getChildShape(i));
        mass += masses[static_cast<size_t>(i)];
    }
    m.state = std::make_unique<btDefaultMotionState>(principal);
    btRigidBody::btRigidBodyConstructionInfo ci(mass, m.state.get(), m.compound.get(), inertia);
    ci.m_angularDamping = 0.f;
    m.body = std::make_unique<btRigidBody>(ci);
    m.body->setFriction(std::sqrt(kFriction));
    // Tipping from an edge is slow at first: it must not be put to sleep half-way.
    m.body->setActivationState(DISABLE_DEACTIVATION);
    m.world.addRigidBody(m.body.get());
    m.startRotation = principal.getRotation();
    m.topLocal = toPrincipal * topWorld;
    m.topStart = topWorld;
}

RawBulletGlued::~RawBulletGlued() {
    Impl& m = *impl_;
    // The world holds plain pointers and is destroyed after the bodies, so they have to leave it
    // first.
    m.world.removeRigidBody(m.body.get());
    m.world.removeRigidBody(m.ground.get());
}

void RawBulletGlued::Step(float dt) {
    // Zero substeps makes Bullet take a single step of exactly dt, with no fixed-step
    // accumulation.
    impl_->world.stepSimulation(dt, 0);
}

float RawBulletGlued::TiltDegrees() const {
    const btQuaternion now = impl_->body->getWorldTransform().getRotation();
    // The dot product is the cosine of half the turn: 0.7071 gives 45 degrees, doubled to 90. A
    // quaternion and its negative are the same rotation, hence the absolute value, and the cap
    // keeps rounding above 1 from making acos return NaN.
    const btScalar d = std::min<btScalar>(1, std::abs(now.dot(impl_->startRotation)));
    return static_cast<float>(2.0 * std::acos(d) * 180.0 / M_PI);
}

Vector2 RawBulletGlued::TopMoved() const {
    const btVector3 p = impl_->body->getWorldTransform() * impl_->topLocal - impl_->topStart;
    return {p.x(), p.z()};
}

}  // namespace demolab
