/*
 * Builds an inert effect object for one fire variant: a table row sets the look, child particle
 * systems produce it, and a VisualEffect exposes named properties bound to fields of those
 * systems. BuildFlameTemplate exposes the properties first, then creates the systems, then binds
 * the two together. The flames, embers, light and the list of masked systems go to a
 * FlameEffectDriver on the root. Burning objects afterwards steer the fire through the properties
 * alone, without knowing which systems a variant has.
 */
#include "fire/FlameTemplates.h"

#include "fire/FlameEffectDriver.h"
#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Transform.h"
#include "platform/vfx/FlameContract.h"
#include "platform/vfx/ParticleSystem.h"
#include "platform/vfx/VisualEffect.h"

namespace demolab {

namespace {

// What sets the variants apart.
struct FlameStyle {
    const char* name;
    float flameRate;  // per second over a unit box
    // Start sizes are drawn from 0.6 to 1.2 times this value.
    float flameSize;
    // Longest particle life in seconds; the shortest is 0.6 of it.
    float flameLife;
    float flameNoise;
    const char* flameTexture;
    ParticleBlendMode flameBlend;
    // Cap on live flame particles. At 55 per second and lives of 0.48 to 0.8 s the legacy style
    // holds about 35, so its 260 leaves room for the emission multipliers to raise the rate.
    int flameMax;
    float smokeRate;
    float smokeSize;
    float emberRate;
    // When false no light object is made and the driver's light stays unset.
    bool light;
    float lightIntensity;
    Color hot, mid, cool;  // flame colour over life
};

// Rows are picked by the numeric value of FireVFXVariant, so their order has to match the enum.
// The initialisers are positional too: a field added to FlameStyle must be added at the same place
// in each row.
constexpr FlameStyle kStyles[] = {
    // LegacyOriginal: the classic box fire.
    {"FlameLegacy",
     55.f,
     0.8f,
     0.8f,
     1.0f,
     "Flame",
     ParticleBlendMode::Additive,
     260,
     9.f,
     1.f,
     7.f,
     true,
     2.4f,
     {1.f, 0.92f, 0.62f, 1.f},
     {1.f, 0.45f, 0.1f, 0.85f},
     {0.45f, 0.08f, 0.02f, 0.f}},
    // LegacyLightweight: half the particles, for phones and crowds of fires.
    {"FlameLightweight",
     26.f,
     0.9f,
     0.7f,
     0.8f,
     "Flame",
     ParticleBlendMode::Additive,
     120,
     4.f,
     1.1f,
     3.f,
     true,
     2.f,
     {1.f, 0.9f, 0.6f, 1.f},
     {1.f, 0.45f, 0.1f, 0.85f},
     {0.45f, 0.08f, 0.02f, 0.f}},
    // Lively: textured tongues that lick and twist.
    {"FlameLively",
     65.f,
     0.75f,
     0.85f,
     1.6f,
     "Flame",
     ParticleBlendMode::Additive,
     300,
     8.f,
     1.f,
     9.f,
     true,
     2.6f,
     {1.f, 0.95f, 0.7f, 1.f},
     {1.f, 0.5f, 0.12f, 0.9f},
     {0.5f, 0.1f, 0.03f, 0.f}},
    // Wild: the game's own, a roaring fire with plenty of sparks.
    {"FlameWild",
     95.f,
     1.35f,
     1.0f,
     1.7f,
     "Flame",
     ParticleBlendMode::Additive,
     340,
     10.f,
     1.15f,
     13.f,
     true,
     1.7f,
     {1.f, 0.93f, 0.66f, 1.f},
     {1.f, 0.42f, 0.08f, 0.9f},
     {0.5f, 0.07f, 0.02f, 0.f}},
    // Gentle: a calm, low fire.
    {"FlameGentle",
     40.f,
     0.7f,
     0.7f,
     0.5f,
     "Flame",
     ParticleBlendMode::Additive,
     200,
     6.f,
     0.9f,
     4.f,
     true,
     1.8f,
     {1.f, 0.9f, 0.65f, 1.f},
     {1.f, 0.55f, 0.15f, 0.8f},
     {0.5f, 0.12f, 0.03f, 0.f}},
    // Simple: flat, stylised blobs of colour.
    {"FlameSimple",
     34.f,
     0.9f,
     0.75f,
     0.6f,
     "Soft",
     ParticleBlendMode::Alpha,
     180,
     5.f,
     1.f,
     3.f,
     true,
     2.f,
     {1.f, 0.85f, 0.3f, 1.f},
     {1.f, 0.45f, 0.05f, 0.95f},
     {0.8f, 0.15f, 0.02f, 0.f}},
    // OldSchool: few big billboards.
    {"FlameOldSchool",
     14.f,
     1.6f,
     0.9f,
     0.4f,
     "Soft",
     ParticleBlendMode::Additive,
     80,
     4.f,
     1.3f,
     2.f,
     true,
     2.2f,
     {1.f, 0.8f, 0.4f, 1.f},
     {1.f, 0.4f, 0.1f, 0.8f},
     {0.4f, 0.05f, 0.02f, 0.f}},
    // OnlySmoke: a smoulder without flames.
    {"FlameOnlySmoke",
     0.f,
     0.f,
     0.f,
     0.f,
     "Flame",
     ParticleBlendMode::Additive,
     0,
     14.f,
     1.2f,
     1.f,
     false,
     0.f,
     {},
     {},
     {}},
    // Custom: the wild fire, taking the object's flame colour at full strength.
    {"FlameCustom",
     70.f,
     0.85f,
     0.9f,
     1.5f,
     "Flame",
     ParticleBlendMode::Additive,
     300,
     9.f,
     1.f,
     10.f,
     true,
     2.6f,
     {1.f, 1.f, 1.f, 1.f},
     {0.9f, 0.9f, 0.9f, 0.9f},
     {0.4f, 0.4f, 0.4f, 0.f}},
};

// World space leaves emitted particles where they are when the burning object moves. The box is
// one unit wide, so a Box_size bound to its scale acts directly as the size.
ParticleSystem* AddSystem(GameObject* root, const char* name) {
    GameObject* go = GameObject::Create(name, root->transform());
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->simulationSpace = ParticleSimulationSpace::World;
    ps->shape = ParticleShape::Box;
    ps->shapeBoxSize = Vector3(1.f);
    return ps;
}

// The contract every flame template offers, with the properties only the template's driver writes.
void ExposeFlameTemplateProperties(VisualEffect* fx) {
    ExposeFlameContract(*fx, FlameContractDefaults{});
    // These defaults are neutral: each is bound as a multiplier, a scale or a tint, so an undriven
    // template shows its plain style.
    fx->ExposeFloat("_AreaFactor", 1.f);
    fx->ExposeFloat("_LodFade", 1.f);
    fx->ExposeFloat("_SizeNoise", 1.f);
    fx->ExposeVector4("_FlameTint", {1.f, 1.f, 1.f, 1.f});
}

}  // namespace

GameObject* BuildFlameTemplate(FireVFXVariant variant, Transform* parent) {
    const int index = static_cast<int>(variant);
    // A value outside 0 to 8 falls back to the last row, the custom style, instead of reading past
    // the table.
    const FlameStyle& st = kStyles[index >= 0 && index <= 8 ? index : 8];
    GameObject* root = GameObject::Create(st.name, parent);
    root->SetTemplate(true);
    auto* fx = root->AddComponent<VisualEffect>();
    ExposeFlameTemplateProperties(fx);
    auto* driver = root->AddComponent<FlameEffectDriver>();
    driver->effect = fx;

    std::vector<ParticleSystem*> fire;  // systems lit by the fire front
    ParticleSystem* flames = nullptr;
    // The smoulder style has rate 0 and gets no flame system. The pointer then stays null, which
    // the flame bindings further down test before use.
    if (st.flameRate > 0.f) {
        flames = AddSystem(root, "Flames");
        flames->rateOverTime = st.flameRate;
        flames->startLifetime = {st.flameLife * 0.6f, st.flameLife};
        flames->startSpeed = {0.05f, 0.3f};
        flames->velocityOverLifetime = {0.f, 1.5f, 0.f};
        flames->startSize = {st.flameSize * 0.6f, st.flameSize * 1.2f};
        flames->startRotation = {0.f, 360.f};
        flames->angularVelocity = {-90.f, 90.f};
        flames->gravityModifier = -0.25f;
        flames->noiseStrength = st.flameNoise;
        flames->noiseFrequency = 1.6f;
        // Tongues: born small on the surface, swelling as they rise, licked thin at the top.
        flames->sizeOverLifetime = Curve{{{0.f, 0.45f}, {0.3f, 1.f}, {0.7f, 0.7f}, {1.f, 0.1f}}};
        // Alpha climbs from 0 to that of the hot colour in the first 12% of life, so new flames do
        // not pop into view; the cool colour's zero alpha fades them out again.
        flames->colorOverLifetime.keys = {
            {0.f, {st.hot.r, st.hot.g, st.hot.b, 0.f}}, {0.12f, st.hot}, {0.5f, st.mid}, {1.f, st.cool}};
        flames->blendMode = st.flameBlend;
        flames->texture = st.flameTexture;
        flames->maxParticles = st.flameMax;
        flames->shapeBoxShell = true;
        fire.push_back(flames);
    }

    // Smoke and embers exist in every variant, so their bindings below need no null check.
    ParticleSystem* smoke = AddSystem(root, "Smoke");
    smoke->shapePosition = {0.f, 0.4f, 0.f};
    smoke->rateOverTime = st.smokeRate;
    smoke->startLifetime = {3.f, 4.5f};
    smoke->startSpeed = {0.05f, 0.2f};
    smoke->velocityOverLifetime = {0.f, 1.f, 0.f};
    smoke->startSize = {0.9f * st.smokeSize, 1.4f * st.smokeSize};
    smoke->startRotation = {0.f, 360.f};
    smoke->angularVelocity = {-25.f, 25.f};
    smoke->gravityModifier = -0.03f;
    smoke->drag = 0.2f;
    smoke->sizeOverLifetime = Curve::Linear(0.7f, 3.4f);
    // The smoke fades in over 15% of its life and thins to nothing at the end, turning a lighter
    // grey as it spreads.
    smoke->colorOverLifetime.keys = {{0.f, {0.24f, 0.22f, 0.21f, 0.f}},
                                     {0.15f, {0.22f, 0.2f, 0.19f, 0.95f}},
                                     {1.f, {0.42f, 0.41f, 0.4f, 0.f}}};
    smoke->blendMode = ParticleBlendMode::Alpha;
    smoke->texture = "Smoke";
    smoke->sortingFudge = 2.f;  // behind the flames of the same fire
    // The smoulder style emits 14 puffs a second that live 3 to 4.5 s, about 52 alive before
    // multipliers, which fits under this cap.
    smoke->maxParticles = 90;
    fire.push_back(smoke);

    ParticleSystem* embers = AddSystem(root, "Embers");
    embers->rateOverTime = st.emberRate;
    embers->startLifetime = {1.2f, 2.6f};
    embers->startSpeed = {0.3f, 1.2f};
    embers->velocityOverLifetime = {0.f, 1.4f, 0.f};
    embers->startSize = {0.05f, 0.11f};
    embers->gravityModifier = -0.05f;
    embers->noiseStrength = 3.f;
    embers->noiseFrequency = 2.f;
    embers->colorOverLifetime.keys = {{0.f, {1.f, 0.85f, 0.4f, 1.f}}, {1.f, {1.f, 0.3f, 0.05f, 0.f}}};
    embers->texture = "Spark";
    embers->maxParticles = 80;
    embers->shapeBoxShell = true;
    fire.push_back(embers);

    // These bindings are the same for flames, smoke and embers, so the global multiplier, the
    // burn-out fade and the box's place, size and rotation reach the whole fire. Bindings that
    // concern a single system follow the loop.
    for (ParticleSystem* ps : fire) {
        fx->Bind("FireParticleMultiplier", ps, VfxTarget::EmissionMultiplier);
        fx->Bind("BurnOutMultiplier", ps, VfxTarget::EmissionMultiplier);
        fx->Bind("_AreaFactor", ps, VfxTarget::EmissionMultiplier);
        fx->Bind("_LodFade", ps, VfxTarget::EmissionMultiplier);
        fx->Bind("Box_center", ps, VfxTarget::ShapeCenter);
        fx->Bind("Box_size", ps, VfxTarget::ShapeScale);
        fx->Bind("_SizeNoise", ps, VfxTarget::ShapeScale);
        fx->Bind("Rotation", ps, VfxTarget::ShapeRotation);
        driver->masked.emplace_back(ps);
    }
    if (flames) {
        fx->Bind("FireVFXMultiplier", flames, VfxTarget::EmissionMultiplier);
        fx->Bind("FlameLength", flames, VfxTarget::LifetimeMultiplier, 2.f);
        fx->Bind("FlameSpeed", flames, VfxTarget::SpeedMultiplier);
        fx->Bind("FlameParticleSize", flames, VfxTarget::SizeMultiplier);
        fx->Bind("_FlameTint", flames, VfxTarget::ColorTint);
        // The trailing number is set per system: 0.5 for flames, 0.9 for smoke and 0.7 for embers.
        // Retuning the wind means looking at all three bindings.
        fx->Bind("WindForce", flames, VfxTarget::ExtraForce, 0.5f);
        driver->flames = flames;
    }
    fx->Bind("WindForce", smoke, VfxTarget::ExtraForce, 0.9f);
    fx->Bind("WindForce", embers, VfxTarget::ExtraForce, 0.7f);
    fx->Bind("_FlameTint", embers, VfxTarget::ColorTint);
    fx->Bind("SmokeColor", smoke, VfxTarget::ColorTint);
    fx->Bind("SmokeAlpha", smoke, VfxTarget::AlphaMultiplier);
    fx->Bind("SmokeVFXMultiplier", smoke, VfxTarget::EmissionMultiplier, 2.f);
    fx->Bind("SmokeParticleSize", smoke, VfxTarget::SizeMultiplier);
    fx->Bind("EmbersVFXMultiplier", embers, VfxTarget::EmissionMultiplier);
    fx->Bind("EmbersParticleSize", embers, VfxTarget::SizeMultiplier);
    driver->embers = embers;
    // Steam is not in the fire list, so the loop above gives it no burn-out binding. It is set off
    // by the SteamBurst event that IncrementalExtinguish sends with each hit.
    AddSteamBurst(*fx, root);

    if (st.light) {
        GameObject* lgo = GameObject::Create("FlameLight", root->transform());
        lgo->transform()->SetLocalPosition({0.f, 0.7f, 0.f});
        auto* light = lgo->AddComponent<Light>();
        light->type = LightType::Point;
        light->color = {1.f, 0.55f, 0.2f, 1.f};
        // The light starts dark. The style's intensity and the base range go to the driver, which
        // has what it needs to set the light from there.
        light->intensity = 0.f;
        light->range = 6.5f;
        driver->light = light;
        driver->lightRange = light->range;
        driver->lightIntensity = st.lightIntensity;
    }
    return root;
}

}  // namespace demolab
