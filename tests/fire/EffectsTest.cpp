// Flames, sounds, lights and wind of a burning object.
#include <glm/geometric.hpp>

#include "FireTestSupport.h"
#include "fire/DebugFlammableVFXBox.h"
#include "fire/FlameLightFlicker.h"
#include "fire/WindRetrieve.h"
#include "platform/audio/AudioSource.h"
#include "platform/vfx/ParticleSystem.h"
#include "platform/vfx/WindZone.h"

namespace demolab::test {
namespace {

// A plank is lit and left to burn for set times, and the tests compare its sound, flames and
// lights with how far the fire has spread. The constructor starts the fire engine, and each plank
// gets a frame before it is lit. Plank's last two numbers are the burning and fading times in
// seconds, so elapsed time tells which phase a check falls in. The wind and flicker tests use the
// same fixture but light nothing.
struct EffectsTest : FireFixture {
    EffectsTest() { Engine(); }
};

TEST_F(EffectsTest, TheSoundRisesOnceTheFrontPassesTheBoxAndFadesWithTheBurnOut) {
    FlammableObject* f = Plank({0, 1, 0}, 4.f, 2.f);
    // At one unit a second, the spread in units equals the seconds since ignition.
    f->fireCrawlSpeed = 1.f;
    Frames(1);
    f->TryToSetOnFireIgniteProgressIncrease({-2.f, 1.f, 0.f}, 1.f);  // 2 units from the box centre
    ASSERT_EQ(f->fireSFX.size(), 1u);
    AudioSource* a = f->fireSFX[0].get();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->volume, 0.f);
    Seconds(1.5f);
    EXPECT_EQ(a->volume, 0.f) << "silent until the front passes the box centre";
    Seconds(1.1f);  // spread about 2.6: over half a unit past the centre
    // The expected volume is taken from the actual spread and not from the clock, so frame
    // rounding does not matter. At a spread of 2.6 it is 0.6.
    const float rise = std::min(1.f, f->fireSpread - 2.f);
    EXPECT_GT(rise, 0.4f);
    EXPECT_GE(a->volume, rise - 0.1f - 1e-3f) << "a noise dip of at most 0.1";
    EXPECT_LE(a->volume, rise + 1e-3f);
    // The spread is now about 3.2, more than one unit past the centre, so only the noise dip can
    // hold the volume below 1.
    Seconds(0.6f);
    EXPECT_GE(a->volume, 0.9f - 1e-3f) << "full a unit past the centre";
    VisualEffect* fx = f->fires[0].get();
    // This is 4.5 s after ignition, half a second into a fade of 2 s, so the multiplier should
    // lose 0.5 over the next second.
    Seconds(1.3f);  // fading has begun at t = 4
    const float m1 = fx->GetFloat("BurnOutMultiplier");
    Seconds(1.f);
    const float m2 = fx->GetFloat("BurnOutMultiplier");
    EXPECT_NEAR(m1 - m2, 0.5f, 0.05f) << "falls linearly over the fading length";
    // The fade caps the sound as well as the flames.
    EXPECT_LE(a->volume, m2 + 1e-4f);
}

TEST_F(EffectsTest, DeleteAfterBurnoutRemovesEverythingWhenFadingBegins) {
    FlammableObject* f = Plank({0, 1, 0}, 1.f, 5.f);
    f->deleteAfterBurnout = true;
    Ref<GameObject> go(f->gameObject());
    Frames(1);
    f->SetOnFireFromCenter();
    // Flames and triggers are objects of their own, so each needs its own Ref to show that it went
    // with the plank.
    Ref<GameObject> fx(f->fires.at(0)->gameObject());
    Ref<GameObject> trig(f->fireTriggers.at(0)->gameObject());
    Seconds(0.9f);
    EXPECT_TRUE(go);
    // At 1.2 s the fade of 5 s has barely begun, so removal must come at its start and not at its
    // end.
    Seconds(0.3f);
    EXPECT_FALSE(go);
    EXPECT_FALSE(fx);
    EXPECT_FALSE(trig);
}

TEST_F(EffectsTest, ALightInsideThePutOutAreaGoesDarkAndRelightsWhenTheAreaShrinksPastIt) {
    FlammableObject* f = Plank({0, 1, 0});
    GameObject* lgo = GameObject::Create("Light", f->transform());
    lgo->transform()->SetLocalPosition({0.4f, 0.f, 0.f});
    lgo->AddComponent<Light>()->intensity = 2.f;
    // The light is registered before the first frame, since the plank switches its lights off when
    // it starts.
    f->flameLights.emplace_back(lgo->GetComponent<Light>());
    // A large size keeps the small put-out area below from extinguishing the whole plank.
    f->approxSize = 100.f;
    Frames(1);
    EXPECT_FALSE(lgo->activeSelf()) << "lights start switched off";
    f->TryToSetOnFireIgniteProgressIncrease({-0.5f, 1.f, 0.f}, 1.f);
    Seconds(1.2f);
    EXPECT_TRUE(lgo->activeSelf()) << "lit once the front reached it";
    // The area is centred on the light's own world position, so it must shrink to nothing before
    // the light can return.
    f->IncrementalExtinguish({0.4f, 1.f, 0.f}, 0.3f, 0.f);
    Steps(1);
    EXPECT_FALSE(lgo->activeSelf());
    f->fireSpread = 20.f;  // back-spread of 0.2 a second once the cool-down is over
    // The cool-down takes about 5 s, and the remaining 1.7 s at 0.2 a second removes 0.34, more
    // than the radius of 0.3.
    Seconds(6.7f);
    EXPECT_TRUE(lgo->activeSelf());
}

TEST_F(EffectsTest, AFadedLightFadesInAgainFromZero) {
    GameObject* lgo = GameObject::Create("Light");
    auto* light = lgo->AddComponent<Light>();
    light->intensity = 3.f;
    auto* flicker = lgo->AddComponent<FlameLightFlicker>();
    // The light goes dark, yet its original 3 remains the level it climbs back to, at 1.5 a
    // second.
    flicker->flickerMultiplier = 0.f;
    EXPECT_EQ(light->intensity, 0.f);
    Seconds(1.f);
    EXPECT_NEAR(light->intensity, 1.5f, 0.1f);
    Seconds(1.5f);
    EXPECT_NEAR(light->intensity, 3.f, 1e-4f);
    flicker->SlowDisable();
    Seconds(12.f);
    EXPECT_FALSE(lgo->activeSelf());
    // Switching the object on again must restart the climb from zero, not from the level before
    // the fade.
    lgo->SetActive(true);
    EXPECT_EQ(light->intensity, 0.f);
    Seconds(1.f);
    EXPECT_NEAR(light->intensity, 1.5f, 0.1f);
}

TEST_F(EffectsTest, TheWindSamplerReadsTheZoneOrFallsBackToTheVegetationGlobals) {
    WindRetrieve* w = engine->flameWindRetriever.get();
    ASSERT_NE(w, nullptr);
    Frames(2);
    EXPECT_TRUE(w->useXQJWind) << "no wind zone in this scene";
    EXPECT_EQ(w->GetComponent<ParticleSystem>(), nullptr);
    Material::SetGlobalVector("XQJ_NoiseSpeed_Vegetation", {0.1f, 0.2f, 0.f, 0.f});
    Material::SetGlobalVector("XQJ_MotionParams", {0.f, 0.f, 2.f, 0.f});
    Frames(1);
    // The two speeds are multiplied by the motion value 2 and by 10, then negated: 0.1 gives −2
    // along x and 0.2 gives −4 along z.
    EXPECT_NEAR(w->GetCurrentWindVelocity().x, -2.f, 1e-4f);
    EXPECT_NEAR(w->GetCurrentWindVelocity().z, -4.f, 1e-4f);
    // Globals outlive this test, so the speed is set back to zero.
    Material::SetGlobalVector("XQJ_NoiseSpeed_Vegetation", {0.f, 0.f, 0.f, 0.f});

    GameObject* zoneGo = GameObject::Create("Wind");
    auto* zone = zoneGo->AddComponent<WindZone>();
    zone->windMain = 2.f;
    zone->windTurbulence = 0.f;
    zone->windPulseMagnitude = 0.f;
    // The engine's retriever had already settled on the globals, so a new one is needed to find
    // the zone.
    GameObject* sampler = GameObject::Create("Sampler");
    auto* ps = sampler->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    // Emission is off, so the particle system serves only to feel the wind.
    ps->rateOverTime = 0.f;
    ps->windMultiplier = 1.f;
    auto* live = sampler->AddComponent<WindRetrieve>();
    Frames(3);
    EXPECT_FALSE(live->useXQJWind);
    EXPECT_NEAR(glm::length(live->GetCurrentWindVelocity()), 2.f, 0.2f) << "the zone's push, per second";
}

}  // namespace
}  // namespace demolab::test

namespace demolab::test {
namespace {

TEST_F(EffectsTest, ThePreviewSwitchesItselfOffInTheGameAndShowsTheFlamesInPreviewMode) {
    FlammableObject* f = Plank({0, 1, 0});
    auto* inGame = f->gameObject()->AddComponent<DebugFlammableVFXBox>();
    Frames(1);
    EXPECT_FALSE(inGame->enabled());
    EXPECT_TRUE(inGame->fires.empty());

    DebugFlammableVFXBox::previewMode = true;
    FlammableObject* g = Plank({4, 1, 0});
    auto* preview = g->gameObject()->AddComponent<DebugFlammableVFXBox>();
    Frames(1);
    // The switch is static, so it goes back before the first assertion that could leave the test
    // early.
    DebugFlammableVFXBox::previewMode = false;
    ASSERT_EQ(preview->fires.size(), 1u);
    EXPECT_FALSE(g->onFire) << "a preview lights nothing";
    Ref<GameObject> fx(preview->fires[0]->gameObject());
    preview->set_enabled(false);
    // Disabling asks for the flames' removal, which takes a frame to happen.
    Frames(1);
    EXPECT_FALSE(fx);
}

}  // namespace
}  // namespace demolab::test
