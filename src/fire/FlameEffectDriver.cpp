#include "fire/FlameEffectDriver.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "fire/FireBudget.h"
#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/vfx/ParticleSystem.h"
#include "platform/vfx/VisualEffect.h"

namespace demolab {

namespace {
constexpr float kUnitBoxArea = 6.f;  // surface of a unit cube: emission 1 there
constexpr float kMinArea = 0.35f, kMaxArea = 7.f;
constexpr float kFarFade = 0.25f;         // emission share left at the culling distance
constexpr float kFrontSoftening = 0.35f;  // units: the front's edge flickers this much
constexpr int kEmberBurst = 12;           // embers per burst at multiplier 1
constexpr int kFlameBurst = 10;
}  // namespace

void FlameEffectDriver::Start() {
    if (Light* l = light.get()) FireBudget::Register(l, lightRange);
}

void FlameEffectDriver::Update() {
    VisualEffect* fx = effect.get();
    if (!fx) return;
    // Property slots are looked up once, not by name every frame.
    if (slots_.Bind(fx)) {
        areaFactor_ = fx->FloatSlot("_AreaFactor");
        lodFade_ = fx->FloatSlot("_LodFade");
        sizeNoise_ = fx->FloatSlot("_SizeNoise");
        flameTint_ = fx->Vector4Slot("_FlameTint");
    }
    const FlameSlots& s = slots_;
    const float dt = Time::deltaTime;
    clock_ += dt;
    // The effect stands where its box is: particles sort and the light shines from there.
    const Vector3 boxCentre = SlotValue(s.boxCenter);
    transform()->SetPosition(boxCentre);

    // The front: a sphere around the spread centre; its edge wavers so it does not read as a ball.
    const Vector3 centre = SlotValue(s.spreadCenter);
    const float radius =
        SlotValue(s.spreadRadius) + kFrontSoftening * (PerlinNoise(clock_ * 2.f, 3.f) - 0.5f);
    const Vector3 putOutCentre = SlotValue(s.putOutCenter);
    const float putOut = SlotValue(s.putOutRadius);
    for (const Ref<ParticleSystem>& r : masked)
        if (ParticleSystem* ps = r.get()) {
            ps->emitIncludeCenter = centre;
            ps->emitIncludeRadius = std::max(0.f, radius);
            ps->emitExcludeCenter = putOutCentre;
            ps->emitExcludeRadius = putOut >= 0.05f ? putOut : 0.f;
        }

    // More box, more fire: emission follows the surface, within limits.
    const Vector3 size = SlotValue(s.boxSize);
    const float area = 2.f * (size.x * size.y + size.y * size.z + size.z * size.x);
    const float areaFactor = std::clamp(area / kUnitBoxArea, kMinArea, kMaxArea);
    SetSlot(areaFactor_, areaFactor);

    // Distance fade: full up to LODMaxDist, down to a quarter at CullingDist, nothing beyond.
    float fade = 1.f;
    if (const Camera* cam = Camera::main()) {
        const float d = glm::length(cam->transform()->position() - boxCentre);
        const float near = SlotValue(s.lodMaxDist), far = std::max(SlotValue(s.cullingDist), near + 0.01f);
        if (d >= far)
            fade = 0.f;
        else if (d > near)
            fade = 1.f - (1.f - kFarFade) * (d - near) / (far - near);
    }
    // The shared particle budget, and nothing at all beyond the culling distance.
    SetSlot(lodFade_, fade * FireBudget::EmissionScale());
    int liveParticles = 0;
    for (const Ref<ParticleSystem>& r : masked)
        if (ParticleSystem* ps = r.get()) liveParticles += ps->particleCount();
    FireBudget::CountParticles(liveParticles);

    // The box breathes within its size range, at the flames' liveliness.
    const Vector2 range = SlotValue(s.sizeChangeRange);
    const float live = SlotValue(s.livelinessSpeed);
    const float n = PerlinNoise(clock_ * std::max(0.1f, live), 11.f);
    SetSlot(sizeNoise_, range.x + (range.y - range.x) * n);

    // Blend between the template's own colours and the object's flame colour.
    const Vector4 fc = SlotValue(s.flameColor);
    const float blend = std::clamp(SlotValue(s.flameColorBlend), 0.f, 1.f);
    SetSlot(flameTint_, Vector4(1.f) + (fc - Vector4(1.f)) * blend);

    const float live01 = SlotValue(s.burnOutMultiplier) * SlotValue(s.fireParticleMultiplier) * fade;
    if (Light* l = light.get()) {
        const float flicker = 0.75f + 0.5f * PerlinNoise(clock_ * 6.f, 5.f);
        l->intensity = lightIntensity * std::min(1.f, live01) * flicker * std::min(1.f, areaFactor);
    }
    if (ParticleSystem* e = embers.get()) {
        const Vector2 delay = SlotValue(s.embersBurstDelay);
        if (nextEmberBurst_ < 0.f)
            nextEmberBurst_ = clock_ + Random::Range(delay.x, std::max(delay.x, delay.y));
        if (clock_ >= nextEmberBurst_) {
            const int count = static_cast<int>(
                std::lround(kEmberBurst * SlotValue(s.embersBurstMultiplier) * live01 * areaFactor));
            if (count > 0 && e->isEmitting()) e->Emit(count);
            nextEmberBurst_ = clock_ + Random::Range(delay.x, std::max(delay.x, delay.y));
        }
    }
    if (ParticleSystem* f = flames.get()) {
        const Vector2 delay = SlotValue(s.burstDelayRange);
        if (delay.y > 0.f) {
            if (nextFlameBurst_ < 0.f) nextFlameBurst_ = clock_ + Random::Range(delay.x, delay.y);
            if (clock_ >= nextFlameBurst_) {
                const int count = static_cast<int>(std::lround(kFlameBurst * live01));
                if (count > 0 && f->isEmitting()) f->Emit(count);
                nextFlameBurst_ = clock_ + Random::Range(delay.x, delay.y);
            }
        }
    }
}

}  // namespace demolab
