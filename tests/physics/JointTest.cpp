/*
 * Hangs, pairs, swings and orphans bodies on joints, then checks where the bodies end up and what
 * the joints report. A scene is built with the fixture's helpers, the joint is configured before
 * the first step, and the result is read after enough steps for a failed hold to show as a fall.
 * Break events travel from the joint to a logging component on the same object.
 */
#include "PhysicsFixture.h"

#include <glm/geometric.hpp>

#include "platform/core/Log.h"

namespace demolab::test {
namespace {

using JointTest = PhysicsFixture;

// Has to sit on the object that carries the joint, since that is where the break test adds it to
// receive the callback.
struct BreakLog : Component, IJointBreakHandler {
    DEMOLAB_COMPONENT(BreakLog)
    std::vector<float> forces;
    void OnJointBreak(float f) override { forces.push_back(f); }
};

TEST_F(JointTest, BreakForceHoldsJustUnderAndBreaksJustOverAtEveryTimeScale) {
    // 3 × 9.81 = 29.43, so a share of 1.1 allows about 32.37 and must hold, while 0.9 allows about
    // 26.49 and must give way.
    const float mass = 3.f, weight = mass * 9.81f;
    struct Case {
        float timeScale;
        float limit;  // break force as a share of the hanging weight
        bool breaks;
    };
    const Case cases[] = {
        {1.f, 1.1f, false},
        {1.f, 0.9f, true},
        {0.303f, 1.1f, false},
        {0.303f, 0.9f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.timeScale << " " << c.limit);
        Time::timeScale = c.timeScale;
        // Scaling the fixed step with the time scale keeps each tick at 0.045 unscaled seconds,
        // while the simulated step shrinks to about 0.0136 at 0.303. The break decision must not
        // depend on that step length.
        Time::fixedDeltaTime = c.timeScale * 0.045f;
        GameObject* go = Box("Hanging", Vector3(0, 5, 0), Vector3(1.f), mass);
        auto* log = go->AddComponent<BreakLog>();
        auto* j = go->AddComponent<ConfigurableJoint>();
        j->LockAllMotions();
        j->set_breakForce(weight * c.limit);
        j->set_breakTorque(weight * c.limit);
        // Tells whether the joint still exists. After a break the raw pointer must not be used,
        // which is why j is read only in the branch where the joint held.
        Ref<Joint> ref(j);
        Step(60);
        EXPECT_EQ(static_cast<bool>(ref), !c.breaks);
        EXPECT_EQ(go->GetComponents<Joint>().size(), c.breaks ? 0u : 1u);
        if (c.breaks) {
            ASSERT_EQ(log->forces.size(), 1u);
            EXPECT_NEAR(log->forces[0], weight, 0.1f * weight);
            // There is no ground in this scene, so a released box keeps falling from 5.
            EXPECT_LT(go->transform()->position().y, 4.f);
        } else {
            EXPECT_TRUE(log->forces.empty());
            EXPECT_NEAR(go->transform()->position().y, 5.f, 0.01f);
            EXPECT_NEAR(glm::length(j->currentForce()), weight, 0.05f * weight);
        }
        // The next case puts its box at the same spot, so this one has to be gone at once.
        scene->DestroyImmediate(go);
    }
}

TEST_F(JointTest, JointsBetweenBodiesHoldThemTogetherAndCanBeWeakened) {
    Ground();
    GameObject* lower = Box("Lower", Vector3(0, 0.5f, 0), Vector3(1.f), 1.f);
    GameObject* upper = Box("Upper", Vector3(0, 1.5f, 0), Vector3(1.f), 1.f);
    auto* j = upper->AddComponent<FixedJoint>();
    j->set_connectedBody(lower->GetComponent<Rigidbody>());
    j->set_breakForce(2000.f);
    Step(20);
    // Push the pair sideways at the top: together they tip as one.
    upper->GetComponent<Rigidbody>()->AddForce(Vector3(3, 0, 0), ForceMode::VelocityChange);
    Step(5);
    const Vector3 rel = upper->transform()->position() - lower->transform()->position();
    // The centres started 1 apart, and the distance has to survive the tipping even though the
    // direction between them changes.
    EXPECT_NEAR(glm::length(rel), 1.f, 0.02f);
    EXPECT_EQ(upper->GetComponents<Joint>().size(), 1u);
    // Weaken every joint on the object, as a blast does.
    for (Joint* jt : upper->GetComponents<Joint>()) jt->set_breakForce(jt->breakForce() * 0.2f);
    // 2000 × 0.2 = 400, read through the first pointer to show that the list holds the same joint.
    EXPECT_FLOAT_EQ(j->breakForce(), 400.f);
}

TEST_F(JointTest, WorldAnchorAtConnectedAnchorWithoutAutoConfigure) {
    GameObject* go = Box("Pendulum", Vector3(2, 5, 0), Vector3(0.5f), 1.f);
    auto* j = go->AddComponent<CharacterJoint>();
    j->set_autoConfigureConnectedAnchor(false);
    // From the box at (2, 5, 0) this lands on world (0, 5, 0), the same point as the connected
    // anchor, so the joint starts without any error to pull in.
    j->set_anchor(Vector3(-2, 0, 0));          // two units to the side, in local space
    j->set_connectedAnchor(Vector3(0, 5, 0));  // the world point it swings about
    Step(100);
    EXPECT_NEAR(glm::length(go->transform()->position() - Vector3(0, 5, 0)), 2.f, 0.05f);
    EXPECT_LT(go->transform()->position().y, 4.f);  // it swung down
}

TEST_F(JointTest, AutoConfiguredConnectedAnchorIsWhereTheAnchorWas) {
    GameObject* a = Box("A", Vector3(0, 5, 0), Vector3(1.f), 1.f);
    GameObject* b = Box("B", Vector3(1, 5, 0), Vector3(1.f), 1.f);
    // Kinematic, so B stays put without support and A can only keep its height through the joint.
    b->GetComponent<Rigidbody>()->set_isKinematic(true);
    auto* j = a->AddComponent<ConfigurableJoint>();
    j->LockAllMotions();
    j->set_connectedBody(b->GetComponent<Rigidbody>());
    Step(30);
    // A stands at x = 0 and B at x = 1, so the anchor seen from B is at 0 - 1 = -1.
    EXPECT_NEAR(j->connectedAnchor().x, -1.f, 1e-4f);
    EXPECT_NEAR(a->transform()->position().y, 5.f, 0.01f);
}

TEST_F(JointTest, JointWithoutBodyOnItsObjectSaysSo) {
    LogCapture cap;
    // No mass is passed, so the helper adds a collider but no Rigidbody.
    GameObject* go = Box("Static", Vector3(0));
    go->AddComponent<FixedJoint>();
    Step();
    EXPECT_TRUE(cap.Contains("Joint on 'Static' has no Rigidbody on its object; it holds nothing"));
}

TEST_F(JointTest, DestroyedConnectedBodyLeavesTheJointHeldByTheWorld) {
    GameObject* a = Box("A", Vector3(0, 5, 0), Vector3(1.f), 1.f);
    GameObject* b = Box("B", Vector3(0, 6, 0), Vector3(1.f), 1.f);
    b->GetComponent<Rigidbody>()->set_isKinematic(true);
    auto* j = a->AddComponent<FixedJoint>();
    j->set_connectedBody(b->GetComponent<Rigidbody>());
    Step(5);
    scene->DestroyImmediate(b);
    Step(30);
    // The joint itself outlives its partner and drops the pointer to it; A must then stay at its
    // height for 30 more steps.
    EXPECT_EQ(j->connectedBody(), nullptr);
    EXPECT_NEAR(a->transform()->position().y, 5.f, 0.02f);
}

}  // namespace
}  // namespace demolab::test
