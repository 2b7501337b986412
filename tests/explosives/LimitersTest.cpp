// The sound and explosion-effect limiters: merging, damping, refusal by camera distance and by
// what is already shown, and the volume controller that every effect sound carries.
#include <cmath>

#include "ExplosivesTestSupport.h"
#include "explosives/ExplosionVisualization.h"
#include "explosives/VolumeController.h"
#include "platform/audio/AudioLibrary.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Graphics.h"

namespace demolab::test {
namespace {

// Each new sound or effect is weighed against those its limiter already lists, so the order in
// which a test creates them decides the outcome. Sound and Effect return objects that have already
// been judged: a merged or refused one is marked for destruction but can still be read until the
// next frame. The limiters must exist first, which the constructor ensures. Tests then check the
// limiters' lists and counters along with the object's own volume or weight.
struct LimitersTest : BlastFixture {
    LimitersTest() { Limiters(); }

    VolumeController* Sound(const Vector3& at, uint8_t type = 1) {
        GameObject* go = GameObject::Create("Sound");
        // The controller is judged when the object becomes active, so position, clip and type must
        // all be set before then.
        go->SetActive(false);
        go->transform()->SetPosition(at);
        auto* src = go->AddComponent<AudioSource>();
        src->clip = AudioLibrary::Get("explosion");
        src->maxDistance = 100.f;
        auto* vc = go->AddComponent<VolumeController>();
        vc->type = type;
        go->SetActive(true);
        return vc;
    }

    // A camera at the origin looking along +z.
    void CameraAtOrigin() {
        GameObject* cam = GameObject::Create("Camera");
        cam->AddComponent<Camera>();
    }

    ExplosionVisualization* Effect(const Vector3& at, float radius, float authoredDuration = 1.f) {
        GameObject* go = GameObject::Create("Effect");
        go->transform()->SetPosition(at);
        auto* v = go->AddComponent<ExplosionVisualization>();
        v->duration = authoredDuration;
        // This call works out the weight, so the multiplier can be read without running a frame;
        // at zero or less the effect is already marked for destruction.
        v->SetExplosion(radius, 0.f);
        return v;
    }
};

TEST_F(LimitersTest, SoundsAtOneSpotMergeUpToFiveThenTheNextIsDamped) {
    VolumeController* first = Sound({0, 1, 0});
    ASSERT_FALSE(first->gameObject()->destroyPending());
    for (int i = 2; i <= 5; ++i) {
        VolumeController* again = Sound({0.2f, 1, 0});
        EXPECT_TRUE(again->gameObject()->destroyPending()) << "sound " << i << " is merged";
        // The count includes the first sound itself, so four merges bring it to 5.
        EXPECT_EQ(first->explosionsIncluded, i);
    }
    EXPECT_EQ(sounds->stats.merged, 4);
    VolumeController* sixth = Sound({0.2f, 1, 0});
    EXPECT_FALSE(sixth->gameObject()->destroyPending()) << "no sixth merge: damped and played";
    EXPECT_EQ(first->explosionsIncluded, 5);
    // The sixth sound has an entry of its own beside the first; merged ones leave none.
    EXPECT_EQ(sounds->fxSounds.size(), 2u);
}

TEST_F(LimitersTest, SoundsOfAnotherCategoryNeverInteract) {
    VolumeController* a = Sound({0, 1, 0}, 1);
    const float before = a->volume();
    // The same place and moment would merge two sounds of one type, so the differing type is all
    // that keeps them apart.
    VolumeController* b = Sound({0, 1, 0}, 2);
    EXPECT_FALSE(b->gameObject()->destroyPending());
    EXPECT_EQ(a->explosionsIncluded, 1);
    EXPECT_FLOAT_EQ(a->volume(), before);
    EXPECT_FLOAT_EQ(b->volume(), VolumeController::kDefaultEffectsVolume);
}

TEST_F(LimitersTest, ALateSoundNearAnotherIsDampedNotMerged) {
    VolumeController* a = Sound({0, 1, 0});
    Frames(12);  // 0.2 s: too late to merge
    VolumeController* b = Sound({10, 1, 0});
    EXPECT_FALSE(b->gameObject()->destroyPending());
    EXPECT_LT(b->volume(), VolumeController::kDefaultEffectsVolume);
    EXPECT_EQ(a->explosionsIncluded, 1);
}

TEST_F(LimitersTest, EffectsVolumeAtOrBelowTheMuteLevelPlaysNothing) {
    // The level has to be stored before the sound is made, since the decision falls during
    // activation.
    PreferenceStore::SetFloat("FXV", 0.03f);
    EXPECT_TRUE(Sound({0, 1, 0})->gameObject()->destroyPending());
    EXPECT_TRUE(sounds->fxSounds.empty());
}

TEST_F(LimitersTest, SoundPitchFollowsTheTimeScaleAndStaysNearAFreeze) {
    VolumeController* a = Sound({0, 1, 0});
    SetTimeScale(0.3f);
    Frames(1);
    EXPECT_FLOAT_EQ(a->AS->pitch, 0.3f);
    // At a full freeze the pitch keeps its last value of 0.3 instead of following the scale to
    // zero.
    SetTimeScale(0.f);
    Frames(1);
    EXPECT_FLOAT_EQ(a->AS->pitch, 0.3f);
}

TEST_F(LimitersTest, ASoundEndsWithItsClipAndLeavesTheList) {
    VolumeController* a = Sound({0, 1, 0});
    const float length = a->duration;
    EXPECT_GT(length, 1.f);
    // Casting drops a part of a frame, so the extra three cover that and the removal from the
    // list.
    Frames(static_cast<int>(length * 60.f) + 3);
    EXPECT_TRUE(sounds->fxSounds.empty());
}

// The weight is 1 − d^0.68 / 60, where d is the distance beyond twice the effect's radius. For d =
// 10 that is about 0.92, and for d = 100 about 0.62.
TEST_F(LimitersTest, EffectWeightFallsWithCameraDistance) {
    CameraAtOrigin();
    struct Case {
        float beyondTwiceRadius;
        float expected;
    } cases[] = {
        {0.f, 1.f}, {10.f, 1.f - std::pow(10.f, 0.68f) / 60.f}, {100.f, 1.f - std::pow(100.f, 0.68f) / 60.f}};
    for (const Case& c : cases) {
        // Adding twice the radius, 3 units, makes the distance that counts equal to the case's
        // value.
        ExplosionVisualization* v = Effect({0, 0, c.beyondTwiceRadius + 2.f * 1.5f}, 1.5f);
        EXPECT_NEAR(v->multiplier, c.expected, 1e-4f) << c.beyondTwiceRadius;
        effects->explosionVisualList.clear();  // alone on screen each time
    }
}

TEST_F(LimitersTest, EffectsBeyondAbout412UnitsAreRefusedAndNotListed) {
    CameraAtOrigin();
    // Solving d^0.68 / 60 = 1 gives the distance at which the weight reaches zero.
    const float limit = std::pow(60.f, 1.f / 0.68f);
    EXPECT_NEAR(limit, 412.f, 1.f);
    // The added 2 is twice the radius of 1, so the two effects lie 5 units inside and 5 units
    // outside the limit.
    ExplosionVisualization* near = Effect({0, 0, limit - 5.f + 2.f}, 1.f);
    EXPECT_GT(near->multiplier, 0.f);
    ExplosionVisualization* far = Effect({0, 0, limit + 5.f + 2.f}, 1.f);
    EXPECT_LE(far->multiplier, 0.f);
    EXPECT_TRUE(far->gameObject()->destroyPending());
    EXPECT_EQ(effects->explosionVisualList.size(), 1u);
    EXPECT_EQ(effects->stats.refused, 1);
}

TEST_F(LimitersTest, EveryEffectOnScreenCostsANewOneALittle) {
    CameraAtOrigin();
    // These must stay well within the cut-off, because only accepted effects are listed and
    // counted against the next one.
    for (int i = 0; i < 10; ++i) Effect({100.f + 5.f * static_cast<float>(i), 0, 2.f}, 1.f);
    ASSERT_EQ(effects->explosionVisualList.size(), 10u);
    ExplosionVisualization* v = Effect({-50.f, 0, 0.f}, 1.f);
    const float camera = 1.f - std::pow(50.f - 2.f, 0.68f) / 60.f;
    // Ten listed effects each take a 75th, leaving about 0.874; the camera part for 48 units is
    // about 0.768, so the result is near 0.67.
    EXPECT_NEAR(v->multiplier, std::pow(1.f - 1.f / 75.f, 10.f) * camera, 1e-4f);
}

TEST_F(LimitersTest, EffectsShowForTheirRescaledDuration) {
    struct Case {
        float authored, shown;
    } cases[] = {{1.f, (0.52f + 0.63f) * 2.f}, {0.2f, (0.2f * 0.6f * 0.8f + 0.63f) * 2.f}};
    for (const Case& c : cases) {
        ExplosionVisualization* v = Effect({0, 0, 0}, 1.f, c.authored);
        Ref<GameObject> go(v->gameObject());
        const int frames = static_cast<int>(c.shown * 60.f);
        // Checking two frames before and two after the expected end allows for rounding to whole
        // frames.
        Frames(frames - 2);
        EXPECT_TRUE(go) << c.authored;
        Frames(4);
        EXPECT_FALSE(go) << c.authored;
        EXPECT_TRUE(effects->explosionVisualList.empty());
    }
}

}  // namespace
}  // namespace demolab::test
