// A burning object's own look: selected material slots, the glow ramp and charring of the fire
// shader, easing after an extinguishing hit, and the wood materials when animation is off.
#include "FireTestSupport.h"

namespace demolab::test {
namespace {

// Engine() runs in the constructor, so the engine and its shared wood materials exist before a
// test body builds its first plank.
struct MaterialAnimationTest : FireFixture {
    MaterialAnimationTest() { Engine(); }
};

TEST_F(MaterialAnimationTest, OnlySelectedSlotsAreAnimatedButEverySlotIsSaved) {
    FlammableObject* f = Plank({0, 1, 0});
    auto litA = std::make_shared<demolab::Material>("InnerA", kLitShaderName);
    auto litB = std::make_shared<demolab::Material>("InnerB", kLitShaderName);
    MeshRenderer* r = f->GetComponent<MeshRenderer>();
    r->sharedMaterials = {litA, litB};
    // Slot 1 alone is chosen for animation. The original values are still saved for both slots, so
    // the saved list is indexed by slot and not by position in this selection.
    f->flammableMaterialIndexes = {1};
    f->achieveMaxBrightness_s = 1.f;
    // The object needs one frame before it is lit, because its burnable box is made in its first
    // frame.
    Frames(1);
    f->SetOnFireFromCenter();
    Seconds(1.f);
    EXPECT_EQ(f->originalMaterialValues.size(), 2u);
    EXPECT_FALSE(r->sharedMaterials[0]->HasProperty("_MainColor")) << "slot 0 is not animated";
    EXPECT_TRUE(r->sharedMaterials[1]->HasProperty("_MainColor"));
}

TEST_F(MaterialAnimationTest, TheFireShaderGlowsUpOverItsRampAndIsFullyCharredWhenFadingBegins) {
    FlammableObject* f = Plank({0, 1, 0}, 4.f, 2.f);
    f->achieveMaxBrightness_s = 2.f;
    f->shaderColorNoise = 0.f;
    Frames(1);
    f->SetOnFireFromCenter();
    MeshRenderer* r = f->GetComponent<MeshRenderer>();
    Seconds(1.f);
    MaterialPtr m = r->sharedMaterial();
    // One second into a two-second ramp gives 1 / 2 = 0.5. Charring runs over the longer time
    // before fading, 4 s here, so it stands at 1 / 4 = 0.25.
    EXPECT_NEAR(m->GetFloat("Fire_bright"), 0.5f, 0.05f);
    EXPECT_NEAR(m->GetFloat("Charred_wood_blend"), 0.25f, 0.03f);
    EXPECT_NEAR(m->GetFloat("Fire_spread"), f->fireSpread, 1e-5f);
    EXPECT_FLOAT_EQ(m->GetFloat("Fire_max_brightness"), f->shaderEmissionMultiplier);
    m.reset();  // not held: the renderer keeps its own instance
    Seconds(1.5f);
    EXPECT_NEAR(r->sharedMaterial()->GetFloat("Fire_bright"), 1.f, 1e-4f) << "full glow after the ramp";
    // The waits add up to 1 + 1.5 + 1.8 = 4.3 s, past the 4 s at which fading begins but before
    // the 2 s of fading are over.
    Seconds(1.8f);
    EXPECT_EQ(r->sharedMaterial(), engine->burntWoodMat) << "the fading phase shows burnt wood";
}

TEST_F(MaterialAnimationTest, AfterAnExtinguishingHitTheGlowEasesTowardATenthAndThenFollowsTheRampAgain) {
    FlammableObject* f = Plank({0, 1, 0});
    f->achieveMaxBrightness_s = 1.f;
    f->shaderColorNoise = 0.f;
    f->approxSize = 100.f;
    Frames(1);
    f->SetOnFireFromCenter();
    MeshRenderer* r = f->GetComponent<MeshRenderer>();
    Seconds(1.5f);
    // The easing figures below count down from a full glow of 1, so the test stops here if the
    // ramp has not finished.
    ASSERT_NEAR(r->sharedMaterial()->GetFloat("Fire_bright"), 1.f, 1e-4f);
    f->IncrementalExtinguish({0.5f, 1.f, 0.f}, 0.1f, 0.f);
    Seconds(1.f);
    EXPECT_NEAR(r->sharedMaterial()->GetFloat("Fire_bright"), 0.5f, 0.05f) << "0.5 a second toward 0.1";
    Seconds(1.f);
    // Going from 1 to 0.1 at 0.5 a second takes 1.8 s, so after two seconds the glow rests at its
    // target and does not fall past it.
    EXPECT_NEAR(r->sharedMaterial()->GetFloat("Fire_bright"), 0.1f, 0.01f);
    Seconds(3.5f);  // the cool-down ran out
    EXPECT_NEAR(r->sharedMaterial()->GetFloat("Fire_bright"), 1.f, 1e-4f);
}

TEST_F(MaterialAnimationTest, WithoutAnimationBurningWoodThenBurntWood) {
    FlammableObject* f = Plank({0, 1, 0}, 1.f, 1.f);
    f->enableMaterialAnimation = false;
    Frames(1);
    f->SetOnFireFromCenter();
    MeshRenderer* r = f->GetComponent<MeshRenderer>();
    // No frame runs between lighting and this check: setting the object on fire swaps the material
    // at once.
    EXPECT_EQ(r->sharedMaterial(), engine->burningWoodMat);
    // 1.2 s lies inside the fading phase, which runs from 1 s to 2 s for this plank.
    Seconds(1.2f);
    EXPECT_EQ(r->sharedMaterial(), engine->burntWoodMat);
}

TEST_F(MaterialAnimationTest, AReignitedObjectKeepsTheCharringItHad) {
    FlammableObject* f = Plank({0, 1, 0}, 4.f, 1.f);
    f->isReignitable = ReIgnitable::Always;
    Frames(1);
    f->SetOnFireFromCenter();
    MeshRenderer* r = f->GetComponent<MeshRenderer>();
    Seconds(2.f);
    const float charred = r->sharedMaterial()->GetFloat("Charred_wood_blend");
    ASSERT_GT(charred, 0.4f);
    // The timer is moved by hand into the fading phase, between 4 s and 5 s, and one step lets the
    // object act on it before it is lit again.
    f->onFireTimer = 4.5f;  // fading
    Steps(1);
    f->TryToSetOnFireIgniteProgressIncrease({0, 1, 0}, 1.f);  // re-lit: timer back to 0
    ASSERT_TRUE(f->reIgnited);
    Seconds(0.5f);
    // The burnt wood went on when fading began; a re-lit fire does not undo the charring.
    MaterialPtr m = r->sharedMaterial();
    EXPECT_EQ(m->texture, "BurntWood");
    // This passes when the material lacks the blend value or when the blend has not dropped.
    // HasProperty comes first so that an absent value is never read.
    EXPECT_FALSE(m->HasProperty("Charred_wood_blend") && m->GetFloat("Charred_wood_blend") < charred);
}

}  // namespace
}  // namespace demolab::test
