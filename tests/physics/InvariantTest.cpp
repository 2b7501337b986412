// The world's tables are checked after every step in debug and sanitizer builds. These replay the
// kind of fault that hid the freezer crash (a record its component no longer knows) and expect the
// check to stop the program at the next step instead of running on with a dangling pointer.
#include "PhysicsFixture.h"
#include "platform/core/Assert.h"

namespace demolab::test {

#if DEMOLAB_ASSERTS
using PhysicsInvariantDeathTest = PhysicsFixture;

TEST_F(PhysicsInvariantDeathTest, ABodyRecordItsBodyNoLongerKnowsIsCaught) {
    Ground();
    auto* rb = Box("Crate", Vector3(0, 2, 0), Vector3(1.f), 1.f)->GetComponent<Rigidbody>();
    Step();
    EXPECT_DEATH(
        {
            rb->SetActorInternal(nullptr);
            Step();
        },
        "a body record whose body does not know it");
}

TEST_F(PhysicsInvariantDeathTest, ASolidColliderThatLeftBehindTheBodysBackIsCaught) {
    Ground();
    GameObject* crate = Box("Crate", Vector3(0, 2, 0), Vector3(1.f), 1.f);
    GameObject* lid = GameObject::Create("Lid");
    lid->transform()->SetParent(crate->transform(), false);
    lid->transform()->SetLocalPosition(Vector3(0, 0.6f, 0));
    auto* lidBox = lid->AddComponent<BoxCollider>();
    Step();
    EXPECT_DEATH(
        {
            lidBox->SetActorInternal(nullptr);
            Step();
        },
        "a solid whose collider does not know it");
}

TEST_F(PhysicsInvariantDeathTest, AJointRecordItsJointNoLongerKnowsIsCaught) {
    auto* rb = Box("Hanging", Vector3(0, 5, 0), Vector3(1.f), 1.f)->GetComponent<Rigidbody>();
    auto* joint = rb->gameObject()->AddComponent<FixedJoint>();
    Step();
    EXPECT_DEATH(
        {
            joint->SetActorInternal(nullptr);
            Step();
        },
        "a joint record whose joint does not know it");
}
#endif

// The same scenes through the public API only: every check holds while bodies, colliders and joints
// come and go in every order a game can make.
TEST_F(PhysicsFixture, TablesStayConsistentWhileComponentsComeAndGo) {
    Ground();
    std::vector<GameObject*> crates;
    for (int i = 0; i < 6; ++i)
        crates.push_back(Box("Crate", Vector3(i * 1.2f, 1.f + i, 0), Vector3(1.f), 1.f));
    GameObject* lid = GameObject::Create("Lid");
    lid->transform()->SetParent(crates[0]->transform(), false);
    lid->transform()->SetLocalPosition(Vector3(0, 0.6f, 0));
    auto* lidBox = lid->AddComponent<BoxCollider>();
    auto* joint = crates[1]->AddComponent<FixedJoint>();
    joint->set_connectedBody(crates[2]->GetComponent<Rigidbody>());
    Step(3);
    lidBox->set_enabled(false);
    crates[2]->GetComponent<Rigidbody>()->set_isKinematic(true);
    Step();
    lidBox->set_enabled(true);
    crates[3]->GetComponent<Rigidbody>()->set_enabled(false);
    scene->Destroy(crates[2]);
    Step(2);
    crates[3]->GetComponent<Rigidbody>()->set_enabled(true);
    crates[4]->SetActive(false);
    Step(2);
    crates[4]->SetActive(true);
    scene->Destroy(lid);
    Step(5);
    EXPECT_EQ(Physics::stats().joints, 1);  // remade held by the world where it stands
    EXPECT_GT(crates[0]->transform()->position().y, 0.f);
}

}  // namespace demolab::test
