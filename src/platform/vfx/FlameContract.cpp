/*
 * Sets up the named properties and the steam event that flame effects share, and gives fast access
 * to them. An effect is first given its properties by ExposeFlameContract and its steam by
 * AddSteamBurst; FlameSlots::Bind then resolves the names to pointers for code that writes every
 * frame. The property names are the link between these steps, so a name changed in one place has
 * to change in the other.
 */
#include "platform/vfx/FlameContract.h"

#include "platform/core/GameObject.h"
#include "platform/vfx/ParticleSystem.h"
#include "platform/vfx/VisualEffect.h"

namespace demolab {

namespace {
constexpr float kAnyDistance = 10000.f;  // a front or put-out centre that reaches nowhere yet
constexpr int kSteamPuff = 25;           // particles a "SteamBurst" emits at multiplier 1
}  // namespace

void ExposeFlameContract(VisualEffect& fx, const FlameContractDefaults& d) {
    fx.ExposeFloat("FireParticleMultiplier", 1.f);
    fx.ExposeFloat("FireVFXMultiplier", 1.f);
    fx.ExposeFloat("FlameLength", d.flameLength);
    fx.ExposeFloat("FlameSpeed", 1.f);
    fx.ExposeFloat("FlameLiveliness", 1.f);
    fx.ExposeFloat("WindMultiplier", 1.f);
    fx.ExposeFloat("FlameLivelinessSpeed", 1.f);
    fx.ExposeFloat("FlameParticleSize", 1.f);
    fx.ExposeVector2("SizeChangeRange", {1.f, 1.f});
    fx.ExposeVector2("BurstDelayRange", d.burstDelayRange);
    fx.ExposeFloat("CullingDist", d.cullingDist);
    fx.ExposeFloat("LODMaxDist", d.lodMaxDist);
    fx.ExposeVector4("FlameColor", {1.f, 1.f, 1.f, 1.f});
    fx.ExposeFloat("FlameColorBlend", d.flameColorBlend);
    fx.ExposeVector4("SmokeColor", {1.f, 1.f, 1.f, 1.f});
    fx.ExposeFloat("SmokeAlpha", 1.f);
    fx.ExposeFloat("SmokeVFXMultiplier", 1.f);
    fx.ExposeFloat("SmokeParticleSize", 1.f);
    fx.ExposeFloat("EmbersVFXMultiplier", 1.f);
    fx.ExposeFloat("EmbersBurstVFXMultiplier", 1.f);
    fx.ExposeFloat("EmbersParticleSize", 1.f);
    fx.ExposeVector2("EmbersBurstDelayMinMax", d.embersBurstDelay);
    fx.ExposeVector3("Spread_center", d.position);
    fx.ExposeFloat("Spread_radius", kAnyDistance);
    fx.ExposeVector3("Box_center", d.position);
    fx.ExposeVector3("Box_size", {1.f, 1.f, 1.f});
    fx.ExposeVector3("Rotation", {0.f, 0.f, 0.f});
    // Far below the scene and with radius zero, so no part of the fire counts as put out until
    // both are written.
    fx.ExposeVector3("PutOutArea_center", {0.f, -kAnyDistance, 0.f});
    fx.ExposeFloat("PutOutArea_radius", 0.f);
    fx.ExposeVector3("WindForce", {0.f, 0.f, 0.f});
    fx.ExposeFloat("BurnOutMultiplier", 1.f);
    fx.ExposeVector3("SteamPos", d.position);
}

ParticleSystem* AddSteamBurst(VisualEffect& fx, GameObject* root) {
    GameObject* go = GameObject::Create("Steam", root->transform());
    auto* steam = go->AddComponent<ParticleSystem>();
    // In world space a puff stays where it was released, even if the burning object moves on.
    steam->simulationSpace = ParticleSimulationSpace::World;
    steam->playOnAwake = false;
    // The system has no emission of its own; particles come only from the event. They still move
    // and fade although it never plays, because Simulate ties only its own emission to playing.
    steam->rateOverTime = 0.f;
    steam->shape = ParticleShape::Sphere;
    steam->shapeRadius = 0.3f;
    steam->startLifetime = {1.f, 1.8f};
    steam->startSpeed = {1.f, 2.5f};
    steam->startSize = {0.4f, 0.8f};
    // Negative, so the steam rises, at 0.1 * 9.81 = 0.981 units per second squared before drag.
    steam->gravityModifier = -0.1f;
    steam->drag = 1.f;
    // A puff of start size 0.4 grows from 0.24 to 1.0 while the colour below fades its alpha from
    // 0.6 to nothing.
    steam->sizeOverLifetime = Curve::Linear(0.6f, 2.5f);
    steam->colorOverLifetime.keys = {{0.f, {0.9f, 0.92f, 0.95f, 0.6f}}, {1.f, {0.9f, 0.92f, 0.95f, 0.f}}};
    steam->blendMode = ParticleBlendMode::Alpha;
    steam->texture = "Smoke";
    // The effect emits through this pointer, so the steam system has to live as long as the effect
    // can receive the event.
    fx.eventActions.push_back({"SteamBurst", steam, VfxAction::Emit, kSteamPuff, "SteamPos"});
    return steam;
}

bool FlameSlots::Bind(VisualEffect* fx) {
    // The address alone is not enough, since a new effect may be created where a destroyed one
    // lay; slot and generation tell them apart. The version changes when more is exposed, after
    // which the old pointers may no longer hold.
    if (fx == fx_ && fx && fx->slot() == slot_ && fx->generation() == gen_ && fx->exposeVersion() == version_)
        return false;
    *this = FlameSlots{};
    // The slots are all null by now, so SlotValue reads zero and SetSlot writes nothing. A null
    // effect reports true on each call.
    if (!fx) return true;
    fx_ = fx;
    slot_ = fx->slot();
    gen_ = fx->generation();
    version_ = fx->exposeVersion();
    fireParticleMultiplier = fx->FloatSlot("FireParticleMultiplier");
    burnOutMultiplier = fx->FloatSlot("BurnOutMultiplier");
    spreadRadius = fx->FloatSlot("Spread_radius");
    spreadCenter = fx->Vector3Slot("Spread_center");
    boxCenter = fx->Vector3Slot("Box_center");
    boxSize = fx->Vector3Slot("Box_size");
    rotation = fx->Vector3Slot("Rotation");
    putOutCenter = fx->Vector3Slot("PutOutArea_center");
    putOutRadius = fx->FloatSlot("PutOutArea_radius");
    windForce = fx->Vector3Slot("WindForce");
    cullingDist = fx->FloatSlot("CullingDist");
    lodMaxDist = fx->FloatSlot("LODMaxDist");
    sizeChangeRange = fx->Vector2Slot("SizeChangeRange");
    livelinessSpeed = fx->FloatSlot("FlameLivelinessSpeed");
    flameColor = fx->Vector4Slot("FlameColor");
    flameColorBlend = fx->FloatSlot("FlameColorBlend");
    burstDelayRange = fx->Vector2Slot("BurstDelayRange");
    embersBurstDelay = fx->Vector2Slot("EmbersBurstDelayMinMax");
    embersBurstMultiplier = fx->FloatSlot("EmbersBurstVFXMultiplier");
    return true;
}

}  // namespace demolab
