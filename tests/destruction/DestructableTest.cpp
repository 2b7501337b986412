/*
 * Follows a destructible block from impacts and health loss to breaking and the handover to its
 * prepared fragments. Most tests create the manager and ground, add blocks, then call
 * BuildTemplates; until that has run, a block ignores impacts and cannot break. They then drive
 * the block through TakeImpact, BreakApart or Proceed, or by stepping frames. Results are read
 * from the block, its debri_list and the lists of the shared manager.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>

#include "DestructionTestSupport.h"
#include "destruction/Debri.h"
#include "destruction/ExplosionRigid.h"
#include "game/GameManager.h"
#include "platform/core/Log.h"
#include "platform/ui/Widgets.h"

namespace demolab::test {
namespace {

using DestructableTest = DestructionFixture;

TEST_F(DestructableTest, SmallImpactsDoNoDamageAndLargeOnesTheirFullLength) {
    Manager();
    Ground();
    Destructable* d = Block(Vector3(0, 1, 0), Material(100.f))->GetComponent<Destructable>();
    BuildTemplates();
    ASSERT_TRUE(d->destroyable);
    // Weak hits are dropped, not saved up: 50 * 0.4 would come to 20, yet health stays at 100.
    for (int i = 0; i < 50; ++i) d->TakeImpact(0.4f);
    EXPECT_FLOAT_EQ(d->health, 100.f);
    // The cutoff lies above 0.4 and no higher than 0.5, and a hit that passes it counts in full:
    // 100 - 0.5 = 99.5.
    d->TakeImpact(0.5f);
    EXPECT_FLOAT_EQ(d->health, 99.5f);
    d->TakeImpact(30.f);
    EXPECT_FLOAT_EQ(d->health, 69.5f);
}

TEST_F(DestructableTest, AFallIsAHitAndRestingContactIsNot) {
    struct Case {
        const char* name;
        float drop;  // m of free fall onto the ground
        bool hit;
    };
    const Case cases[] = {{"dropped from 2 m", 2.f, true},
                          {"set down from 2 cm", 0.02f, false},
                          {"already resting", 0.f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Manager();
        // Not the ground layer: no ground joint holds the block where it starts.
        GameObject* ground = Ground(3);
        const float mass = 10.f;
        Destructable* d =
            Block(Vector3(0, 1.f + c.drop, 0), Material(100.f), mass)->GetComponent<Destructable>();
        BuildTemplates();
        ASSERT_TRUE(d->anchored());
        // An armed block is anchored, so it would not fall until released.
        d->Release();
        // 150 frames are 2.5 s; the 2 m fall takes about 0.64 s and the rest is for settling.
        Frames(150);
        // For 2 m, v is 6.26 m/s and the momentum 62.6, so the loss must lie between 50.1 and
        // 81.4. That is under the 100 health, so the block survives to be measured. For 2 cm the
        // momentum is still 6.3, far above what TakeImpact lets pass, yet it must cost nothing.
        const float v = std::sqrt(2.f * 9.81f * c.drop);
        if (c.hit) {
            // Part of the fall's momentum is taken in the step before the block arrives.
            EXPECT_GT(100.f - d->health, 0.8f * mass * v);
            EXPECT_LT(100.f - d->health, 1.3f * mass * v);
        } else {
            EXPECT_FLOAT_EQ(d->health, 100.f);
        }
        // Ground top 0.5 plus half a block gives a resting centre at y = 1.
        EXPECT_NEAR(d->transform()->position().y, 1.f, 0.05f);
        // The cases share one scene and one manager, so block and ground are removed and a frame
        // run before the next pair is made.
        Destroy(d->gameObject());
        Destroy(ground);
        Frames(1);
    }
}

TEST_F(DestructableTest, HealthIsTheMaterialsTimesTheLevelMultiplier) {
    GameObject* gmObj = GameObject::Create("GameManager");
    gmObj->AddComponent<GameManager>()->objectHealth = 2.f;
    Manager();
    Ground();
    Destructable* d = Block(Vector3(0, 1, 0), Material(100.f))->GetComponent<Destructable>();
    BuildTemplates();
    EXPECT_FLOAT_EQ(d->health, 200.f);
    // 399 * 0.5 = 199.5 leaves 0.5 of the 200, so the 400th hit lands exactly on zero. Halves are
    // exact in binary, so no rounding blurs the last step.
    for (int i = 0; i < 399; ++i) d->TakeImpact(0.5f);
    EXPECT_TRUE(d->destroyable);
    d->TakeImpact(0.5f);
    EXPECT_FALSE(d->destroyable);
}

TEST_F(DestructableTest, ImpactsBeforeArmingDoNothing) {
    Manager();
    Ground();
    Destructable* d = Block(Vector3(0, 1, 0))->GetComponent<Destructable>();
    // A frame passes but no resolution has been set, so health is already 100 while impacts are
    // still ignored.
    Frames(1);
    d->TakeImpact(1000.f);
    EXPECT_FLOAT_EQ(d->health, 100.f);
    d->BreakApart();  // no demolished model yet
    EXPECT_FALSE(d->gameObject()->destroyPending());
}

TEST_F(DestructableTest, BreakingHandsTheBlocksMotionToEveryFragment) {
    Manager();
    Ground();
    GameObject* b = Block(Vector3(0, 3, 0));
    BuildTemplates();
    Destructable* d = b->GetComponent<Destructable>();
    ASSERT_EQ(d->debri_list.size(), 4u);
    auto* rb = b->GetComponent<Rigidbody>();
    rb->set_velocity(Vector3(3.f, 0.f, 0.f));
    rb->set_angularVelocity(Vector3(0.f, 1.5f, 0.f));
    // Read before the break, because the block is pending destruction afterwards.
    const Vector3 v = rb->velocity(), w = rb->angularVelocity();
    std::vector<Ref<GameObject>> frags = d->debri_list;
    Transform* parentBefore = b->transform()->parent();
    d->BreakApart();
    for (auto& f : frags) {
        auto* frb = f->GetComponent<Rigidbody>();
        EXPECT_NEAR(glm::length(frb->velocity() - v), 0.f, 1e-4f);
        EXPECT_NEAR(glm::length(frb->angularVelocity() - w), 0.f, 1e-4f);
        EXPECT_TRUE(f->activeInHierarchy());
        EXPECT_NE(f->GetComponent<Debri>()->listID, -1);
    }
    // The fragments' holder now hangs where the block hung, beside it and no longer beneath it.
    EXPECT_EQ(frags[0]->transform()->parent()->parent(), parentBefore);
    EXPECT_TRUE(b->destroyPending());
    EXPECT_TRUE(manager->destructableList.empty());
    // The second call must add nothing: the list stays at 4 instead of growing to 8.
    d->BreakApart();  // a block breaks once
    EXPECT_EQ(manager->debrisList.size(), 4u);
}

TEST_F(DestructableTest, FragmentsOfAHeavierMaterialWeighMore) {
    Manager();
    Ground();
    Destructable* d = Block(Vector3(0, 1, 0), Material(100.f, 1.f, 2.f))->GetComponent<Destructable>();
    BuildTemplates(4);
    // Each fragment weighs 2 * 9.5 / 4 = 4.75.
    for (auto& f : d->debri_list) EXPECT_FLOAT_EQ(f->GetComponent<Rigidbody>()->mass(), 2.f * 9.5f / 4.f);
    EXPECT_FLOAT_EQ(d->GetComponent<Rigidbody>()->mass(), 20.f);
    // The shared templates stay at 9.5 / 4 = 2.375. The multiplier belongs on each block's copy,
    // or one material would change the fragments of others.
    for (const auto& t : manager->demolishedTemplatesList)
        for (Transform* f : t->transform()->children())
            EXPECT_FLOAT_EQ(f->gameObject()->GetComponent<Rigidbody>()->mass(), 9.5f / 4.f);
}

TEST_F(DestructableTest, CopiesGetTheBlocksSurfaceAndTheCutFaceMaterial) {
    Manager();
    Ground();
    // With single set to false a fragment has two slots: the block's surface first, the manager's
    // innerMat second.
    MaterialTypePtr two = Material(100.f, 1.f, 1.f, false);
    Destructable* a = Block(Vector3(0, 1, 0), two)->GetComponent<Destructable>();
    Destructable* s = Block(Vector3(3, 1, 0))->GetComponent<Destructable>();
    BuildTemplates();
    for (auto& f : a->debri_list) {
        auto& mats = f->GetComponent<MeshRenderer>()->sharedMaterials;
        ASSERT_EQ(mats.size(), 2u);
        EXPECT_EQ(mats[0], two->mainMaterial);
        EXPECT_EQ(mats[1], manager->innerMat);
    }
    for (auto& f : s->debri_list) EXPECT_EQ(f->GetComponent<MeshRenderer>()->sharedMaterials.size(), 1u);
    EXPECT_FALSE(a->demolishedModel->activeSelf());
}

TEST_F(DestructableTest, ReassignmentReplacesTheHiddenCopy) {
    Manager();
    Ground();
    Destructable* d = Block(Vector3(0, 1, 0))->GetComponent<Destructable>();
    BuildTemplates(4);
    Ref<GameObject> first = d->demolishedModel;
    manager->SetNewDestructionResolution(6);
    Frames(12);
    EXPECT_FALSE(first);
    EXPECT_EQ(d->debri_list.size(), 6u);
    // One child means the old copy is gone, not merely hidden beside the new one.
    EXPECT_EQ(d->transform()->childCount(), 1);
}

TEST_F(DestructableTest, ProgressCountsBrokenBlocksOfTheAssignment) {
    Manager();
    Ground();
    std::vector<Destructable*> blocks;
    for (int i = 0; i < 4; ++i) blocks.push_back(Block(Vector3(i * 3.f, 1, 0))->GetComponent<Destructable>());
    BuildTemplates();
    EXPECT_EQ(manager->totalDestructables, 4);
    EXPECT_FLOAT_EQ(manager->mapProgress(), 0.f);
    blocks[0]->BreakApart();
    // One of four: the total stays as assigned and does not shrink as blocks break.
    EXPECT_FLOAT_EQ(manager->mapProgress(), 0.25f);
    GameObject* labels = GameObject::Create("Labels");
    auto* t = labels->AddComponent<Text>();
    // The label is attached after the first break, so its text has to count earlier breaks too: 2
    // / 4 gives 50.0%.
    manager->progressT = t;
    blocks[1]->BreakApart();
    Frames(1);
    EXPECT_EQ(t->text, "50.0%");
}

TEST_F(DestructableTest, BlastOnABlockBreaksItWithoutPushing) {
    Manager();
    Ground();
    GameObject* b = Block(Vector3(0, 1, 0));
    BuildTemplates();
    auto* er = b->GetComponent<ExplosionRigid>();
    ASSERT_NE(er, nullptr);
    // False tells the caller not to push; the block has broken within this same call.
    EXPECT_FALSE(er->Proceed());
    EXPECT_TRUE(b->destroyPending());
}

}  // namespace
}  // namespace demolab::test
