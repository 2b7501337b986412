// The hard limits: speed caps, broadphase boxes of fast bodies, and finding bodies that left a box.
#include <glm/geometric.hpp>

#include "PhysicsFixture.h"
#include "platform/physics/PhysicsLimits.h"

namespace demolab::test {
namespace {

using SpeedLimitTest = PhysicsFixture;

GameObject* Floating(PhysicsFixture& f, const std::string& name, const Vector3& pos, float size = 1.f) {
    GameObject* go = f.Box(name, pos, Vector3(size), 1.f);
    go->GetComponent<Rigidbody>()->set_useGravity(false);
    return go;
}

TEST_F(SpeedLimitTest, SpeedsAreCappedBeforeAndAfterTheStep) {
    struct Case {
        const char* name;
        Vector3 push;   // velocity change along these axes
        bool viaForce;  // as a force over the step instead of a velocity change
        float expected;
    };
    const float fast = kMaxLinearSpeed * 0.9f;
    const Case cases[] = {
        {"authored speeds untouched", {fast, 0, 0}, false, fast},
        {"a scenario's 2,000 m/s", {1312, 1098, -1036}, false, kMaxLinearSpeed},
        {"a freak 1e9 m/s", {0, -1e9f, 0}, false, kMaxLinearSpeed},
        {"a force that would give 5,000 m/s in one step", {5000, 0, 0}, true, kMaxLinearSpeed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* go = Floating(*this, "Body", Vector3(0));
        auto* rb = go->GetComponent<Rigidbody>();
        Step();
        const Vector3 before = go->transform()->position();
        if (c.viaForce)
            rb->AddForce(c.push / Time::fixedDeltaTime, ForceMode::Acceleration);
        else
            rb->AddForce(c.push, ForceMode::VelocityChange);
        Step();
        EXPECT_NEAR(glm::length(rb->velocity()), c.expected, c.expected * 1e-4f);
        // The pose moved at the capped speed too, not at the asked one.
        EXPECT_LE(glm::length(go->transform()->position() - before),
                  kMaxLinearSpeed * Time::fixedDeltaTime * 1.001f);
        scene->DestroyImmediate(go);
    }
}

TEST_F(SpeedLimitTest, SpinIsCappedForBodiesThatLiftTheirOwnCap) {
    GameObject* go = Floating(*this, "Spinner", Vector3(0));
    auto* rb = go->GetComponent<Rigidbody>();
    rb->set_maxAngularVelocity(0.f);  // no cap of its own
    Step();
    rb->set_angularVelocity(Vector3(0, 5000, 0));
    Step();
    EXPECT_LE(glm::length(rb->angularVelocity()), kMaxAngularSpeed * 1.0001f);
    EXPECT_GT(glm::length(rb->angularVelocity()), kMaxAngularSpeed * 0.99f);  // less only its drag
    rb->set_maxAngularVelocity(7.f);
    rb->set_angularVelocity(Vector3(0, 50, 0));
    Step();
    EXPECT_NEAR(glm::length(rb->angularVelocity()), 7.f, 1e-3f);
}

// A row of small bodies flying along the row, 1 unit apart, touching nothing. With boxes stretched
// over each step's motion every body would pair with the next five; only contacts should pair.
TEST_F(SpeedLimitTest, FastDiscreteBodiesPairOnlyWithWhatTheyTouch) {
    std::vector<Rigidbody*> row;
    for (int i = 0; i < 20; ++i)
        row.push_back(Floating(*this, "Piece", Vector3(float(i), 0, 0), 0.2f)->GetComponent<Rigidbody>());
    Step();
    const float speed = kMaxLinearSpeed * 0.95f;
    for (Rigidbody* rb : row) rb->set_velocity(Vector3(speed, 0, 0));
    Step(3);
    EXPECT_EQ(Physics::stats().broadphasePairs, 0);
    EXPECT_EQ(Physics::stats().manifolds, 0);
    // Bodies that do touch still pair and push each other.
    GameObject* a = Floating(*this, "A", Vector3(0, 10, 0));
    GameObject* b = Floating(*this, "B", Vector3(0.99f, 10, 0));
    Step();
    EXPECT_GE(Physics::stats().broadphasePairs, 1);
    EXPECT_GE(Physics::stats().contacts, 1);
    EXPECT_GT(b->transform()->position().x - a->transform()->position().x, 0.99f);
}

// Swept collision still sweeps: a continuous body at the cap stops at a thin wall.
TEST_F(SpeedLimitTest, ContinuousBodiesStillStopAtThinWalls) {
    Box("Wall", Vector3(10, 0, 0), Vector3(0.2f, 10, 10));
    GameObject* go = Floating(*this, "Missile", Vector3(0));
    auto* rb = go->GetComponent<Rigidbody>();
    rb->set_collisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
    Step();
    rb->set_velocity(Vector3(kMaxLinearSpeed * 10.f, 0, 0));
    Step(10);
    EXPECT_LT(go->transform()->position().x, 10.f);
}

TEST_F(SpeedLimitTest, BodiesOutsideABoxAreFoundByPosition) {
    Bounds box;
    box.center = Vector3(0, 10, 0);
    box.extents = Vector3(20, 10, 20);
    struct Case {
        const char* name;
        Vector3 at;
        bool kinematic, asleep;
        bool found;
    };
    const Case cases[] = {
        {"inside", {0, 10, 0}, false, false, false},
        {"past +x", {25, 10, 0}, false, false, true},
        {"past -z", {0, 10, -21}, false, false, true},
        {"below", {0, -1, 0}, false, false, true},
        {"above", {0, 21, 0}, false, false, true},
        {"kinematic outside", {30, 10, 0}, true, false, false},
        {"asleep outside", {0, 10, 30}, false, true, false},
    };
    std::vector<GameObject*> made;
    for (const Case& c : cases) {
        GameObject* go = Floating(*this, c.name, c.at);
        go->GetComponent<Rigidbody>()->set_isKinematic(c.kinematic);
        made.push_back(go);
    }
    Step();
    for (size_t i = 0; i < made.size(); ++i)
        if (cases[i].asleep) made[i]->GetComponent<Rigidbody>()->Sleep();
    const std::vector<Rigidbody*> out = Physics::BodiesOutside(box);
    for (size_t i = 0; i < made.size(); ++i) {
        const bool found = std::find(out.begin(), out.end(), made[i]->GetComponent<Rigidbody>()) != out.end();
        EXPECT_EQ(found, cases[i].found) << cases[i].name;
    }
}

}  // namespace
}  // namespace demolab::test
