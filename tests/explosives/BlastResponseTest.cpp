// How blocks and fragments take a blast: the breaker's first step breaks blocks before the
// explosion exists, the first contact never pushes, later contacts do, joints weaken once, the
// wake-up sphere only wakes, and wooden objects get their fire state.
#include <glm/geometric.hpp>

#include "ExplosivesTestSupport.h"
#include "destruction/Connector.h"
#include "destruction/Debri.h"
#include "destruction/ExplosionRigid.h"
#include "explosives/Breaker.h"
#include "explosives/Explosion.h"
#include "fire/FlammableObject.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Rigidbody.h"

namespace demolab::test {
namespace {

// Adds a breaker to set off and a lookup for the explosion that the breaker brings about some
// steps later.
struct BlastResponseTest : BlastFixture {
    Breaker* MakeBreaker(const Vector3& at, float radius) {
        GameObject* go = GameObject::Create("Breaker");
        go->transform()->SetPosition(at);
        auto* b = go->AddComponent<Breaker>();
        // Set before a step runs, so the breaker's first step already has its radius.
        b->SetStats(radius, 250.f, 0.25f, 2500.f);
        return b;
    }
    // Gives null while no explosion exists, which the first test uses to prove the order of
    // events.
    Explosion* FindExplosion() { return scene.FindObjectOfType<Explosion>(); }
};

TEST_F(BlastResponseTest, BreakerBreaksBlocksFirstAndItsFragmentsArePushedOnlyFromTheirSecondContact) {
    Manager();
    Ground();
    GameObject* block = Block(Vector3(0, 1, 0));
    BuildTemplates();
    Steps(2);
    Destructable* d = block->GetComponent<Destructable>();
    ASSERT_TRUE(d->destroyable);
    // Copied while the block exists, so the fragments can be followed after it is gone.
    std::vector<Ref<GameObject>> frags = d->debri_list;
    ASSERT_EQ(frags.size(), 4u);

    // The Ref turns false once the block is destroyed; the plain pointer could not be tested then.
    Ref<GameObject> blockRef(block);
    // 0.4 from the block's side face. The block's farthest corner is about 1.64 away, so a radius
    // of 3 covers all four fragments.
    MakeBreaker({0.9f, 0.8f, 0.f}, 3.f);
    Steps(1);  // the breaker's first physics step
    EXPECT_FALSE(blockRef);
    EXPECT_EQ(FindExplosion(), nullptr) << "the block broke before the explosion exists";

    Steps(1);  // second step: the fragments' first contact eases their joints and pushes nothing
    for (auto& f : frags) {
        ASSERT_TRUE(f);
        auto* er = f->GetComponent<ExplosionRigid>();
        // The first contact leaves only ProceedDebri in the chain, the handler that lets later
        // contacts push.
        ASSERT_EQ(er->explosionProceed.size(), 1u);
        EXPECT_EQ(er->explosionProceed[0], &ExplosionRigid::ProceedDebri);
    }
    Explosion* e = FindExplosion();
    ASSERT_NE(e, nullptr);
    // The explosion exists by now but has not gathered any fragment yet.
    EXPECT_TRUE(e->_objects.empty());

    Steps(2);  // the explosion's sphere: the second contact, which pushes
    // Four entries for four fragments, so none is missed or listed twice.
    EXPECT_EQ(e->_objects.size(), 4u);
    Steps(2);
    for (auto& f : frags) EXPECT_GT(glm::length(f->GetComponent<Rigidbody>()->velocity()), 1.f);
}

TEST_F(BlastResponseTest, JointsWeakenAtTheFirstBlastOnly) {
    GameObject* anchor = GameObject::Create("Anchor");
    anchor->AddComponent<Rigidbody>();
    GameObject* go = GameObject::Create("Piece");
    go->AddComponent<Rigidbody>();
    auto* joint = go->AddComponent<FixedJoint>();
    joint->set_connectedBody(anchor->GetComponent<Rigidbody>());
    joint->set_breakForce(1000.f);
    joint->set_breakTorque(500.f);
    go->AddComponent<Connector>();
    auto* er = go->AddComponent<ExplosionRigid>();
    // The frame lets the components start; the chain is checked only after it.
    Frames(1);
    ASSERT_EQ(er->explosionProceed.size(), 1u);
    EXPECT_FALSE(er->Proceed()) << "the first contact never pushes";
    // Both limits drop to a fifth: 1000 to 200 and 500 to 100. A repeated weakening would show as
    // 40 and 20.
    EXPECT_FLOAT_EQ(joint->breakForce(), 200.f);
    EXPECT_FLOAT_EQ(joint->breakTorque(), 100.f);
    EXPECT_FALSE(er->Proceed()) << "a second blast: no handler left that pushes a plain object";
    EXPECT_FLOAT_EQ(joint->breakForce(), 200.f) << "not weakened again";
}

TEST_F(BlastResponseTest, ASecondBlastOnTheSameFragmentsDoesNotWeakenTheirJointsAgain) {
    Manager();
    Ground();
    GameObject* block = Block(Vector3(0, 1, 0));
    BuildTemplates();
    Steps(2);
    std::vector<Ref<GameObject>> frags = block->GetComponent<Destructable>()->debri_list;
    // Broken directly, with no blast, so the fragments still have their first contact ahead of
    // them.
    block->GetComponent<Destructable>()->BreakApart();
    Frames(1);
    // A joint on each fragment, so the weakening shows.
    std::vector<Ref<Joint>> joints;
    for (auto& f : frags) {
        auto* j = f->AddComponent<FixedJoint>();
        j->set_breakForce(1e6f);
        joints.emplace_back(j);
    }
    // First contact, which takes each joint from 1e6 to 2e5; the return value is not needed here.
    for (auto& f : frags) f->GetComponent<ExplosionRigid>()->Proceed();
    for (auto& j : joints) EXPECT_FLOAT_EQ(j->breakForce(), 2e5f);
    // Second contact: it now asks for a push, and the joints must stay at 2e5 where another
    // weakening would give 4e4.
    for (auto& f : frags) EXPECT_TRUE(f->GetComponent<ExplosionRigid>()->Proceed()) << "pushed from now on";
    for (auto& j : joints) EXPECT_FLOAT_EQ(j->breakForce(), 2e5f);
}

TEST_F(BlastResponseTest, TheWakeUpSphereWakesAFrozenFragmentWithoutPushingIt) {
    Manager();
    Ground();
    GameObject* block = Block(Vector3(0, 1, 0));
    BuildTemplates();
    Steps(2);
    std::vector<Ref<GameObject>> frags = block->GetComponent<Destructable>()->debri_list;
    block->GetComponent<Destructable>()->BreakApart();
    Steps(40);
    GameObject* f = frags[0].get();
    Debri* debri = f->GetComponent<Debri>();
    // Frozen by hand, so the test does not depend on when a fragment would freeze by itself.
    debri->Freeze();
    auto* er = f->GetComponent<ExplosionRigid>();
    // This entry and the combinable mark set up the state that TryAwake has to undo; without them
    // the checks for an empty list and a cleared flag would prove nothing.
    manager->debrisCombinedList.emplace_back(f);
    er->SetCombinable(nullptr);
    // An unchanged chain means waking does not use up the first contact, so a later blast still
    // eases the joints before it pushes.
    const size_t chainBefore = er->explosionProceed.size();
    er->TryAwake();
    EXPECT_FALSE(debri->frozen);
    EXPECT_FALSE(f->GetComponent<Rigidbody>()->isKinematic());
    EXPECT_FALSE(er->combinable);
    EXPECT_TRUE(manager->debrisCombinedList.empty());
    EXPECT_EQ(er->explosionProceed.size(), chainBefore) << "no blast contact: joints untouched";

    // Blocks have no wake-up handler.
    GameObject* other = Block(Vector3(5, 1, 0));
    Steps(2);
    // On a block this must do nothing, whereas Proceed would break it.
    other->GetComponent<ExplosionRigid>()->TryAwake();
    EXPECT_FALSE(other->destroyPending());
}

TEST_F(BlastResponseTest, WoodenPiecesGetAFireStateWithTheirBurnTimes) {
    Manager();
    Ground();
    GameObject* block = Block(Vector3(0, 1, 0), Material(100.f, 1.f, 1.f, true, /*burnable=*/true));
    BuildTemplates();
    Steps(2);
    auto* blockFire = block->GetComponent<FlammableObject>();
    ASSERT_NE(blockFire, nullptr);
    // Resolution 4: b = 8 / 9 for a block, a quarter of that for a fragment.
    const float b = 8.f / 9.f;
    // The burn time varies between 0.8 and 1.1 times its base: 8 / 9 * 5 = 4.44 s gives 3.56 to
    // 4.89 s. The 1e-4 allows for rounding.
    EXPECT_GE(blockFire->burnOutStart_s, b * 5.f * 0.8f - 1e-4f);
    EXPECT_LE(blockFire->burnOutStart_s, b * 5.f * 1.1f + 1e-4f);
    EXPECT_FLOAT_EQ(blockFire->fireCrawlSpeed, 0.6f);
    EXPECT_FLOAT_EQ(blockFire->ignitionTime, 0.4f);
    EXPECT_FLOAT_EQ(blockFire->smokeAlpha, 0.27f);
    ASSERT_EQ(blockFire->flammableColliders.size(), 1u);
    // A block burns through the box collider it already has, unlike its fragments below.
    EXPECT_EQ(blockFire->flammableColliders[0].get(), block->GetComponent<BoxCollider>());

    std::vector<Ref<GameObject>> frags = block->GetComponent<Destructable>()->debri_list;
    block->GetComponent<Destructable>()->BreakApart();
    Frames(1);
    for (auto& f : frags) {
        auto* fire = f->GetComponent<FlammableObject>();
        ASSERT_NE(fire, nullptr);
        // A quarter of the block's base is 1.11 s, so the range is 0.89 to 1.22 s.
        EXPECT_GE(fire->burnOutStart_s, b / 4.f * 5.f * 0.8f - 1e-4f);
        EXPECT_LE(fire->burnOutStart_s, b / 4.f * 5.f * 1.1f + 1e-4f);
        ASSERT_EQ(fire->flammableColliders.size(), 1u);
        EXPECT_TRUE(fire->flammableColliders[0]->isTrigger()) << "a fire volume of its own";
    }
}

TEST_F(BlastResponseTest, ConcreteNeverGetsAFireState) {
    Manager();
    Ground();
    GameObject* block = Block(Vector3(0, 1, 0));
    BuildTemplates();
    Steps(2);
    std::vector<Ref<GameObject>> frags = block->GetComponent<Destructable>()->debri_list;
    ASSERT_EQ(frags.size(), 4u);
    Ref<GameObject> blockRef(block);
    MakeBreaker({0.5f, 1.f, 0.f}, 2.f);
    // Enough for the whole sequence of the first test: the break, the first contact and the
    // explosion's own contact.
    Steps(6);
    EXPECT_FALSE(blockRef) << "the blast broke the block";
    for (auto& f : frags) {
        // The fragments must be out and active first, or finding no fire state on them would prove
        // nothing about the blast.
        ASSERT_TRUE(f) << "its fragments are out and live";
        EXPECT_TRUE(f->activeInHierarchy());
        EXPECT_EQ(f->GetComponent<FlammableObject>(), nullptr);
    }
}

}  // namespace
}  // namespace demolab::test
