/*
 * Checks which neighbours a Connector joins, in what order, and how strong the resulting joints
 * are. The tests begin by calling Manager(), then place blocks or still bodies at chosen spots and
 * either let frames pass or call the connector directly. Results are read from the joints on the
 * object and from the connector's own lists. The strengths are exact figures, so a change to the
 * strength rules shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "DestructionTestSupport.h"
#include "destruction/Connector.h"
#include "destruction/ExplosionRigid.h"
#include "platform/core/Log.h"
#include "platform/physics/Joint.h"

namespace demolab::test {
namespace {

struct ConnectorTest : DestructionFixture {
    // A still body with a box and a connector.
    GameObject* Neighbor(const Vector3& at, const char* name) {
        GameObject* n = GameObject::Create(name);
        n->transform()->SetPosition(at);
        n->AddComponent<Rigidbody>()->set_isKinematic(true);
        n->AddComponent<BoxCollider>();
        n->AddComponent<Connector>();
        return n;
    }
    // Returns the strengths in the order of the object's joints. Force and torque limits are
    // expected to be equal, so one number stands for both.
    std::vector<float> Strengths(GameObject* go) {
        std::vector<float> out;
        for (Joint* j : go->GetComponents<Joint>()) {
            EXPECT_FLOAT_EQ(j->breakForce(), j->breakTorque());
            out.push_back(j->breakForce());
        }
        return out;
    }
};

TEST_F(ConnectorTest, BlockJoinsAboveAndBelowFirstAndSkipsPairsAlreadyJoined) {
    Manager();
    const Vector3 c(0, 5, 0);
    struct Case {
        bool aboveAlreadyJoined;
        std::vector<std::string> expected;
    };
    // Both cases end with two joins. If the pair with "up" already exists, the centre moves on to
    // "down" and then "right", the next in search order.
    const Case cases[] = {{false, {"up", "down"}}, {true, {"down", "right"}}};
    for (const Case& tc : cases) {
        GameObject* up = Neighbor(c + Vector3(0, 1, 0), "up");
        Neighbor(c + Vector3(0, -1, 0), "down");
        Neighbor(c + Vector3(1, 0, 0), "right");
        Neighbor(c + Vector3(-1, 0, 0), "left");
        Neighbor(c + Vector3(0, 0, 1), "forward");
        Neighbor(c + Vector3(0, 0, -1), "back");
        GameObject* centre = Neighbor(c, "centre");
        centre->GetComponent<Rigidbody>()->set_isKinematic(false);
        // The link is recorded on the neighbour's side only, so the centre has to look in the
        // other connector's list to notice it.
        if (tc.aboveAlreadyJoined) up->GetComponent<Connector>()->connectedWith.emplace_back(centre);
        Connector* conn = centre->GetComponent<Connector>();
        conn->ConnectToNeighbors(false, 1.f);
        std::vector<std::string> names;
        for (auto& r : conn->connectedWith) names.push_back(r->name());
        EXPECT_EQ(names, tc.expected);
        // A skipped neighbour still counts as found: the list holds six in both cases, from "up"
        // to "back".
        EXPECT_EQ(conn->neighbors.size(), 6u);
        EXPECT_EQ(conn->neighbors[0]->name(), "up");
        EXPECT_EQ(conn->neighbors[5]->name(), "back");
        EXPECT_EQ(conn->jointsAmount, 2);
        scene.DestroyAll();
        // DestroyAll takes the manager along with everything else, so the old pointer is dropped
        // before Manager() is called for the next case.
        manager = nullptr;
        Manager();
    }
}

TEST_F(ConnectorTest, GroundJointIsStrongThenRelaxesWithTheBlocks) {
    Manager();
    Ground();
    GameObject* below = Block(Vector3(0, 1, 0), Material(100.f, 0.5f));
    GameObject* above = Block(Vector3(0, 2, 0), Material(100.f, 0.5f));
    Frames(1);
    EXPECT_EQ(Strengths(below),
              (std::vector<float>{16500.f}));  // ground only: no neighbour had a connector yet
    EXPECT_EQ(Strengths(above), (std::vector<float>{16500.f}));  // joined the block below; no ground in reach
    // The strength alone does not tell what the joint holds on to; this shows that the upper block
    // is tied to the lower one.
    EXPECT_EQ(above->GetComponent<Connector>()->connectedWith[0].get(), below);
    Frames(80);  // more than 1.25 s of real time
    EXPECT_EQ(Strengths(below), (std::vector<float>{1000.f}));
    EXPECT_EQ(Strengths(above), (std::vector<float>{1000.f}));
}

TEST_F(ConnectorTest, NoGroundJointWhenTheGroundIsNotOnTheGroundLayer) {
    Manager();
    // The block sits where the lower block of the previous test found ground, so the layer passed
    // here is what keeps the joint from being made.
    Ground(0);
    GameObject* b = Block(Vector3(0, 1, 0));
    Frames(1);
    EXPECT_TRUE(b->GetComponents<Joint>().empty());
}

TEST_F(ConnectorTest, FragmentJointStrengths) {
    Manager();
    GameObject* block = Block(Vector3(0, 5, 0));
    GameObject* other = Neighbor(Vector3(3, 5, 0), "fragment");
    GameObject* frag = Neighbor(Vector3(6, 5, 0), "fragment2");
    Connector* c = frag->GetComponent<Connector>();
    c->isDebri = true;
    c->connectMult = 0.25f;
    // Joins directly without a search, so the gaps of 3 units don't matter. The order of the two
    // calls is the order of the strengths below.
    c->ConnectWithObj(other);
    c->ConnectWithObj(block);
    const std::vector<float> s = Strengths(frag);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_FLOAT_EQ(s[0], 500.f);
    // About 50158, some hundred times the 500 between two fragments: the root of 0.1 adds only
    // 0.316 to the 100.
    EXPECT_FLOAT_EQ(s[1], 500.f * (std::sqrt(0.1f) + 100.f));
}

TEST_F(ConnectorTest, FragmentSearchRadiusShrinksWithTheResolution) {
    Manager()->destructionResolution = 4;
    GameObject* frag = Neighbor(Vector3(0, 5, 0), "fragment");
    Connector* c = frag->GetComponent<Connector>();
    c->ConnectToNeighbors(true, 1.f);
    // Resolution 4 gives a factor of 1/4, and 0.25 to the power 0.2 is about 0.758, so the radius
    // drops from 0.8 to about 0.606. The joint multiplier takes the full 0.25.
    EXPECT_FLOAT_EQ(c->physRadius, 0.8f * std::pow(0.25f, 0.2f));
    EXPECT_FLOAT_EQ(c->connectMult, 0.25f);
}

TEST_F(ConnectorTest, FirstBlastWeakensJointsToAFifthOnce) {
    Manager();
    GameObject* a = Neighbor(Vector3(0, 5, 0), "a");
    Neighbor(Vector3(1, 5, 0), "b");
    a->GetComponent<Rigidbody>()->set_isKinematic(false);
    a->AddComponent<ExplosionRigid>();
    auto* j = a->AddComponent<ConfigurableJoint>();
    j->set_connectedBody(GameObject::Find("b")->GetComponent<Rigidbody>());
    j->set_breakForce(2000.f);
    j->set_breakTorque(2000.f);
    Frames(1);
    auto* er = a->GetComponent<ExplosionRigid>();
    er->Proceed();
    EXPECT_FLOAT_EQ(j->breakForce(), 400.f);
    // A second blast must leave the limit at 400, a fifth of 2000; weakening it again would give
    // 80.
    er->Proceed();
    EXPECT_FLOAT_EQ(j->breakForce(), 400.f);
    EXPECT_FLOAT_EQ(j->breakTorque(), 400.f);
}

TEST_F(ConnectorTest, MissingNeighboursAreReported) {
    Manager();
    GameObject* a = Neighbor(Vector3(0, 5, 0), "a");
    GameObject* bodiless = GameObject::Create("bodiless");
    // Has a connector but no Rigidbody, so it gets past the null case and fails at the body
    // instead, with a different message. Neither call may leave a joint or a list entry behind.
    bodiless->AddComponent<Connector>();
    LogCapture log;
    Connector* c = a->GetComponent<Connector>();
    c->ConnectWithObj(nullptr);
    c->ConnectWithObj(bodiless);
    EXPECT_TRUE(log.Contains("Try to connect to nothing"));
    EXPECT_TRUE(log.Contains("Connected to nothing"));
    EXPECT_TRUE(a->GetComponents<Joint>().empty());
    EXPECT_TRUE(c->connectedWith.empty());
}

}  // namespace
}  // namespace demolab::test
