// Putting fire out: the put-out area's growth and re-centring, the full extinguish into the
// fading phase, back-spread, the re-ignition rule, the reset and the removal after burn-out.
#include <glm/geometric.hpp>

#include "FireTestSupport.h"
#include "fire/FlameEventInvoker.h"

namespace demolab::test {
namespace {

// Planks are lit, hit with put-out attempts and followed through burning, fading and burnt out.
// Burning gives each plank a frame before lighting it, with S as the burning time and L as the
// fading time in seconds. IncrementalExtinguish acts at once on the put-out area, while shrinking,
// fading and removal need time to pass. Times in the tests are chosen to fall on either side of a
// phase change, so a change to S, L or a wait must keep that margin.
struct ExtinguishTest : FireFixture {
    ExtinguishTest() { Engine(); }
    FlammableObject* Burning(const Vector3& at, float S = 30.f, float L = 10.f) {
        FlammableObject* f = Plank(at, S, L);
        Frames(1);
        f->SetOnFireFromCenter();
        return f;
    }
};

TEST_F(ExtinguishTest, HitsCreateGrowMoveAndPullThePutOutArea) {
    FlammableObject* f = Burning({0, 1, 0});
    f->approxSize = 100.f;  // keep it from going out while the area is shaped
    // The arguments are the hit point, the starting radius and the growth per hit. The first hit
    // only creates the area, so the growth is not added yet.
    f->IncrementalExtinguish({0.3f, 1.f, 0.f}, 0.1f, 0.05f);
    EXPECT_FLOAT_EQ(f->GetPutOutRadius(), 0.1f);
    EXPECT_NEAR(glm::length(f->GetPutOutCenter() - Vector3(0.3f, 1.f, 0.f)), 0.f, 1e-5f);
    f->IncrementalExtinguish({0.3f, 1.f, 0.f}, 0.1f, 0.05f);
    EXPECT_FLOAT_EQ(f->GetPutOutRadius(), 0.15f) << "a hit inside grows it by the increment";

    // A hit whose own circle reaches past the edge pulls the centre a fifth of the way.
    f->IncrementalExtinguish({0.5f, 1.f, 0.f}, 0.1f, 0.05f);
    const float m = 0.2f + 0.1f - 0.15f;  // |h - C| + start - R
    // Here m = 0.15, so the centre moves by 0.03 to 0.33 and the radius grows by 0.03 to 0.18.
    EXPECT_NEAR(f->GetPutOutCenter().x, 0.3f + 0.2f * m, 1e-5f);
    EXPECT_NEAR(f->GetPutOutRadius(), 0.15f + 0.2f * m, 1e-5f);

    // Far outside (more than 3 start radii past the edge): the area moves there, back to the start radius.
    f->IncrementalExtinguish({-0.5f, 1.f, 0.4f}, 0.1f, 0.05f);
    // This hit is about 0.92 from the centre and so 0.74 past the edge, well over the limit of
    // 0.3.
    EXPECT_FLOAT_EQ(f->GetPutOutRadius(), 0.1f);
    EXPECT_NEAR(glm::length(f->GetPutOutCenter() - Vector3(-0.5f, 1.f, 0.4f)), 0.f, 1e-5f);

    ASSERT_FALSE(f->fires.empty());
    VisualEffect* fx = f->fires[0].get();
    // No frame has run since the hit, so the area must be handed to the flames within the call
    // itself.
    EXPECT_FLOAT_EQ(fx->GetFloat("PutOutArea_radius"), 0.1f);
    EXPECT_NEAR(glm::length(fx->GetVector3("SteamPos") - Vector3(-0.5f, 1.f, 0.4f)), 0.f, 1e-5f);
}

TEST_F(ExtinguishTest, AnObjectThatIsNotBurningIgnoresHits) {
    FlammableObject* f = Plank({0, 1, 0});
    Frames(1);
    f->IncrementalExtinguish({0, 1, 0}, 0.5f, 0.1f);
    EXPECT_EQ(f->GetPutOutRadius(), 0.f);
}

TEST_F(ExtinguishTest, AFullExtinguishSkipsToFadingAndEndsBurntOutAndExtinguished) {
    FlammableObject* f = Burning({0, 1, 0}, 30.f, 2.f);
    auto* inv = f->gameObject()->AddComponent<FlameEventInvoker>();
    f->flameEventInvoker = inv;
    int hits = 0, out = 0;
    inv->BeingExtinguished.AddListener([&] { ++hits; });
    inv->Extinguished.AddListener([&] { ++out; });
    Seconds(1.f);
    f->approxSize = 2.f;  // put out once the radius passes 2 × 0.7 × 0.5 = 0.7
    // A radius of 0.69 stays just under the limit of 0.7; the next hit adds 0.02 and passes it.
    f->IncrementalExtinguish({0, 1, 0}, 0.69f, 0.f);
    EXPECT_FALSE(f->IsExtinguished());
    f->IncrementalExtinguish({0, 1, 0}, 0.69f, 0.02f);
    EXPECT_TRUE(f->IsExtinguished());
    // The hit that finishes the fire also counts as being extinguished, so the first event fires
    // twice and the second once.
    EXPECT_EQ(hits, 2);
    EXPECT_EQ(out, 1);
    // The timer jumps from about 1 s to just past the burning time of 30 s, which starts the fade
    // at once.
    EXPECT_NEAR(f->onFireTimer, 30.1f, 1e-4f);
    EXPECT_TRUE(f->onFire) << "fading";
    Seconds(1.8f);
    EXPECT_TRUE(f->onFire);
    // Fading ends at 32 on the timer; the earlier check falls at 31.9 and this one at 32.2.
    Seconds(0.3f);
    EXPECT_TRUE(f->burntOut);
    EXPECT_TRUE(f->IsExtinguished());
}

TEST_F(ExtinguishTest, TheAreaHoldsForItsCoolDownThenShrinksWithTheSpread) {
    FlammableObject* f = Burning({0, 1, 0});
    f->approxSize = 100.f;
    // The shrinking speed depends on the spread, so it is set by hand and the crawl made tiny to
    // hold it there.
    f->fireSpread = 10.f;
    f->fireCrawlSpeed = 0.00001f;  // spread stays at 10
    f->IncrementalExtinguish({0, 1, 0}, 2.f, 0.f);
    Seconds(4.9f);
    EXPECT_FLOAT_EQ(f->GetPutOutRadius(), 2.f);
    Seconds(0.2f);  // cool-down over
    // The starting radius is read only after the cool-down, so the two seconds measured are all
    // shrinking.
    const float r0 = f->GetPutOutRadius();
    Seconds(2.f);
    EXPECT_NEAR(r0 - f->GetPutOutRadius(), 0.2f, 0.01f) << "0.01 × spread 10 = 0.1 a second";
}

// One row of the rule table: extinguish picks whether the fire is put out or fades by itself, and
// the two flags say whether an attempt should relight it in each phase.
struct ReigniteCase {
    ReIgnitable rule;
    bool extinguish;
    bool relitWhileFading;
    bool relitWhenBurntOut;
};

struct ReigniteTest : ExtinguishTest, ::testing::WithParamInterface<ReigniteCase> {};

TEST_P(ReigniteTest, FollowsTheRuleWhileFadingAndWhenBurntOut) {
    const ReigniteCase c = GetParam();
    // Phase 0 tries to relight during fading and phase 1 after burning out. Each uses a new plank
    // 4 units from the other, so the first attempt cannot affect the second.
    for (int phase = 0; phase < 2; ++phase) {
        FlammableObject* f = Burning({phase * 4.f, 1, 0}, 1.f, 1.f);
        f->isReignitable = c.rule;
        Seconds(0.5f);
        if (c.extinguish) {
            // With this size the limit is 0.1 × 0.7 × 0.5 = 0.035, so a single hit of radius 1
            // puts the fire out.
            f->approxSize = 0.1f;
            f->IncrementalExtinguish(f->transform()->position(), 1.f, 0.f);
            ASSERT_TRUE(f->IsExtinguished());
        } else {
            Seconds(0.7f);  // fading by itself
        }
        if (phase == 1) {
            // Burning and fading take 2 s together. An extinguished plank jumped to 1.1 and
            // reaches 2.3, while the other goes from 1.2 to 2.4.
            Seconds(1.2f);
            ASSERT_TRUE(f->burntOut);
        }
        // The count is taken before the attempt, to show that relighting reuses the flames and
        // adds none.
        const size_t effects = f->fires.size();
        f->TryToSetOnFireIgniteProgressIncrease(f->transform()->position(), 1.f);
        const bool expected = phase == 0 ? c.relitWhileFading : c.relitWhenBurntOut;
        EXPECT_EQ(f->IsBurningPhase(), expected) << "phase " << phase;
        if (expected) {
            EXPECT_EQ(f->onFireTimer, 0.f);
            EXPECT_TRUE(f->reIgnited);
            EXPECT_FALSE(f->IsExtinguished());
            EXPECT_EQ(f->fires.size(), effects) << "re-lighting keeps the effects";
        }
    }
}

// For Only_After_Extinguish the answer depends on how the fire ended; the other two rules give the
// same answer either way.
INSTANTIATE_TEST_SUITE_P(Table, ReigniteTest,
                         ::testing::Values(ReigniteCase{ReIgnitable::No, false, false, false},
                                           ReigniteCase{ReIgnitable::No, true, false, false},
                                           ReigniteCase{ReIgnitable::Only_After_Extinguish, false, false,
                                                        false},
                                           ReigniteCase{ReIgnitable::Only_After_Extinguish, true, true, true},
                                           ReigniteCase{ReIgnitable::Always, false, true, true},
                                           ReigniteCase{ReIgnitable::Always, true, true, true}));

TEST_F(ExtinguishTest, SevenSecondsAfterBurnOutEffectsGoOrAReignitableObjectResets) {
    FlammableObject* gone = Burning({0, 1, 0}, 0.5f, 0.5f);
    FlammableObject* again = Burning({4, 1, 0}, 0.5f, 0.5f);
    again->isReignitable = ReIgnitable::Always;
    Ref<GameObject> fx(gone->fires.at(0)->gameObject());
    Ref<GameObject> trig(gone->fireTriggers.at(0)->gameObject());
    // Burn-out comes at 1 s, so the later checks fall about 6.2 s and 7.7 s after it, on either
    // side of the 7 s delay.
    Seconds(1.2f);
    ASSERT_TRUE(gone->burntOut);
    Seconds(6.f);
    EXPECT_TRUE(fx) << "not yet 7 s after burn-out";
    Seconds(1.5f);
    EXPECT_FALSE(fx);
    EXPECT_FALSE(trig);
    EXPECT_TRUE(gone->fires.empty());
    EXPECT_TRUE(gone->burntOut) << "removal leaves it burnt out";

    EXPECT_FALSE(again->onFire);
    EXPECT_FALSE(again->burntOut) << "reset to unlit";
    EXPECT_TRUE(again->reIgnited);
    EXPECT_TRUE(again->fires.empty());
    // A reset plank has no flames left, so this lighting must create one again.
    again->SetOnFireFromCenter();
    EXPECT_TRUE(again->onFire) << "lit again through ignition, with new effects";
    EXPECT_EQ(again->fires.size(), 1u);
}

TEST_F(ExtinguishTest, WithoutEffectsABurntOutObjectsTimerStopsAndNothingIsRemoved) {
    // The multiplier must be zero before the plank is lit, or flames would already have been made.
    Engine()->globalFireVFXMultiplier = 0.f;
    FlammableObject* f = Burning({0, 1, 0}, 0.5f, 0.5f);
    f->isReignitable = ReIgnitable::Always;
    Seconds(1.2f);
    ASSERT_TRUE(f->burntOut);
    const float t = f->onFireTimer;
    Seconds(9.f);
    // A stopped timer never reaches the 7 s mark, so neither removal nor reset comes, even after 9
    // s.
    EXPECT_EQ(f->onFireTimer, t);
    EXPECT_TRUE(f->burntOut) << "no reset";
    EXPECT_EQ(f->fireTriggers.size(), 1u);
    // A progress of zero is enough here, because a burnt-out plank that may reignite needs no
    // further heating.
    f->TryToSetOnFireIgniteProgressIncrease(f->transform()->position(), 0.f);
    EXPECT_TRUE(f->onFire) << "still re-lit by an attempt";
}

TEST_F(ExtinguishTest, ResetKeepsTheBurntWoodAndTheMaterialResetRestoresTheSavedLook) {
    FlammableObject* f = Burning({0, 1, 0}, 1.f, 1.f);
    MeshRenderer* r = f->GetComponent<MeshRenderer>();
    Seconds(1.3f);  // fading: the burnt wood is on
    EXPECT_EQ(r->sharedMaterial(), Engine()->burntWoodMat);
    f->ResetObj();
    EXPECT_FALSE(f->onFire);
    EXPECT_EQ(f->fireSpread, 0.f);
    EXPECT_TRUE(f->fires.empty());
    EXPECT_EQ(r->sharedMaterial(), Engine()->burntWoodMat) << "the reset does not take the burnt wood back";

    // A stone-like material of the standard shader: blended toward the fire, then restored.
    FlammableObject* g = Plank({4, 1, 0});
    auto stone = std::make_shared<demolab::Material>("Stone", kLitShaderName);
    stone->color = {0.5f, 0.5f, 0.5f, 1.f};
    // The material is swapped before the first frame, so the plank saves this look as the one to
    // restore.
    g->GetComponent<MeshRenderer>()->sharedMaterials = {stone};
    Frames(1);
    // Full glow is reached within one second, so the wait below is long enough to see the change.
    g->achieveMaxBrightness_s = 1.f;
    g->SetOnFireFromCenter();
    Seconds(1.f);
    // The renderer is asked again after lighting, so the checks look at the material that is
    // actually shown.
    MaterialPtr own = g->GetComponent<MeshRenderer>()->sharedMaterial();
    EXPECT_GT(own->GetColor("_MainColor").r, 0.7f) << "glowing toward the fire colour";
    EXPECT_GT(own->GetFloat("Charred_wood_blend"), 0.f);
    g->ResetMaterialFromFlame();
    EXPECT_FLOAT_EQ(own->GetColor("_MainColor").r, 0.5f);
    EXPECT_FLOAT_EQ(own->GetFloat("Charred_wood_blend"), 0.f);
    // The test never sets a shininess, so 16 is the material's own starting value coming back.
    EXPECT_FLOAT_EQ(own->GetFloat("Shininess"), 16.f);
}

}  // namespace
}  // namespace demolab::test
