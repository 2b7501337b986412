// Ignition progress and its decay, the burning phase ignoring attempts, spread and burn-out
// timing, the burnable box, and separating flames.
#include <glm/geometric.hpp>

#include "FireTestSupport.h"
#include "fire/FlameEventInvoker.h"
#include "fire/FlameTriggerCallbacks.h"
#include "fire/FlameVFX.h"

namespace demolab::test {
namespace {

// Takes a single plank through its life: gaining and losing ignition progress, catching fire,
// spreading, fading and burning out. Attempts come in through the TryToSetOnFire calls, which
// build up progress, or through SetOnFireFromCenter, which skips it. Phases are reached by
// stepping frames or by writing onFireTimer directly. The expected values follow from a step of
// 0.045 s, and Seconds rounds to whole steps, so tolerances allow for a step or so.
struct IgnitionTest : FireFixture {
    IgnitionTest() { Engine(); }
};

TEST_F(IgnitionTest, WithNoIgnitionTimeOneAttemptOfAnySizeIgnitesAtItsPoint) {
    FlammableObject* f = Plank({0, 1, 0});
    Frames(1);
    f->TryToSetOnFireIgniteProgressIncrease({0.5f, 1.2f, 0.f}, 0.0001f);
    EXPECT_TRUE(f->onFire);
    // The fire starts at the point of the attempt, not at the centre of the plank.
    EXPECT_NEAR(glm::length(f->GetFireOrigin() - Vector3(0.5f, 1.2f, 0.f)), 0.f, 1e-5f);
    EXPECT_EQ(f->fires.size(), 1u);
    EXPECT_EQ(f->fireTriggers.size(), 1u);
    EXPECT_EQ(f->fireSFX.size(), 1u);
}

TEST_F(IgnitionTest, ContinuousContactIgnitesAfterIgnitionTimeOverPowerAndProgressHoldsThenDecays) {
    FlammableObject* f = Plank({0, 1, 0});
    f->ignitionTime = 2.f;
    Steps(1);  // attempts add the frame time of the frame before
    // Power 4 from a source calling every frame: ignition after 0.5 s.
    int frames = 0;
    while (!f->onFire && frames < 200) {
        // Adds power times frame time, here 4 * 0.045 = 0.18 a call, so the 2 needed are passed on
        // the 12th call, at 0.54 s.
        f->TryToSetOnFire({0, 1, 0}, 4.f);
        Steps(1);
        ++frames;
    }
    EXPECT_NEAR(static_cast<float>(frames) * kFireStep, 0.5f, kFireStep + 1e-4f);

    FlammableObject* g = Plank({4, 1, 0});
    // Far above the 1.8 that the 20 attempts below add up to, so the plank never lights.
    g->ignitionTime = 10.f;
    Steps(1);
    for (int i = 0; i < 20; ++i) {
        g->TryToSetOnFire({4, 1, 0}, 2.f);
        Steps(1);
    }
    const float peak = g->GetCurrentIgnitionProgress();
    EXPECT_NEAR(peak, 20 * kFireStep * 2.f, 1e-3f);
    // Exactly 20 steps, still inside the one-second hold.
    Seconds(0.9f);
    EXPECT_NEAR(g->GetCurrentIgnitionProgress(), peak, 1e-4f) << "held for a second after the contact";
    // Brings the time since the last contact to about 2 s: one held, one falling.
    Seconds(1.1f);
    EXPECT_NEAR(g->GetCurrentIgnitionProgress(), peak - 1.f, 2.f * kFireStep) << "then falls by 1 per second";
    Seconds(3.f);
    // Only about 0.8 was left to lose in 3 s, so this also shows that progress stops at zero.
    EXPECT_EQ(g->GetCurrentIgnitionProgress(), 0.f);
}

TEST_F(IgnitionTest, ABurningObjectIgnoresAttemptsAndItsOriginStays) {
    FlammableObject* f = Plank({0, 1, 0});
    Frames(1);
    f->TryToSetOnFireIgniteProgressIncrease({0.5f, 1.f, 0.f}, 1.f);
    const Vector3 origin = f->GetFireOrigin();
    Seconds(1.f);
    const size_t effects = f->fires.size();
    // A strong attempt on the opposite face; if it were accepted, the origin would move by 1.
    f->TryToSetOnFireIgniteProgressIncrease({-0.5f, 1.f, 0.f}, 100.f);
    f->SetOnFireFromCenter();
    EXPECT_NEAR(glm::length(f->GetFireOrigin() - origin), 0.f, 1e-5f);
    EXPECT_EQ(f->fires.size(), effects) << "no second set of effects";
}

TEST_F(IgnitionTest, FromCentreLightsAnUnlitObjectAtItsPositionButNotAFinishedOneThatMayNotRelight) {
    FlammableObject* f = Plank({2, 1, 3});
    // A single normal attempt would fall far short of this, so lighting at once shows that
    // progress is bypassed.
    f->ignitionTime = 50.f;
    Frames(1);
    f->SetOnFireFromCenter();
    EXPECT_TRUE(f->onFire);
    EXPECT_NEAR(glm::length(f->GetFireOrigin() - Vector3(2, 1, 3)), 0.f, 1e-5f);

    FlammableObject* done = Plank({6, 1, 0}, 0.5f, 0.5f);
    Frames(1);
    done->SetOnFireFromCenter();
    Seconds(1.5f);
    ASSERT_TRUE(done->burntOut);
    done->SetOnFireFromCenter();
    EXPECT_FALSE(done->onFire) << "isReignitable is No";
}

TEST_F(IgnitionTest, BurnPhasesFollowTheTimerAndTheEventsRun) {
    FlammableObject* f = Plank({0, 1, 0}, 2.f, 1.f);
    auto* inv = f->gameObject()->AddComponent<FlameEventInvoker>();
    int ignited = 0, burnt = 0;
    inv->Ignited.AddListener([&] { ++ignited; });
    inv->BurntOut.AddListener([&] { ++burnt; });
    auto* cb = f->gameObject()->AddComponent<FlameTriggerCallbacks>();
    cb->delaySeconds = 0.5f;
    int called = 0;
    cb->CallbackFunctions.AddListener([&] { ++called; });
    Frames(1);
    f->SetOnFireFromCenter();
    // The event runs inside SetOnFireFromCenter, with no frame in between.
    EXPECT_EQ(ignited, 1);
    EXPECT_EQ(called, 0);
    Seconds(0.6f);
    EXPECT_EQ(called, 1) << "the fire callbacks run after their delay";

    f->onFireTimer = 1.5f;  // the burn state is half way at (S + L) / 2
    EXPECT_FLOAT_EQ(f->GetBurnState(), 0.5f);
    // No frame runs while the timer stands here, so the plank is not finished off before the timer
    // is set back.
    f->onFireTimer = 3.f;
    EXPECT_FALSE(f->hasBurnedOut()) << "not yet at exactly S + L";
    // Between 2 and 3 the fire fades. The next 0.3 s lead to about 2.8, still burning, and the 0.5
    // s after that to about 3.3, past the end.
    f->onFireTimer = 2.5f;
    Seconds(0.3f);
    EXPECT_TRUE(f->onFire) << "fading";
    EXPECT_FALSE(f->IsBurningPhase());
    Seconds(0.5f);
    EXPECT_TRUE(f->burntOut);
    EXPECT_FALSE(f->onFire);
    EXPECT_EQ(burnt, 1);
}

TEST_F(IgnitionTest, WithoutCrawlTheFireNeverSpreadsNorBurnsOutAndPastMaxSpreadOnlyTheTimerRuns) {
    FlammableObject* still = Plank({0, 1, 0}, 1.f, 1.f);
    still->fireCrawlSpeed = 0.f;
    FlammableObject* capped = Plank({5, 1, 0}, 1.f, 1.f);
    // The front passes this limit at once, so the effects are left alone from the start.
    capped->maxSpread = 0.f;
    Frames(1);
    still->SetOnFireFromCenter();
    capped->SetOnFireFromCenter();
    ASSERT_EQ(capped->fires.size(), 1u);
    VisualEffect* fx = capped->fires[0].get();
    const float burnOutBefore = fx->GetFloat("BurnOutMultiplier");
    // The capped plank is now in its fade, between 1 and 2 s, where a driven effect would be
    // changing.
    Seconds(1.5f);
    EXPECT_EQ(still->fireSpread, 0.f);
    EXPECT_EQ(still->onFireTimer, 0.f);
    EXPECT_TRUE(still->onFire);
    EXPECT_EQ(fx->GetFloat("BurnOutMultiplier"), burnOutBefore) << "no effect updates past maxSpread";
    Seconds(1.f);
    EXPECT_TRUE(capped->burntOut) << "the timer still runs";
}

TEST_F(IgnitionTest, AVegetationBoxIsAThinPlateAtTheFootOfThePlant) {
    GameObject* plant = GameObject::Create("Bush");
    plant->transform()->SetPosition({0, 2, 0});
    plant->transform()->SetLocalScale({2.f, 4.f, 1.f});
    plant->AddComponent<MeshFilter>()->mesh = MakeCubeMesh();
    // The plant has no collider, so the burnable box has to be made at run time.
    plant->AddComponent<MeshRenderer>();
    auto* f = plant->AddComponent<FlammableObject>();
    f->calculateFlammationAreaFromMesh = CalculationArea::Vegetation;
    Frames(1);
    ASSERT_EQ(f->flammableColliders.size(), 1u);
    BoxCollider* box = f->flammableColliders[0].get();
    EXPECT_EQ(box->gameObject()->name(), "Runtime collider");
    EXPECT_TRUE(box->isTrigger());
    // Converts the box to world size. The footprint is 0.8 of the plant's 2 by 1, while the height
    // is 0.1 and not 0.8 of 4.
    const Vector3 size = box->size() * box->transform()->lossyScale();
    EXPECT_NEAR(size.x, 1.6f, 1e-4f);
    EXPECT_NEAR(size.y, 0.1f, 1e-4f);
    EXPECT_NEAR(size.z, 0.8f, 1e-4f);
    // The plant is centred at 2 and is 4 high, so its foot is at 0.
    EXPECT_NEAR(box->transform()->position().y, 0.f, 1e-4f) << "at the foot";
    EXPECT_NEAR(f->GetObjectApproxSize(), glm::length(Vector3(1.6f, 0.1f, 0.8f)), 1e-4f);
}

TEST_F(IgnitionTest, SeparatedFlamesFadeAndGoWhileTheTriggersStay) {
    FlammableObject* empty = Plank({5, 1, 0});
    Frames(1);
    // Separating an unlit plank must cope with having no effects.
    empty->SeparateVFX();
    EXPECT_TRUE(empty->fires.empty());

    FlammableObject* f = Plank({0, 1, 0});
    Frames(1);
    f->SetOnFireFromCenter();
    ASSERT_EQ(f->fires.size(), 1u);
    // A Ref turns false once its object is destroyed, which the last check relies on.
    Ref<GameObject> fx(f->fires[0]->gameObject());
    f->SeparateVFX();
    EXPECT_TRUE(f->fires.empty());
    EXPECT_EQ(f->fireTriggers.size(), 1u);
    ASSERT_TRUE(fx);
    EXPECT_NE(fx->GetComponent<FlameVFX>(), nullptr);
    // Removes the plank while its effect is still fading; the effect must no longer hang on it.
    Destroy(f->gameObject());
    Seconds(0.5f);
    EXPECT_TRUE(fx) << "a separated effect outlives its object";
    EXPECT_LT(fx->GetComponent<VisualEffect>()->GetFloat("BurnOutMultiplier"), 0.01f);
    Seconds(0.5f);
    EXPECT_FALSE(fx) << "gone 0.85 s after separation";
}

}  // namespace
}  // namespace demolab::test
