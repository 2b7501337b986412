/*
 * Steps particle systems and visual effects by hand and compares particle counts, motion, colours
 * and bound values with numbers worked out beforehand. The particle tests call Simulate directly
 * with fixed steps, so no frame loop or clock is involved. The effect tests set named properties
 * on a VisualEffect and follow them into its child systems and light, also after the effect has
 * been copied from a template. Each test creates its own Scene first, and the objects made
 * afterwards go into it. The collision query is the one piece of state shared between tests.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Scene.h"
#include "platform/vfx/FlameContract.h"
#include "platform/vfx/ParticleSystem.h"
#include "platform/vfx/VfxPresets.h"
#include "platform/vfx/VisualEffect.h"
#include "platform/vfx/WindZone.h"

namespace demolab {
namespace {

// Only bursts, Emit or a rate set by the test add particles, as the rate here is zero. A test that
// needs dying or moving particles overrides the fields afterwards.
ParticleSystem* Still(const char* name = "Particles") {
    // A system whose particles start at rest at the origin and live long.
    auto* ps = GameObject::Create(name)->AddComponent<ParticleSystem>();
    ps->simulationSpace = ParticleSimulationSpace::World;
    ps->shape = ParticleShape::Point;
    ps->startSpeed = 0.f;
    ps->startLifetime = 100.f;
    ps->rateOverTime = 0.f;
    return ps;
}

// The small margin keeps rounding in the running sum from adding a step: nine additions of 0.1 may
// end just below 0.9, which would otherwise start a tenth. A span that is not a multiple of dt is
// rounded up to a whole step.
void Advance(ParticleSystem* ps, float seconds, float dt = 0.01f) {
    for (float t = 0; t < seconds - 1e-4f; t += dt) ps->Simulate(dt);
}

TEST(ParticleSystemTest, EmitsByRateAndBursts) {
    Scene scene;
    ParticleSystem* ps = Still();
    ps->rateOverTime = 10.f;
    // The fields are the time, the count, the number of cycles and the interval between them, so
    // the second burst gives 5 particles at 0.5, 0.7 and 0.9 seconds.
    ps->bursts = {{0.f, 30, 1, 0.f}, {0.5f, 5, 3, 0.2f}};
    Advance(ps, 0.1f, 0.1f);
    EXPECT_EQ(ps->particleCount(), 31);  // the first burst and one from the rate
    Advance(ps, 0.9f, 0.1f);
    EXPECT_EQ(ps->particleCount(), 30 + 10 + 15);  // three cycles of five at 0.5, 0.7, 0.9

    ps->maxParticles = 60;
    // There are 55 particles alive, so only 5 of the 100 fit under the cap and the rest are
    // dropped.
    ps->Emit(100);
    EXPECT_EQ(ps->particleCount(), 60);
}

// Emission ends at 0.5 seconds but the particles live for 1 second. At 0.9 the system therefore
// still counts as alive, and only at 1.1, with the last particle gone, does it stop playing.
TEST(ParticleSystemTest, ParticlesDieAfterTheirLifetimeAndAOneShotEnds) {
    Scene scene;
    ParticleSystem* ps = Still();
    ps->looping = false;
    ps->duration = 0.5f;
    ps->startLifetime = 1.f;
    ps->bursts = {{0.f, 20, 1, 0.f}};
    Advance(ps, 0.9f);
    EXPECT_EQ(ps->particleCount(), 20);
    EXPECT_TRUE(ps->IsAlive());
    Advance(ps, 0.2f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
    EXPECT_FALSE(ps->isPlaying());
}

// After one second of a two-second life, gravity gives a speed of 9.81 and a fall of 9.81 / 2 =
// 4.905. The size is 2 x 0.5 = 1, and green and alpha are half way from 1 to 0.
TEST(ParticleSystemTest, GravityWindAndLifeCurvesShapeParticles) {
    Scene scene;
    GameObject* windGo = GameObject::Create("Wind");
    windGo->transform()->SetRotation(EulerDegrees({0, 90, 0}));  // blowing along +x
    auto* wind = windGo->AddComponent<WindZone>();
    wind->windMain = 2.f;
    wind->windTurbulence = 0.f;
    wind->windPulseMagnitude = 0.f;

    ParticleSystem* ps = Still();
    ps->gravityModifier = 1.f;
    ps->windMultiplier = 1.f;
    ps->startLifetime = 2.f;
    ps->startSize = 2.f;
    ps->sizeOverLifetime = Curve::Linear(1.f, 0.f);
    ps->colorOverLifetime.keys = {{0.f, {1, 1, 1, 1}}, {1.f, {1, 0, 0, 0}}};
    ps->Emit(1);
    // The fine step keeps the integration error small: about 9.81 x 0.001 / 2 = 0.005 over the
    // fall, within the tolerance of 0.02.
    Advance(ps, 1.f, 0.001f);
    ASSERT_EQ(ps->particleCount(), 1);
    const Particle& p = ps->particles()[0];
    const Vector3 forward = windGo->transform()->forward();
    EXPECT_NEAR(p.velocity.y, -9.81f, 0.01f);
    EXPECT_NEAR(p.position.y, -4.905f, 0.02f);
    EXPECT_NEAR(glm::dot(p.velocity, forward), 2.f, 0.01f);
    EXPECT_NEAR(ps->SizeOf(p), 1.f, 0.01f);  // half of 2 at half its life
    EXPECT_NEAR(ps->ColorOf(p).g, 0.5f, 0.01f);
    EXPECT_NEAR(ps->ColorOf(p).a, 0.5f, 0.01f);
}

TEST(ParticleSystemTest, CollisionsGoThroughTheQueryAndReportPoints) {
    Scene scene;
    // The ground plane y = 0 stands in for the physics world.
    ParticleSystem::SetCollisionQuery([](const Vector3& from, const Vector3& to, float, ParticleHit& hit) {
        // Reports only a segment that starts on or above the plane and ends below it. This also
        // keeps the divisor below above zero. From 0.02 to -0.01 the fraction is 0.02 / 0.03, two
        // thirds of the way.
        if (from.y < 0.f || to.y >= 0.f) return false;
        const float t = from.y / (from.y - to.y);
        hit.point = from + (to - from) * t;
        hit.normal = {0, 1, 0};
        return true;
    });
    ParticleSystem* ps = Still();
    // A fall of 2 takes about 0.64 seconds and ends at about 6.26 units per second, so the 0.7
    // seconds simulated cover the first hit and the start of the bounce.
    ps->transform()->SetPosition({3, 2, 0});
    ps->gravityModifier = 1.f;
    ps->collisionEnabled = true;
    ps->sendCollisionMessages = true;
    ps->bounce = 0.5f;
    std::vector<ParticleCollisionEvent> hits;
    ps->onParticleCollision.AddListener(
        [&](ParticleSystem*, const ParticleCollisionEvent& e) { hits.push_back(e); });
    ps->Emit(1);
    Advance(ps, 0.7f, 0.005f);
    ASSERT_FALSE(hits.empty());
    EXPECT_NEAR(hits[0].intersection.x, 3.f, 1e-3f);
    EXPECT_NEAR(hits[0].intersection.y, 0.f, 1e-4f);
    // The event carries the speed before the bounce; afterwards it would be halved and point
    // upwards.
    EXPECT_LT(hits[0].velocity.y, -6.f);  // about sqrt(2 g h)
    EXPECT_GE(ps->particles()[0].position.y, 0.f);
    // The query is static and serves every system, so it is taken out again before other tests
    // run.
    ParticleSystem::SetCollisionQuery(nullptr);
}

// Setting a property only stores it on the effect; ApplyBindings carries it into the systems and
// the light. Several properties can feed one value, as the emission multiplier is the product of
// two.
TEST(VisualEffectTest, ExposedPropertiesDriveTheSystemsAndEventsRunActions) {
    Scene scene;
    VisualEffect* fx = CreateFlameEffect(nullptr, {0, 0, 0}, true);
    auto* flames = fx->transform()->Find("Flames")->gameObject()->GetComponent<ParticleSystem>();
    auto* steam = fx->transform()->Find("Steam")->gameObject()->GetComponent<ParticleSystem>();
    auto* light = fx->transform()->Find("FlameLight")->gameObject()->GetComponent<Light>();
    std::vector<std::string> events;
    fx->onEvent.AddListener([&](const std::string& e) { events.push_back(e); });

    fx->SetFloat("BurnOutMultiplier", 0.5f);
    fx->SetFloat("FireParticleMultiplier", 2.f);
    fx->SetVector4("FlameColor", {1.f, 0.5f, 0.25f, 1.f});
    fx->SetVector3("Box_center", {4, 1, 0});
    fx->SetFloat("NotAProperty", 9.f);  // ignored, as the effect does not expose it
    // Called by hand, since the test runs no frame that could do it.
    fx->ApplyBindings();
    EXPECT_FLOAT_EQ(flames->emissionMultiplier, 1.f);  // 0.5 x 2
    EXPECT_FLOAT_EQ(flames->colorTint.g, 0.5f);
    EXPECT_EQ(flames->shapeOffset, Vector3(4, 1, 0));
    EXPECT_FLOAT_EQ(light->intensity, 1.25f);  // 2.5 x the burn-out multiplier
    EXPECT_FALSE(fx->HasFloat("NotAProperty"));

    fx->SetVector3("SteamPos", {0, 3, 0});
    // SteamPos was set after the last ApplyBindings, yet the burst must start there, so sending an
    // event has to pick up current values too.
    fx->SendEvent("SteamBurst");
    EXPECT_EQ(steam->particleCount(), 25);
    EXPECT_NEAR(steam->particles()[0].position.y, 3.f, 0.4f);
    fx->Stop();
    EXPECT_FALSE(flames->isEmitting());
    // Stop goes through the same event channel, so listeners see OnStop after the events sent by
    // name.
    EXPECT_EQ(events, (std::vector<std::string>{"SteamBurst", "OnStop"}));
}

// The bindings of a copy must lead to the copy's own children. If they still pointed at the
// template, the count of 123 would land in the template's burst, which has to stay at 60.
TEST(VisualEffectTest, ACopiedEffectDrivesItsOwnSystems) {
    Scene scene;
    VisualEffect* tmpl = CreateExplosionEffect(nullptr, {0, 0, 0});
    tmpl->gameObject()->SetTemplate(true);
    GameObject* copy = scene.Instantiate(tmpl->gameObject(), {10, 0, 0}, kIdentityRotation);
    auto* fx = copy->GetComponent<VisualEffect>();
    auto* embers = copy->transform()->Find("Embers")->gameObject()->GetComponent<ParticleSystem>();
    auto* tmplEmbers = tmpl->transform()->Find("Embers")->gameObject()->GetComponent<ParticleSystem>();
    fx->SetFloat("count", 123.f);
    // The count is set before Play, so that the first burst, fired in the step below, already uses
    // it.
    fx->Play();
    embers->Simulate(0.01f);
    EXPECT_EQ(embers->particleCount(), 123);
    EXPECT_EQ(tmplEmbers->particleCount(), 0);
    EXPECT_EQ(tmplEmbers->bursts[0].count, 60);
}

// FlameSlots keeps pointers straight to an effect's property values. Bind returns true when it had
// to look them up and false when the ones it holds still fit. Call it before writing, because a
// slot kept from another effect would change that one instead.
TEST(VisualEffectTest, FlameSlotsFollowTheEffectTheyAreGivenNotTheOneTheyCameFrom) {
    Scene scene;
    VisualEffect* tmpl = CreateFlameEffect(nullptr, {0, 0, 0}, false);
    tmpl->gameObject()->SetTemplate(true);
    GameObject* copy = scene.Instantiate(tmpl->gameObject(), {3, 0, 0}, kIdentityRotation);
    auto* fx = copy->GetComponent<VisualEffect>();

    FlameSlots slots;
    EXPECT_TRUE(slots.Bind(tmpl));
    EXPECT_FALSE(slots.Bind(tmpl)) << "the same effect keeps its slots";
    // The slots are dereferenced further down, so a missing one must end the test here.
    ASSERT_NE(slots.spreadRadius, nullptr);
    EXPECT_TRUE(slots.Bind(fx)) << "another effect is looked up afresh";
    *slots.spreadRadius = 2.5f;
    *slots.boxCenter = {3, 1, 0};
    EXPECT_FLOAT_EQ(fx->GetFloat("Spread_radius"), 2.5f);
    EXPECT_EQ(fx->GetVector3("Box_center"), Vector3(3, 1, 0));
    EXPECT_FLOAT_EQ(tmpl->GetFloat("Spread_radius"), 10000.f) << "the template is untouched";

    fx->ExposeFloat("Extra", 1.f);
    EXPECT_TRUE(slots.Bind(fx)) << "a new declaration means a new look";
    Destroy(copy);
    // The tick lets the destroyed copy go before the next effect is created, which may then be
    // given the same address. Comparing addresses alone would take it for the old one.
    scene.Tick(0.01f);
    VisualEffect* other = CreateFlameEffect(nullptr, {0, 0, 0}, false);
    EXPECT_TRUE(slots.Bind(other)) << "a new effect, even at the old address, is looked up afresh";
    // Comparing the pointers themselves proves that the slot belongs to the new effect, which
    // equal values would not.
    EXPECT_EQ(slots.putOutRadius, other->FloatSlot("PutOutArea_radius"));
}

// Both kinds of fire expose the same property names, so code that drives one can drive the other.
// Only the defaults differ: the camp fire takes its box centre from the position it is created at
// and has a culling distance of 200, against zero and 100 for the plain contract.
TEST(VisualEffectTest, TheCampFireAndBoxFiresShareTheContractWithTheirOwnDefaults) {
    Scene scene;
    VisualEffect* camp = CreateFlameEffect(nullptr, {1, 2, 3}, false);
    auto* box = GameObject::Create("Box")->AddComponent<VisualEffect>();
    ExposeFlameContract(*box, FlameContractDefaults{});
    for (const char* f : {"FireParticleMultiplier", "BurnOutMultiplier", "Spread_radius", "PutOutArea_radius",
                          "FlameLength", "CullingDist", "LODMaxDist", "FlameColorBlend"}) {
        EXPECT_TRUE(camp->HasFloat(f)) << f;
        EXPECT_TRUE(box->HasFloat(f)) << f;
    }
    EXPECT_EQ(camp->GetVector3("Box_center"), Vector3(1, 2, 3));
    EXPECT_EQ(box->GetVector3("Box_center"), Vector3(0.f));
    EXPECT_FLOAT_EQ(camp->GetFloat("CullingDist"), 200.f);
    EXPECT_FLOAT_EQ(box->GetFloat("CullingDist"), 100.f);
    camp->SendEvent("SteamBurst");
    auto* steam = camp->transform()->Find("Steam")->gameObject()->GetComponent<ParticleSystem>();
    EXPECT_EQ(steam->particleCount(), 25);
}

}  // namespace
}  // namespace demolab
