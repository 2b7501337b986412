/*
 * Checks how a rigid body answers forces, drag, explosions, teleports, sleep, kinematic switching
 * and copying, mostly against values worked out by hand. Each test builds its objects through the
 * fixture, acts on the body and reads the result from the velocity, the transform or a raycast,
 * stepping the world where the effect needs it. Several bodies are first stepped once so that they
 * are in the world before being pushed. The drag test changes the shared fixed step length, and
 * another switches automatic simulation off and on again.
 */
#include "PhysicsFixture.h"

#include <cmath>
#include <glm/geometric.hpp>

namespace demolab::test {
namespace {

using BodyTest = PhysicsFixture;

// Gravity is off, so a body's velocity comes only from what the test does to it.
GameObject* Floating(PhysicsFixture& f, const Vector3& pos, float mass) {
    GameObject* go = f.Box("Body", pos, Vector3(1.f), mass);
    go->GetComponent<Rigidbody>()->set_useGravity(false);
    return go;
}

// Force and Impulse divide by the mass, Force and Acceleration multiply by the step. With a step
// of 0.02 s the push of 4 on mass 2 gives 0.04, 0.08, 2 and 4 in the order of the cases.
TEST_F(BodyTest, ForceModes) {
    const float dt = Time::fixedDeltaTime;
    struct Case {
        ForceMode mode;
        float expectedSpeed;  // after one step, mass 2, push of 4 along x
    };
    const Case cases[] = {
        {ForceMode::Force, 4.f / 2.f * dt},
        {ForceMode::Acceleration, 4.f * dt},
        {ForceMode::Impulse, 4.f / 2.f},
        {ForceMode::VelocityChange, 4.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        GameObject* go = Floating(*this, Vector3(0), 2.f);
        auto* rb = go->GetComponent<Rigidbody>();
        Step();  // in the world
        rb->AddForce(Vector3(4, 0, 0), c.mode);
        Step();
        EXPECT_NEAR(rb->velocity().x, c.expectedSpeed, 1e-4f);
        Step();  // forces last one step, impulses stay
        EXPECT_NEAR(rb->velocity().x, c.expectedSpeed, 1e-4f);
        // The next case places its body at the same spot, so this one has to go at once or the two
        // would collide.
        scene->DestroyImmediate(go);
    }
}

TEST_F(BodyTest, RelativeForceAndTorqueUseTheBodysAxes) {
    GameObject* go = Floating(*this, Vector3(0), 1.f);
    go->transform()->SetRotation(EulerDegrees(Vector3(0, 90, 0)));  // local +z is world +x
    auto* rb = go->GetComponent<Rigidbody>();
    Step();
    // A velocity change is visible immediately, so both results are read without a step. The
    // torque about local z must likewise appear about world x.
    rb->AddRelativeForce(Vector3(0, 0, 3), ForceMode::VelocityChange);
    rb->AddRelativeTorque(Vector3(0, 0, 2), ForceMode::VelocityChange);
    EXPECT_NEAR(rb->velocity().x, 3.f, 1e-4f);
    EXPECT_NEAR(rb->angularVelocity().x, 2.f, 1e-4f);
}

TEST_F(BodyTest, DragSlowsByOneOverOnePlusDragTimesStep) {
    struct Case {
        float drag, dt;
    };
    for (const Case& c : {Case{0.25f, 0.045f}, Case{0.5f, 0.0135f}, Case{3.f, 0.02f}}) {
        SCOPED_TRACE(c.drag);
        // Set before the body is stepped, because the expected value uses the same step length.
        // For drag 3 and 0.02 s each step divides the speed by 1.06, so ten steps take 10 down to
        // about 5.58.
        Time::fixedDeltaTime = c.dt;
        GameObject* go = Floating(*this, Vector3(0), 2.4f);
        auto* rb = go->GetComponent<Rigidbody>();
        rb->set_drag(c.drag);
        rb->set_velocity(Vector3(10, 0, 0));
        Step(10);
        EXPECT_NEAR(rb->velocity().x, 10.f * std::pow(1.f / (1.f + c.drag * c.dt), 10.f), 1e-3f);
        scene->DestroyImmediate(go);
    }
}

TEST_F(BodyTest, ExplosionForceFallsOffLinearlyToNothingAtTheRadius) {
    // Half-unit boxes: the closest point of a box centred at x is x - 0.5 from the origin.
    struct Case {
        float boxX;
        float expected;  // speed after a velocity-change explosion of 10 at the origin, radius 4
    };
    const Case cases[] = {
        {0.f, 10.f},  // centre inside the body: full
        {2.5f, 5.f},  // closest point at 2: half
        {4.5f, 0.f},  // closest point at the radius: nothing
        {6.f, 0.f},   // beyond
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxX);
        GameObject* go = Floating(*this, Vector3(c.boxX, 0, 0), 3.f);
        auto* rb = go->GetComponent<Rigidbody>();
        Step();
        // The strength is 10 * (1 - distance / 4): the box centred at 2.5 has its closest point at
        // 2 and gets 5. The mass of 3 plays no part in a velocity change.
        rb->AddExplosionForce(10.f, Vector3(0), 4.f, 0.f, ForceMode::VelocityChange);
        EXPECT_NEAR(glm::length(rb->velocity()), c.expected, 1e-3f);
        // With the blast at the body's centre only the size of the push is checked; elsewhere it
        // must also point away from the origin.
        if (c.expected > 0 && c.boxX > 0) {
            EXPECT_GT(rb->velocity().x, 0.f);
        }
        scene->DestroyImmediate(go);
    }
}

TEST_F(BodyTest, ExplosionUpwardsModifierLifts) {
    GameObject* go = Floating(*this, Vector3(2.5f, 0, 0), 1.f);
    auto* rb = go->GetComponent<Rigidbody>();
    Step();
    // The modifier lowers the blast point by 2 while the closest point of the box stays at (2, 0).
    // The push runs along (2, 2), so both components are about 7.07.
    rb->AddExplosionForce(10.f, Vector3(0), 0.f, 2.f, ForceMode::VelocityChange);  // radius 0: no fall-off
    const Vector3 v = rb->velocity();
    EXPECT_NEAR(glm::length(v), 10.f, 1e-3f);
    EXPECT_NEAR(v.y / v.x, 1.f, 1e-3f);  // towards (2, 0) from (0, -2)
}

TEST_F(BodyTest, TeleportingTheTransformMovesTheBody) {
    GameObject* go = Floating(*this, Vector3(0), 1.f);
    Step();
    go->transform()->SetPosition(Vector3(5, 0, 0));
    Step();
    RaycastHit hit;
    // The ray at x = 5 can only hit if the physics body followed the transform, and the last check
    // shows that the step did not pull the transform back.
    ASSERT_TRUE(Physics::Raycast(Vector3(5, 5, 0), Vector3(0, -1, 0), hit));
    EXPECT_EQ(hit.gameObject(), go);
    EXPECT_NEAR(go->transform()->position().x, 5.f, 1e-5f);
}

TEST_F(BodyTest, ManualSteppingWhenAutomaticSimulationIsOff) {
    GameObject* go = Box("Body", Vector3(0, 10, 0), Vector3(1.f), 1.f);
    Physics::set_autoSimulation(false);
    Step(10);
    EXPECT_EQ(go->transform()->position().y, 10.f);
    // One long step updates the velocity first, so the drop is 9.81 * 0.5 * 0.5, about 2.45, and
    // not the 1.23 of a continuous fall.
    Physics::Simulate(0.5f);
    EXPECT_NEAR(go->transform()->position().y, 10.f - 9.81f * 0.25f, 1e-3f);  // one step: v*dt with v = g*dt
    Physics::set_autoSimulation(true);
    EXPECT_TRUE(scene->autoSimulation);
}

TEST_F(BodyTest, BodiesFallAsleepAndWakeWhenPushed) {
    Ground();
    GameObject* go = Box("Body", Vector3(0, 0.5f, 0), Vector3(1.f), 1.f);
    auto* rb = go->GetComponent<Rigidbody>();
    Step(200);
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_EQ(Physics::stats().sleepingBodies, 1);
    // The push must wake the body at once, before any step. One step of 0.02 s at nearly 5 m/s
    // then lifts it by almost 0.1, past the limit below.
    rb->AddForce(Vector3(0, 5, 0), ForceMode::VelocityChange);
    EXPECT_FALSE(rb->IsSleeping());
    Step();
    EXPECT_GT(go->transform()->position().y, 0.55f);
}

TEST_F(BodyTest, KinematicSwitchFreezesAndReleases) {
    Ground();
    GameObject* go = Box("Body", Vector3(0, 3, 0), Vector3(1.f), 1.f);
    auto* rb = go->GetComponent<Rigidbody>();
    Step(10);
    rb->set_isKinematic(true);
    const float y = go->transform()->position().y;
    Step(30);
    // Exact equality is intended: a kinematic body must not drift at all, even though it was
    // falling when it was switched.
    EXPECT_EQ(go->transform()->position().y, y);
    EXPECT_EQ(Physics::stats().kinematicBodies, 1);
    rb->set_isKinematic(false);
    Step(100);
    EXPECT_NEAR(go->transform()->position().y, 0.5f, 0.05f);
}

TEST_F(BodyTest, VelocityCopiesWithTheTemplateAndSettingsSurviveDisable) {
    GameObject* go = Floating(*this, Vector3(0), 2.f);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->set_drag(0.25f);
    rb->set_angularDrag(0.5f);
    rb->set_solverIterations(4);
    rb->set_velocity(Vector3(1, 2, 3));
    // The velocity has to be readable while the object is inactive, because the copy is made from
    // it in that state.
    go->SetActive(false);
    EXPECT_EQ(rb->velocity(), Vector3(1, 2, 3));
    GameObject* copy = Instantiate(go, Vector3(5, 0, 0), kIdentityRotation);
    auto* crb = copy->GetComponent<Rigidbody>();
    EXPECT_EQ(crb->mass(), 2.f);
    EXPECT_EQ(crb->drag(), 0.25f);
    EXPECT_EQ(crb->angularDrag(), 0.5f);
    EXPECT_EQ(crb->solverIterations(), 4);
    EXPECT_FALSE(crb->useGravity());
    // The copy of an inactive object is inactive too, so it is switched on before the step; it
    // then moves on with the copied velocity of 1 along x.
    copy->SetActive(true);
    Step();
    EXPECT_NEAR(copy->transform()->position().x, 5.f + 1.f * Time::fixedDeltaTime, 1e-4f);
}

TEST_F(BodyTest, BoundsAndClosestPoint) {
    GameObject* go = Box("Body", Vector3(1, 2, 3), Vector3(2, 4, 6));
    auto* c = go->GetComponent<BoxCollider>();
    const Bounds b = c->bounds();
    EXPECT_EQ(b.center, Vector3(1, 2, 3));
    EXPECT_EQ(b.extents, Vector3(1, 2, 3));
    // An outside point is clamped to the nearest face, x = 1 + 1 = 2, while a point inside comes
    // back unchanged.
    EXPECT_EQ(c->ClosestPointOnBounds(Vector3(10, 2, 3)), Vector3(2, 2, 3));
    EXPECT_EQ(c->ClosestPointOnBounds(Vector3(1, 2, 3)), Vector3(1, 2, 3));
    // The bounds must follow the new scale without a step in between.
    go->transform()->SetLocalScale(Vector3(2.f));
    EXPECT_EQ(c->bounds().extents, Vector3(2, 4, 6));
}

}  // namespace
}  // namespace demolab::test
