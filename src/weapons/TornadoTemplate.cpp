// The tornado's template: layered hazy cones that widen upwards and turn at different speeds, dust
// rolling at the base and debris circling in it.
#include <vector>

#include "platform/audio/AudioLibrary.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/vfx/ParticleSystem.h"
#include "weapons/TornadoControl.h"
#include "weapons/WeaponLook.h"
#include "weapons/WeaponTemplateKit.h"

namespace demolab::weapon_templates {

namespace {

constexpr float kHeight = 18.f;  // m, the funnel and its trigger

// Layered hazy cones that widen upwards, each turning at its own speed.
void FunnelLayers(Transform* t) {
    // Radii at the foot and the top of the cone, then degrees per second. The middle layer's
    // negative speed turns it against the other two, and the wider a layer is, the fainter its
    // alpha.
    struct Layer {
        float bottom, top, speed;
        Color c;
    } layers[] = {{0.7f, 6.f, 260.f, {0.55f, 0.5f, 0.44f, 0.5f}},
                  {1.2f, 7.5f, -190.f, {0.62f, 0.58f, 0.52f, 0.35f}},
                  {1.9f, 9.f, 140.f, {0.7f, 0.67f, 0.62f, 0.22f}}};
    for (const Layer& l : layers) {
        std::vector<Vector2> profile;
        for (int k = 0; k <= 8; ++k) {
            const float h = kHeight * static_cast<float>(k) / 8.f;
            // Squaring s keeps the cone narrow low down and flares it near the top. In the first
            // layer at k = 4, the height is 9 and s is 0.5, so the radius is 0.7 + 5.3 * 0.25 =
            // 2.025, where a straight cone would have 3.35.
            const float s = static_cast<float>(k) / 8.f;
            profile.push_back({l.bottom + (l.top - l.bottom) * s * s, h});
        }
        // The spinner sits on a holder of its own for each layer, so one layer's turning affects
        // neither the others nor the tornado's root, which carries the trigger and the control.
        GameObject* spin = GameObject::Create("Funnel", t);
        spin->AddComponent<Spinner>()->degreesPerSecond = l.speed;
        // Double-sided, because the far inner wall shows through the haze and would vanish if only
        // outward faces were drawn.
        Look(spin->transform(), "Haze", Lathe("Funnel", profile, false, true), Haze("FunnelHaze", l.c),
             Vector3(0.f), Vector3(1.f), Vector3(0.f), false);
    }
}

// Dust rising in the funnel; the tornado control sets its lifetime from the gun.
ParticleSystem* Dust(Transform* t) {
    // The -90 degrees about x turn the emitter's z axis upwards.
    ParticleSystem* dust = Emitter(t, "Dust", {0.f, 0.2f, 0.f}, {-90.f, 0.f, 0.f});
    // Local space carries the puffs along as the funnel wanders; the skirt below uses world space
    // and leaves its dust behind.
    dust->simulationSpace = ParticleSimulationSpace::Local;
    dust->rateOverTime = 14.f;
    dust->shape = ParticleShape::Cone;
    dust->shapeAngle = 35.f;
    dust->shapeRadius = 1.2f;
    dust->startLifetime = {2.f, 3.f};
    dust->startSpeed = {2.f, 5.f};
    dust->startSize = {1.6f, 3.f};
    dust->startRotation = {0.f, 360.f};
    dust->angularVelocity = {-90.f, 90.f};
    dust->sizeOverLifetime = Curve::Linear(0.6f, 2.2f);
    // Alpha starts and ends at 0 and peaks at 15% of the life, so puffs fade in and out instead of
    // popping.
    dust->colorOverLifetime.keys = {{0.f, {0.5f, 0.45f, 0.38f, 0.f}},
                                    {0.15f, {0.5f, 0.45f, 0.38f, 0.5f}},
                                    {1.f, {0.6f, 0.57f, 0.52f, 0.f}}};
    dust->blendMode = ParticleBlendMode::Alpha;
    dust->texture = "Smoke";
    // At 14 puffs a second the cap is reached only when they live longer than about 8.5 s; the 2
    // to 3 s set above keep at most about 42 alive.
    dust->maxParticles = 120;
    return dust;
}

// Dust rolling along the ground around the base.
void DustSkirt(Transform* t) {
    ParticleSystem* skirt = Emitter(t, "DustSkirt", {0.f, 0.1f, 0.f}, {-90.f, 0.f, 0.f});
    skirt->simulationSpace = ParticleSimulationSpace::World;
    skirt->rateOverTime = 22.f;
    skirt->shape = ParticleShape::Hemisphere;
    skirt->shapeRadius = 3.f;
    skirt->startLifetime = {1.f, 2.f};
    skirt->startSpeed = {1.f, 3.f};
    skirt->startSize = {1.f, 2.f};
    // Drag slows the outward push, so the dust billows near the foot instead of shooting away.
    skirt->drag = 1.f;
    skirt->sizeOverLifetime = Curve::Linear(0.8f, 2.f);
    skirt->colorOverLifetime.keys = {{0.f, {0.45f, 0.4f, 0.33f, 0.f}},
                                     {0.2f, {0.45f, 0.4f, 0.33f, 0.45f}},
                                     {1.f, {0.5f, 0.47f, 0.42f, 0.f}}};
    skirt->blendMode = ParticleBlendMode::Alpha;
    skirt->texture = "Smoke";
    skirt->maxParticles = 80;
}

// Small dark chunks flung up the funnel on a spinning emitter.
void Debris(Transform* t) {
    GameObject* spin = GameObject::Create("DebrisSpin", t);
    spin->AddComponent<Spinner>()->degreesPerSecond = 220.f;
    // The emitter sits 2 units off the spin axis, so at 220 degrees per second it runs round a
    // circle in about 1.6 s. With world space the chunks already thrown keep their own paths,
    // which spreads them around the funnel.
    ParticleSystem* debris = Emitter(spin->transform(), "Debris", {2.f, 1.f, 0.f}, {-70.f, 0.f, 0.f});
    debris->simulationSpace = ParticleSimulationSpace::World;
    debris->rateOverTime = 25.f;
    debris->shape = ParticleShape::Sphere;
    debris->shapeRadius = 0.6f;
    debris->startLifetime = {1.2f, 2.4f};
    debris->startSpeed = {5.f, 10.f};
    debris->startSize = {0.12f, 0.3f};
    debris->gravityModifier = 0.5f;
    debris->colorOverLifetime.keys = {{0.f, {0.22f, 0.18f, 0.14f, 1.f}}, {1.f, {0.3f, 0.26f, 0.2f, 0.f}}};
    debris->blendMode = ParticleBlendMode::Alpha;
    debris->texture = "Soft";
    debris->maxParticles = 90;
}

}  // namespace

// Builds the whole tornado under one root. The control works through the collider and dust handed
// to it here, so both fields must be filled; the skirt and debris are not handed over and keep the
// settings of their builders.
GameObject* TornadoFunnel(Transform* holder) {
    GameObject* go = GameObject::Create("Tornado", holder);
    auto* cap = go->AddComponent<CapsuleCollider>();
    // As a trigger it reports the bodies that enter and leave without blocking them, which the
    // control's OnTriggerEnter and OnTriggerExit depend on.
    cap->set_isTrigger(true);
    cap->set_height(kHeight);
    cap->set_radius(4.5f);
    // Raising the centre by half the height, 9 units, makes the capsule stand on the root's origin
    // instead of being centred on it.
    cap->set_center({0.f, kHeight * 0.5f, 0.f});
    auto* tc = go->AddComponent<TornadoControl>();
    tc->collider = cap;
    FunnelLayers(go->transform());
    tc->ps = Dust(go->transform());
    DustSkirt(go->transform());
    Debris(go->transform());
    AddSound(go, AudioLibrary::Get("wind"), 0.9f, true, 150.f);
    return go;
}

}  // namespace demolab::weapon_templates
