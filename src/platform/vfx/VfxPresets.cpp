/*
 * Builds two effect templates in code, a standing fire and a one-shot blast. Each builder creates
 * a root object with a VisualEffect, hangs particle systems under it as child objects, sets their
 * looks, then exposes named properties and binds them to multipliers on those systems. Callers can
 * then steer the effect by property name; the VisualEffect multiplies the values into the systems,
 * so the ranges set here are the base that a multiplier of 1 leaves as it is. A name passed to
 * Bind must match an exposed one exactly, because a binding to an unknown name is skipped without
 * an error.
 */
#include "platform/vfx/VfxPresets.h"

#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/vfx/FlameContract.h"
#include "platform/vfx/ParticleSystem.h"
#include "platform/vfx/VisualEffect.h"

namespace demolab {
namespace {
// The tilt sits on the child object, so the root keeps its own rotation. It also means that z in
// the shape sizes and shape positions below is height: a box of {1, 1, 0.3} covers 1 by 1 on the
// ground and is 0.3 tall.
ParticleSystem* AddSystem(GameObject* parent, const char* name) {
    GameObject* go = GameObject::Create(name, parent->transform());
    // Emitters point up (+z of the shape frame turned to +y).
    go->transform()->SetLocalRotation(EulerDegrees({-90.f, 0.f, 0.f}));
    return go->AddComponent<ParticleSystem>();
}
}  // namespace

// The systems set up here keep the default looping and playOnAwake, unlike those of the explosion,
// so the fire burns on until something stops it. The pointer returned is the component on the new
// root object.
VisualEffect* CreateFlameEffect(Transform* parent, const Vector3& position, bool withLight) {
    GameObject* root = GameObject::Create("FlameEffect", parent);
    root->transform()->SetPosition(position);
    auto* fx = root->AddComponent<VisualEffect>();

    ParticleSystem* flames = AddSystem(root, "Flames");
    // World space leaves live particles where they are when the root moves, so a moved fire trails
    // its flames instead of carrying them along.
    flames->simulationSpace = ParticleSimulationSpace::World;
    flames->shape = ParticleShape::Box;
    flames->shapeBoxSize = {1.f, 1.f, 0.3f};
    flames->rateOverTime = 70.f;
    flames->startLifetime = {0.5f, 1.0f};
    flames->startSpeed = {0.6f, 1.4f};
    flames->startSize = {0.55f, 1.1f};
    flames->startRotation = {0.f, 360.f};
    flames->angularVelocity = {-90.f, 90.f};
    flames->gravityModifier = -0.22f;
    flames->windMultiplier = 0.4f;
    flames->noiseStrength = 1.2f;
    flames->noiseFrequency = 1.5f;
    // Swells fast, then shrinks to a tip. Between keys the value is linear, so at an eighth of the
    // life it is halfway from 0.6 to 1, which is 0.8.
    flames->sizeOverLifetime = Curve{{{0.f, 0.6f}, {0.25f, 1.f}, {1.f, 0.15f}}};
    // Alpha starts and ends at 0, so a flame fades in over the first 12% of its life and never
    // pops in or out.
    flames->colorOverLifetime.keys = {{0.f, {1.f, 0.95f, 0.7f, 0.f}},
                                      {0.12f, {1.f, 0.75f, 0.3f, 1.f}},
                                      {0.5f, {1.f, 0.38f, 0.08f, 0.8f}},
                                      {1.f, {0.5f, 0.08f, 0.02f, 0.f}}};
    flames->blendMode = ParticleBlendMode::Additive;
    flames->texture = "Flame";
    // At the base rate about 70 flames are alive at most (70 per second times 1 second), so the
    // cap leaves room for roughly four times that when the rate or lifetime multipliers go up.
    flames->maxParticles = 300;

    ParticleSystem* smoke = AddSystem(root, "Smoke");
    smoke->simulationSpace = ParticleSimulationSpace::World;
    smoke->shape = ParticleShape::Box;
    smoke->shapeBoxSize = {0.8f, 0.8f, 0.3f};
    // The z offset is upward in the tilted frame, so smoke begins above the flame box and not
    // inside it.
    smoke->shapePosition = {0.f, 0.f, 0.8f};
    smoke->rateOverTime = 10.f;
    smoke->startLifetime = {3.f, 4.5f};
    smoke->startSpeed = {0.8f, 1.4f};
    smoke->startSize = {0.9f, 1.4f};
    smoke->startRotation = {0.f, 360.f};
    smoke->angularVelocity = {-25.f, 25.f};
    smoke->gravityModifier = -0.04f;
    smoke->windMultiplier = 0.8f;
    smoke->drag = 0.2f;
    // Smoke spreads as it ages: halfway through its life the factor is 1.95.
    smoke->sizeOverLifetime = Curve::Linear(0.7f, 3.2f);
    smoke->colorOverLifetime.keys = {{0.f, {0.25f, 0.23f, 0.22f, 0.f}},
                                     {0.15f, {0.22f, 0.2f, 0.19f, 0.55f}},
                                     {1.f, {0.42f, 0.41f, 0.4f, 0.f}}};
    smoke->blendMode = ParticleBlendMode::Alpha;
    smoke->texture = "Smoke";
    smoke->sortingFudge = 2.f;  // behind the flames of the same fire
    smoke->maxParticles = 80;

    ParticleSystem* embers = AddSystem(root, "Embers");
    embers->simulationSpace = ParticleSimulationSpace::World;
    embers->shape = ParticleShape::Box;
    embers->shapeBoxSize = {1.f, 1.f, 0.2f};
    embers->rateOverTime = 9.f;
    embers->startLifetime = {1.2f, 2.4f};
    embers->startSpeed = {1.f, 2.8f};
    embers->startSize = {0.05f, 0.11f};
    embers->gravityModifier = -0.12f;
    embers->windMultiplier = 0.6f;
    embers->noiseStrength = 3.f;
    embers->noiseFrequency = 2.f;
    embers->colorOverLifetime.keys = {{0.f, {1.f, 0.85f, 0.4f, 1.f}}, {1.f, {1.f, 0.3f, 0.05f, 0.f}}};
    embers->texture = "Spark";
    embers->maxParticles = 60;

    // The camp fire stands free: a long culling range, its own colour, quick ember bursts.
    FlameContractDefaults defaults;
    defaults.position = position;
    defaults.flameLength = 0.25f;
    defaults.burstDelayRange = {0.5f, 1.5f};
    defaults.cullingDist = 200.f;
    defaults.lodMaxDist = 150.f;
    defaults.flameColorBlend = 1.f;
    defaults.embersBurstDelay = {1.f, 3.f};
    ExposeFlameContract(*fx, defaults);
    AddSteamBurst(*fx, root);

    // Several bindings on one target multiply. With FireParticleMultiplier at 0.5 and
    // BurnOutMultiplier at 0.5, each system is left with a quarter of its emission, before its own
    // VFX multiplier below; either one at 0 shuts off emission for all three.
    for (ParticleSystem* ps : {flames, smoke, embers}) {
        fx->Bind("FireParticleMultiplier", ps, VfxTarget::EmissionMultiplier);
        fx->Bind("BurnOutMultiplier", ps, VfxTarget::EmissionMultiplier);
        fx->Bind("Box_center", ps, VfxTarget::ShapeCenter);
        fx->Bind("Box_size", ps, VfxTarget::ShapeScale);
        fx->Bind("WindForce", ps, VfxTarget::ExtraForce, 0.5f);
    }
    fx->Bind("FireVFXMultiplier", flames, VfxTarget::EmissionMultiplier);
    // The scale of 4 makes a FlameLength of 0.25, the default given above, a lifetime multiplier
    // of 1. Doubling the property to 0.5 doubles the multiplier. Change the default and the scale
    // together.
    fx->Bind("FlameLength", flames, VfxTarget::LifetimeMultiplier, 4.f);
    fx->Bind("FlameSpeed", flames, VfxTarget::SpeedMultiplier);
    fx->Bind("FlameParticleSize", flames, VfxTarget::SizeMultiplier);
    fx->Bind("FlameColor", flames, VfxTarget::ColorTint);
    // Embers share the flame tint, so recolouring the fire keeps its sparks in step, while smoke
    // has a colour of its own.
    fx->Bind("FlameColor", embers, VfxTarget::ColorTint);
    fx->Bind("SmokeColor", smoke, VfxTarget::ColorTint);
    fx->Bind("SmokeAlpha", smoke, VfxTarget::AlphaMultiplier);
    fx->Bind("SmokeVFXMultiplier", smoke, VfxTarget::EmissionMultiplier);
    fx->Bind("SmokeParticleSize", smoke, VfxTarget::SizeMultiplier);
    fx->Bind("EmbersVFXMultiplier", embers, VfxTarget::EmissionMultiplier);
    fx->Bind("EmbersParticleSize", embers, VfxTarget::SizeMultiplier);

    if (withLight) {
        GameObject* lgo = GameObject::Create("FlameLight", root->transform());
        lgo->transform()->SetLocalPosition({0.f, 1.0f, 0.f});
        auto* light = lgo->AddComponent<Light>();
        light->type = LightType::Point;
        light->color = {1.f, 0.55f, 0.2f, 1.f};
        light->intensity = 2.5f;
        light->range = 9.f;
        // Bind only takes a particle system, so the light binding is filled in by hand. Light
        // intensity is assigned and not multiplied, hence the scale repeats the 2.5 set above:
        // BurnOutMultiplier 1 gives 2.5, and 0.4 gives 1.0.
        VfxBinding b;
        b.property = "BurnOutMultiplier";
        b.target = VfxTarget::LightIntensity;
        b.scale = 2.5f;
        b.light = light;
        fx->bindings.push_back(b);
    }
    return fx;
}

// Nothing plays on creation: the flag is off on the effect and on each system. No event actions
// are added, so "OnPlay" takes the fallback in VisualEffect::SendEvent, which restarts every
// particle system under the root.
VisualEffect* CreateExplosionEffect(Transform* parent, const Vector3& position) {
    GameObject* root = GameObject::Create("ExplosionEffect", parent);
    root->transform()->SetPosition(position);
    auto* fx = root->AddComponent<VisualEffect>();
    fx->playOnAwake = false;

    // Common base of the four systems. The continuous rate is 0, so particles come only from the
    // bursts set below, and a burst time has to fall within the 0.5 second duration.
    auto oneShot = [&](const char* name) {
        ParticleSystem* ps = AddSystem(root, name);
        ps->simulationSpace = ParticleSimulationSpace::World;
        ps->playOnAwake = false;
        ps->looping = false;
        ps->duration = 0.5f;
        ps->rateOverTime = 0.f;
        ps->shape = ParticleShape::Sphere;
        return ps;
    };
    ParticleSystem* fireball = oneShot("Fireball");
    // Burst fields are time, count, cycles and repeat interval: 40 particles at once, one time.
    fireball->bursts = {{0.f, 40, 1, 0.f}};
    fireball->shapeRadius = 0.5f;
    fireball->startLifetime = {0.35f, 0.7f};
    fireball->startSpeed = {2.f, 6.f};
    fireball->startSize = {1.2f, 2.4f};
    fireball->startRotation = {0.f, 360.f};
    fireball->drag = 3.f;
    fireball->sizeOverLifetime = Curve{{{0.f, 0.5f}, {0.3f, 1.2f}, {1.f, 1.5f}}};
    fireball->colorOverLifetime.keys = {
        {0.f, {1.f, 0.95f, 0.8f, 1.f}}, {0.4f, {1.f, 0.5f, 0.12f, 0.8f}}, {1.f, {0.4f, 0.06f, 0.02f, 0.f}}};
    fireball->texture = "Flame";

    ParticleSystem* trails = oneShot("Trails");
    trails->bursts = {{0.f, 24, 1, 0.f}};
    trails->startLifetime = {0.4f, 0.9f};
    trails->startSpeed = {10.f, 22.f};
    trails->startSize = {0.12f, 0.22f};
    trails->gravityModifier = 1.f;
    trails->stretch = 0.06f;
    trails->colorOverLifetime.keys = {{0.f, {1.f, 0.9f, 0.6f, 1.f}}, {1.f, {1.f, 0.4f, 0.1f, 0.f}}};
    trails->texture = "Spark";

    ParticleSystem* embers = oneShot("Embers");
    embers->bursts = {{0.f, 60, 1, 0.f}};
    embers->startLifetime = {0.8f, 1.6f};
    embers->startSpeed = {3.f, 9.f};
    embers->startSize = {0.06f, 0.14f};
    embers->gravityModifier = 0.4f;
    embers->drag = 0.8f;
    embers->noiseStrength = 4.f;
    embers->colorOverLifetime.keys = {{0.f, {1.f, 0.85f, 0.4f, 1.f}}, {1.f, {1.f, 0.25f, 0.05f, 0.f}}};
    embers->texture = "Spark";
    // The burst size of this system is driven by "count", so the cap is raised well above the
    // default of 1000 to let large counts through.
    embers->maxParticles = 4000;

    ParticleSystem* smoke = oneShot("Smoke");
    // Starts 0.05 seconds after the other bursts, so the fireball shows first.
    smoke->bursts = {{0.05f, 18, 1, 0.f}};
    smoke->shapeRadius = 1.f;
    smoke->startLifetime = {2.f, 3.5f};
    smoke->startSpeed = {1.f, 3.f};
    smoke->startSize = {1.5f, 2.5f};
    smoke->startRotation = {0.f, 360.f};
    smoke->gravityModifier = -0.05f;
    smoke->drag = 1.2f;
    smoke->windMultiplier = 0.5f;
    smoke->sizeOverLifetime = Curve::Linear(0.8f, 2.2f);
    smoke->colorOverLifetime.keys = {{0.f, {0.3f, 0.28f, 0.26f, 0.f}},
                                     {0.1f, {0.25f, 0.23f, 0.22f, 0.7f}},
                                     {1.f, {0.45f, 0.44f, 0.43f, 0.f}}};
    smoke->blendMode = ParticleBlendMode::Alpha;
    smoke->texture = "Smoke";
    smoke->sortingFudge = 2.f;

    fx->ExposeFloat("count", 60.f);
    fx->ExposeFloat("speedMult", 1.f);
    fx->ExposeFloat("size", 1.f);
    fx->ExposeFloat("lifeTime", 1.f);
    fx->ExposeFloat("radius", 1.f);
    // Replaces the count of the first burst. The default of 60 exposed above equals the count set
    // on the embers, so an untouched effect looks as authored.
    fx->Bind("count", embers, VfxTarget::BurstCount);
    // With the default speedMult of 1 the speed multiplier is 0.5, not 1; the embers reach their
    // authored speeds at speedMult 2.
    fx->Bind("speedMult", embers, VfxTarget::SpeedMultiplier, 0.5f);
    fx->Bind("size", embers, VfxTarget::SizeMultiplier);
    fx->Bind("lifeTime", embers, VfxTarget::LifetimeMultiplier);
    // One radius drives size, start area and speed together, each linearly. Radius 1 gives 0.6,
    // 0.8 and 0.7; radius 3 gives 1.8, 2.4 and 2.1.
    for (ParticleSystem* ps : {fireball, smoke}) {
        fx->Bind("radius", ps, VfxTarget::SizeMultiplier, 0.6f);
        fx->Bind("radius", ps, VfxTarget::ShapeScale, 0.8f);
        fx->Bind("radius", ps, VfxTarget::SpeedMultiplier, 0.7f);
    }
    // Trails only fly faster with a larger radius, and keep their thickness and start area: radius
    // 2 gives a multiplier of 1.
    fx->Bind("radius", trails, VfxTarget::SpeedMultiplier, 0.5f);
    return fx;
}

}  // namespace demolab
