// Explosions: their initial values, the growing and re-armed sphere, the push per physics step at
// two time scales, the shared force stock, and who stays on the pushed list.
#include <cmath>

#include <glm/geometric.hpp>

#include "ExplosivesTestSupport.h"
#include "destruction/Connector.h"
#include "destruction/ExplosionRigid.h"
#include "explosives/Awaker.h"
#include "explosives/BlastStats.h"
#include "explosives/Explosion.h"
#include "platform/core/Layers.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace demolab::test {
namespace {

struct ExplosionTest : BlastFixture {
    // A loose body that every blast contact accepts (the chain of a fragment after its first blast).
    GameObject* Body(const Vector3& at, int layer = 0) {
        GameObject* go = GameObject::Create("Body");
        go->set_layer(layer);
        go->transform()->SetPosition(at);
        auto* rb = go->AddComponent<Rigidbody>();
        // With gravity off, any velocity the body gains comes from the blast.
        rb->set_useGravity(false);
        go->AddComponent<BoxCollider>()->set_size(Vector3(0.3f));
        go->AddComponent<ExplosionRigid>()->explosionProceed = {&ExplosionRigid::ProceedDebri};
        return go;
    }

    Explosion* Blast(const Vector3& at) {
        GameObject* go = GameObject::Create("Explosion");
        go->transform()->SetPosition(at);
        return go->AddComponent<Explosion>();
    }
};

TEST_F(ExplosionTest, InitialValuesByHowTheBlastIsMade) {
    Explosion* r = Blast({0, 1, 0});
    // Given only a radius, the blast uses a fixed force of 71 and a stock of fifteen times that,
    // 1065.
    r->InitializeExplosion(2.f);
    EXPECT_FLOAT_EQ(r->maxForce, 71.f);
    EXPECT_FLOAT_EQ(r->potentialForce, 1065.f);
    EXPECT_FLOAT_EQ(r->duration, 0.4f);
    EXPECT_FLOAT_EQ(r->maxRadTime, 0.14f);
    EXPECT_FLOAT_EQ(r->maxRadius, 2.f);
    ASSERT_TRUE(r->awaker);
    // The awaker sits a third of the radius plus 0.25 above the centre: 1 + 0.667 + 0.25 = 1.917.
    EXPECT_NEAR(r->awaker->transform()->position().y, 1.f + 2.f / 3.f + 0.25f, 1e-5f);

    Explosion* e = Blast({0, 1, 0});
    e->InitializeExplosion(3.f, 300.f, 1.f, 900.f);
    EXPECT_FLOAT_EQ(e->maxForce, 300.f);
    EXPECT_FLOAT_EQ(e->maxRadius, 3.f);
    // Growth time depends on duration: 0.4 s gives 0.14 and 1 s gives 0.26, which fits 0.06 + 0.2
    // × duration.
    EXPECT_FLOAT_EQ(e->maxRadTime, 0.26f);
    EXPECT_FLOAT_EQ(e->potentialForce, 900.f);

    Gun g;
    // Filling the whole array makes the result independent of which entry the explosion reads.
    g.stats[Gun::kRadius].value.fill(3.f);
    g.stats[Gun::kForce].value.fill(250.f);
    g.stats[Gun::kDuration].value.fill(1.f);
    Explosion* w = Blast({0, 1, 0});
    w->InitializeExplosion(g);
    // A weapon's blast reaches 0.1 further than its radius stat, and its stock is again fifteen
    // times the force, here 3750.
    EXPECT_FLOAT_EQ(w->maxRadius, 3.1f);
    EXPECT_FLOAT_EQ(w->maxRadTime, 0.26f);
    EXPECT_FLOAT_EQ(w->potentialForce, 250.f * 15.f);
}

TEST_F(ExplosionTest, AWeaponSphereGrowsToFullSizeInItsTimeAndIsReArmedThen) {
    Gun g;
    g.stats[Gun::kRadius].value.fill(3.f);
    g.stats[Gun::kForce].value.fill(250.f);
    g.stats[Gun::kDuration].value.fill(1.f);
    Explosion* e = Blast({0, 1, 0});
    e->InitializeExplosion(g);
    Steps(3);  // 0.135 s
    EXPECT_GT(e->radius, 0.1f);
    EXPECT_LT(e->radius, 3.1f);
    EXPECT_FALSE(e->reactivated);
    // Six steps make 0.27 s, just past the growth time of 0.26 s, so the sphere is at its limit
    // and has been re-armed.
    Steps(3);  // past 0.26 s
    EXPECT_FLOAT_EQ(e->radius, 3.1f);
    EXPECT_TRUE(e->reactivated);
}

TEST_F(ExplosionTest, PushPerScaledSecondIsTheSameAtEveryTimeScale) {
    for (float scale : {1.f, 0.3f}) {
        SetTimeScale(scale);
        Explosion* e = Blast({0, 1, 0});
        e->InitializeExplosion(2.f, 250.f, 0.25f, 2500.f);
        // Dividing by the scale gives a real frame of 0.045 s, which scales back to exactly one
        // physics step, so one push is measured.
        Frames(1, Time::fixedDeltaTime / scale);
        // At scale 1 this is 0.045 × 362.5 = 16.31, and at 0.3 it is 4.89; divided by the step
        // length both give 362.5.
        const float perStep = scale * kGameStep * 290.f * 1.25f;
        EXPECT_NEAR(e->force, perStep, 1e-4f) << scale;
        EXPECT_NEAR(e->force / Time::fixedDeltaTime, 290.f * 1.25f, 1e-3f) << scale;
        Destroy(e->gameObject());
        // A frame of zero length lets the destruction go through without another physics step.
        Frames(1, 0.f);
    }
}

TEST_F(ExplosionTest, TheStockIsSharedSoACrowdedBlastEndsEarly) {
    Ground();
    Explosion* open = Blast({0, 2, 0});
    open->InitializeExplosion(2.f, 250.f, 0.25f, 2500.f);
    Body({0.6f, 2, 0});
    Ref<GameObject> openRef(open->gameObject());
    Steps(8);
    EXPECT_FALSE(openRef);
    // The value is copied now because the second blast overwrites it when it ends.
    const float openLife = stats->Get<BlastStats>().lastLifetime_s;
    EXPECT_GE(openLife, 0.25f - 1e-4f) << "one body cannot spend the stock";

    Explosion* crowded = Blast({20, 2, 0});
    crowded->InitializeExplosion(2.f, 250.f, 0.25f, 2500.f);
    // Forty bodies fill a grid of four by four per layer, in layers of 16, 16 and 8. Spacings of
    // 0.5 and 0.4 keep the 0.3 boxes from touching, so only the blast moves them.
    for (int i = 0; i < 40; ++i)
        Body({20.f + 0.5f * static_cast<float>(i % 4) - 0.75f, 1.5f + 0.4f * static_cast<float>(i / 16),
              0.5f * static_cast<float>((i / 4) % 4) - 0.75f});
    Ref<GameObject> crowdedRef(crowded->gameObject());
    Steps(8);
    EXPECT_FALSE(crowdedRef);
    EXPECT_LT(stats->Get<BlastStats>().lastLifetime_s, openLife);
    // Almost nothing is left, which shows that the crowded blast ended by spending its stock and
    // not by running out of time.
    EXPECT_LE(stats->Get<BlastStats>().lastForceLeft, 1.f);
}

TEST_F(ExplosionTest, ANegativeForcePushesNothingAndSpendsNothing) {
    Explosion* e = Blast({0, 1, 0});
    e->InitializeExplosion(2.f, -50.f, 0.25f, 2500.f);
    GameObject* b = Body({0.5f, 1, 0});
    // Four steps make 0.18 s, less than the duration of 0.25 s, so the explosion still exists when
    // its stock is read.
    Steps(4);
    EXPECT_FLOAT_EQ(e->potentialForce, 2500.f);
    EXPECT_NEAR(glm::length(b->GetComponent<Rigidbody>()->velocity()), 0.f, 1e-5f);
}

TEST_F(ExplosionTest, NearBodiesFlyFasterThanFarOnesAndUpwardAsWellAsOutward) {
    Explosion* e = Blast({0, 1, 0});
    e->InitializeExplosion(3.f, 250.f, 0.25f, 2500.f);
    GameObject* nearBody = Body({0.6f, 1, 0});
    // At 2.2 units the far body is still inside the radius of 3, so it is pushed, only less.
    GameObject* farBody = Body({-2.2f, 1, 0});
    Steps(5);
    const Vector3 vn = nearBody->GetComponent<Rigidbody>()->velocity();
    const Vector3 vf = farBody->GetComponent<Rigidbody>()->velocity();
    EXPECT_GT(glm::length(vn), glm::length(vf));
    EXPECT_GT(vn.x, 0.f);
    EXPECT_LT(vf.x, 0.f);
    // Both bodies start level with the centre, so a purely outward push would give them no upward
    // speed.
    EXPECT_GT(vn.y, 0.f);
    EXPECT_GT(vf.y, 0.f);
}

TEST_F(ExplosionTest, ABodyThatLeavesStopsBeingPushedButGroundLayerBodiesStay) {
    Explosion* e = Blast({0, 1, 0});
    e->InitializeExplosion(2.f, -40.f, 2.f, 1e6f);  // holds its bodies without pushing them
    GameObject* leaver = Body({0.5f, 1, 0});
    GameObject* grounded = Body({-0.5f, 1, 0}, layers::kGround);
    Steps(8);
    ASSERT_EQ(e->_objects.size(), 2u);
    // Both bodies are moved 30 units out, far beyond the radius, so the layer is what separates
    // their fates.
    leaver->GetComponent<Rigidbody>()->set_position({30.f, 1.f, 0.f});
    grounded->GetComponent<Rigidbody>()->set_position({-30.f, 1.f, 0.f});
    Steps(2);
    ASSERT_EQ(e->_objects.size(), 1u);
    EXPECT_EQ(e->_objects[0].get(), grounded);
}

}  // namespace
}  // namespace demolab::test
