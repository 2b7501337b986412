#include "PhysicsFixture.h"

namespace demolab::test {
namespace {

using SleepTest = PhysicsFixture;

// Islands are made of bodies that touch: a body at rest falls asleep next to one that keeps moving a
// few centimetres away (their broadphase boxes overlap), and the moving one wakes it on contact.
TEST_F(SleepTest, ABodyAtRestSleepsBesideOneThatKeepsMovingUntilItIsTouched) {
    Ground();
    GameObject* still = Box("Still", Vector3(0, 0.5f, 0), Vector3(1.f), 1.f);
    GameObject* spinner = Ball("Spinner", Vector3(1.03f, 0.5f, 0), 0.5f, 1.f);
    auto* still_rb = still->GetComponent<Rigidbody>();
    auto* spin_rb = spinner->GetComponent<Rigidbody>();
    for (int i = 0; i < 200; ++i) {
        spin_rb->set_angularVelocity(Vector3(0, 3, 0));  // turns in place, never reaching the box
        Step();
    }
    EXPECT_TRUE(still_rb->IsSleeping());
    EXPECT_FALSE(spin_rb->IsSleeping());
    const Vector3 at = still->transform()->position();
    spin_rb->set_velocity(Vector3(-2, 0, 0));
    Step(10);
    EXPECT_FALSE(still_rb->IsSleeping());
    EXPECT_LT(still->transform()->position().x, at.x - 0.01f);
}

// A woken stack comes to rest and sleeps again, and sleeping costs it nothing.
TEST_F(SleepTest, AWokenStackSleepsAgain) {
    Ground();
    std::vector<Rigidbody*> stack;
    for (int i = 0; i < 6; ++i)
        stack.push_back(Box("Box", Vector3(0, 0.5f + static_cast<float>(i), 0), Vector3(1.f), 1.f)
                            ->GetComponent<Rigidbody>());
    Step(200);
    for (Rigidbody* rb : stack) ASSERT_TRUE(rb->IsSleeping());
    stack.back()->AddForce(Vector3(0.5f, 0, 0), ForceMode::VelocityChange);
    Step();
    for (Rigidbody* rb : stack) EXPECT_FALSE(rb->IsSleeping());
    Step(200);
    for (Rigidbody* rb : stack) EXPECT_TRUE(rb->IsSleeping());
    EXPECT_EQ(Physics::stats().sleepingBodies, 6);
}

}  // namespace
}  // namespace demolab::test
