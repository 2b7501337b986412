// A collider that leaves its body (disabled, destroyed, its object switched off) followed, before
// the next step, by anything game code may do to that body. The body is rebuilt at the next step;
// until then nothing may reach the collider that left.
#include <functional>

#include "PhysicsFixture.h"

namespace demolab::test {
namespace {

using ColliderRemovalTest = PhysicsFixture;

// A frame without a fixed step: deferred destroys happen, the world is not stepped.
void FrameWithoutStep(Scene& s) {
    s.Tick(0.f);
}

enum class Removal { Disable, Destroy, DeactivateObject };

void Remove(Scene& s, Collider* c, Removal how) {
    switch (how) {
        case Removal::Disable:
            c->set_enabled(false);
            break;
        case Removal::Destroy:
            s.Destroy(c);
            break;
        case Removal::DeactivateObject:
            c->gameObject()->SetActive(false);
            break;
    }
    FrameWithoutStep(s);
}

struct FollowUp {
    const char* name;
    std::function<void(Rigidbody*)> act;
    bool bodyRemains = true;
};

const std::vector<FollowUp>& FollowUps(Scene& s) {
    static std::vector<FollowUp> list;
    list = {
        {"made kinematic", [](Rigidbody* rb) { rb->set_isKinematic(true); }},
        {"kinematic and back",
         [](Rigidbody* rb) {
             rb->set_isKinematic(true);
             rb->set_isKinematic(false);
         }},
        {"new mass", [](Rigidbody* rb) { rb->set_mass(7.f); }},
        {"new drag", [](Rigidbody* rb) { rb->set_drag(2.f); }},
        {"put to sleep", [](Rigidbody* rb) { rb->Sleep(); }},
        {"moved", [](Rigidbody* rb) { rb->transform()->SetPosition(rb->position() + Vector3(0.3f, 0, 0)); }},
        {"teleported", [](Rigidbody* rb) { rb->set_position(rb->position() + Vector3(0, 0.2f, 0)); }},
        {"rescaled", [](Rigidbody* rb) { rb->transform()->SetLocalScale(Vector3(1.5f)); }},
        {"pushed",
         [](Rigidbody* rb) {
             rb->AddExplosionForce(2.f, rb->position() - Vector3(1, 0, 0), 3.f, 0.f,
                                   ForceMode::VelocityChange);
         }},
        {"bounds read", [](Rigidbody* rb) { (void)rb->bounds(); }},
        {"queried",
         [](Rigidbody* rb) {
             RaycastHit hit;
             (void)Physics::Raycast(rb->position() + Vector3(0, 5, 0), Vector3(0, -1, 0), hit);
         }},
        {"body disabled", [](Rigidbody* rb) { rb->set_enabled(false); }, false},
        {"body destroyed", [&s](Rigidbody* rb) { s.DestroyImmediate(rb->gameObject()); }, false},
    };
    return list;
}

const Removal kRemovals[] = {Removal::Disable, Removal::Destroy, Removal::DeactivateObject};

// One solid collider on a child: once it has gone, the body touches nothing and falls through.
TEST_F(ColliderRemovalTest, TheOnlyColliderLeavesThenAnythingBeforeTheNextStep) {
    Ground();
    for (Removal how : kRemovals)
        for (const FollowUp& f : FollowUps(*scene)) {
            SCOPED_TRACE(std::string(f.name) + " after removal " + std::to_string(static_cast<int>(how)));
            GameObject* body = GameObject::Create("Body");
            const Ref<GameObject> alive(body);
            body->transform()->SetPosition(Vector3(0, 0.5f, 0));
            auto* rb = body->AddComponent<Rigidbody>();
            GameObject* part = GameObject::Create("Part", body->transform());
            auto* col = part->AddComponent<BoxCollider>();
            Step(5);  // resting on the ground
            ASSERT_NEAR(body->transform()->position().y, 0.5f, 0.05f);

            Remove(*scene, col, how);
            f.act(rb);
            Step(20);
            if (f.bodyRemains) {
                RaycastHit hit;
                const bool hitIt = Physics::Raycast(Vector3(0.3f, 20, 0), Vector3(0, -1, 0), hit) &&
                                   hit.gameObject() != nullptr && hit.gameObject()->name() != "Ground";
                EXPECT_FALSE(hitIt);
                if (!rb->isKinematic() && rb->enabled() && !rb->IsSleeping()) {
                    EXPECT_LT(body->transform()->position().y, 0.f);  // nothing holds it up
                }
            }
            if (alive) scene->DestroyImmediate(body);
        }
}

// Two solid colliders: one leaves, the other still carries the body and names itself in contacts.
TEST_F(ColliderRemovalTest, OneOfTwoCollidersLeavesThenAnythingBeforeTheNextStep) {
    Ground();
    for (Removal how : kRemovals)
        for (const FollowUp& f : FollowUps(*scene)) {
            SCOPED_TRACE(std::string(f.name) + " after removal " + std::to_string(static_cast<int>(how)));
            GameObject* body = GameObject::Create("Body");
            const Ref<GameObject> alive(body);
            body->transform()->SetPosition(Vector3(0, 0.5f, 0));
            auto* rb = body->AddComponent<Rigidbody>();
            auto* log = body->AddComponent<ContactLog>();
            GameObject* left = GameObject::Create("Left", body->transform());
            left->transform()->SetLocalPosition(Vector3(-0.5f, 0, 0));
            auto* gone = left->AddComponent<BoxCollider>();
            GameObject* right = GameObject::Create("Right", body->transform());
            right->transform()->SetLocalPosition(Vector3(0.5f, 0, 0));
            auto* kept = right->AddComponent<BoxCollider>();
            Step(5);

            Remove(*scene, gone, how);
            f.act(rb);
            if (!f.bodyRemains) {
                Step(2);
                if (alive) scene->DestroyImmediate(body);
                continue;
            }
            // Lift it a little so that it lands again and reports the landing.
            log->collisions.clear();
            rb->set_position(rb->position() + Vector3(0, 0.5f, 0));
            rb->WakeUp();
            Step(30);
            if (rb->enabled() && !rb->isKinematic()) {
                EXPECT_GT(body->transform()->position().y, 0.f);  // still stands on its kept collider
                bool landed = false;
                for (const Collision& c : log->collisions) {
                    ASSERT_FALSE(c.contacts.empty());
                    EXPECT_EQ(c.contacts[0].thisCollider, kept);
                    landed = true;
                }
                EXPECT_TRUE(landed);
            }
            RaycastHit hit;
            ASSERT_TRUE(Physics::Raycast(kept->bounds().center + Vector3(0, 5, 0), Vector3(0, -1, 0), hit));
            EXPECT_EQ(hit.collider, kept);
            scene->DestroyImmediate(body);
        }
}

// The debris pattern: dissolving turns the collider off, the freezer then makes the body kinematic,
// all between two steps; a fresh collider later brings the body back.
TEST_F(ColliderRemovalTest, ColliderOffThenFrozenThenOnAgain) {
    Ground();
    GameObject* go = Box("Fragment", Vector3(0, 0.5f, 0), Vector3(1.f), 2.f);
    auto* rb = go->GetComponent<Rigidbody>();
    auto* col = go->GetComponent<BoxCollider>();
    Step(5);
    col->set_enabled(false);
    rb->set_isKinematic(true);
    rb->set_mass(3.f);
    Step(3);
    EXPECT_EQ(Physics::stats().kinematicBodies, 1);
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0), 4.4f));
    col->set_enabled(true);
    Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider, col);
}

}  // namespace
}  // namespace demolab::test
