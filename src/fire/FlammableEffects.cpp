// The per-frame life of a burning object's flame effects, fire sounds and lights.
#include <algorithm>
#include <glm/geometric.hpp>

#include "fire/FireTrigger.h"
#include "fire/FlameEngine.h"
#include "fire/FlameLightFlicker.h"
#include "fire/FlammableObject.h"
#include "fire/WindRetrieve.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/vfx/VisualEffect.h"

namespace demolab {

Vector3 WrappedEulerDegrees(const Quaternion& q);  // FlammableObject.cpp

namespace {
constexpr float kSoundNoiseDip = 0.1f;    // the crackle's loudness wanders by this much
constexpr float kSoundNoiseSpeed = 0.5f;  // noise samples per second of burning
constexpr float kMaxSoundStart_s = 10.f;  // sounds start at a random point of the loop
constexpr float kMinPitch = 0.7f, kMaxPitch = 1.5f;
constexpr float kMinPutOutRadius = 0.05f;
}  // namespace

// Writes the object's tuning to one effect. UpdateVFX repeats this each frame when
// modifyFlamesOnRuntime is set, so edits show on a fire that is already burning. Without an engine
// the fallbacks are multiplier 1, cull distance 100 and fade share 0.2.
void FlammableObject::SetupFireConstants(VisualEffect* fx) const {
    const FlameEngine* fe = FlameEngine::Lookup();
    const float globalMult = fe ? fe->globalFireVFXMultiplier : 1.f;
    const float cull = fe ? fe->flameLodCullDistance : 100.f;
    const float fadeShare = fe ? fe->flameLodStartToFadePercentage : 0.2f;
    fx->SetFloat("FireParticleMultiplier", globalMult);
    fx->SetFloat("FireVFXMultiplier", flameVFXMultiplier);
    fx->SetFloat("FlameLength", flameLength * 0.25f);
    fx->SetFloat("FlameSpeed", flameEnvironmentalSpeed);
    fx->SetFloat("FlameLiveliness", flameLiveliness);
    fx->SetFloat("WindMultiplier", windForceMultiplier);
    fx->SetFloat("FlameLivelinessSpeed", flameLivelinessSpeed);
    fx->SetFloat("FlameParticleSize", flameParticleSize);
    fx->SetVector2("SizeChangeRange", flameAreaNoiseMinMaxMultiplier);
    fx->SetVector2("BurstDelayRange", flameBurstDelayMinMax);
    fx->SetFloat("CullingDist", cull);
    // The share is a fraction, not a percentage: 100 * 0.2 puts this distance at 20.
    fx->SetFloat("LODMaxDist", cull * fadeShare);
    // Intensity scales only red, green and blue, so it can push the colour past 1 while alpha
    // keeps its meaning.
    fx->SetVector4("FlameColor",
                   {fireColor.r * colorIntensityMultiplier, fireColor.g * colorIntensityMultiplier,
                    fireColor.b * colorIntensityMultiplier, fireColor.a});
    fx->SetFloat("FlameColorBlend", fireColorBlend);
    fx->SetVector4("SmokeColor", {smokeColor.r * smokeColorIntensity, smokeColor.g * smokeColorIntensity,
                                  smokeColor.b * smokeColorIntensity, smokeColor.a});
    fx->SetFloat("SmokeAlpha", smokeAlpha);
    fx->SetFloat("SmokeVFXMultiplier", smokeVFXMultiplier);
    fx->SetFloat("SmokeParticleSize", smokeParticleSize);
    fx->SetFloat("EmbersVFXMultiplier", embersVFXMultiplier);
    fx->SetFloat("EmbersBurstVFXMultiplier", embersBurstVFXMultiplier);
    fx->SetFloat("EmbersParticleSize", embersParticleSize);
    fx->SetVector2("EmbersBurstDelayMinMax", embersBurstDelayMinMax);
}

float FlammableObject::FireVolume(float v) const {
    // The player's effects volume scales the fire relative to its default.
    constexpr float kDefaultFxVolume = 0.15f;
    // An FXvolume of 0.15 or more gives full loudness and 0.075 gives half. v is clamped as well,
    // so callers may subtract noise and pass a value below zero.
    return std::clamp(v, 0.f, 1.f) * std::clamp(FXvolume / kDefaultFxVolume, 0.f, 1.f);
}

// The timer alone decides the phase: up to S the fire burns, over the next L seconds it fades, and
// after that its multiplier stays 0 until RemovalCheck acts. Entries may be erased during the
// walk, so the index moves on only when an entry is kept.
void FlammableObject::UpdateVFX() {
    FlameEngine* fe = FlameEngine::Lookup();
    if (!fe) return;
    const float t = onFireTimer, S = burnOutStart_s, L = burnOutLength_s;
    const float n = PerlinNoise(kSoundNoiseSpeed * t, 0.f);
    const Vector3 origin = GetFireOrigin();
    auto giveBurntWood = [&] {
        if (MeshRenderer* r = GetComponent<MeshRenderer>())
            if (fe->burntWoodMat) r->SetSharedMaterial(fe->burntWoodMat);
    };

    // With the global multiplier at exactly zero the effect list is left alone, and just the sound
    // and the material swap are handled. matBurnt makes that swap happen once.
    if (fe->globalFireVFXMultiplier == 0.f) {
        if (t > S) {
            if (!matBurnt) {
                matBurnt = true;
                giveBurntWood();
                if (GameObject* s = fireSFXobj.get()) Destroy(s);
            }
            const float m = std::clamp(1.f - (t - S) / L, 0.f, 1.f);
            UpdateSFX(0, std::max(0.f, m - kSoundNoiseDip * n));
        } else {
            // No effect box to measure from: the sound's onset counts from the object itself.
            const float d = glm::length(transform()->position() - origin);
            if (fireSpread > d) UpdateSFX(0, std::clamp(fireSpread - d, 0.f, 1.f) - kSoundNoiseDip * n);
        }
        return;
    }

    const Vector3 putOutCentre = GetPutOutCenter();
    const bool wind = fe->flameWindRetriever && fe->flameWindRetriever->OnUse() && affectedByWind;
    const Vector3 windVel = wind ? fe->flameWindRetriever->GetCurrentWindVelocity() : Vector3(0.f);
    if (fireSlots_.size() < fires.size()) fireSlots_.resize(fires.size());
    for (size_t i = 0; i < fires.size();) {
        VisualEffect* fx = fires[i].get();
        if (!fx) {
            // Its object went with something else (a level rebuilt): forget the entry.
            fires.erase(fires.begin() + static_cast<long>(i));
            if (i < fireSFX.size()) fireSFX.erase(fireSFX.begin() + static_cast<long>(i));
            continue;
        }
        FlameSlots& s = fireSlots_[i];
        // Bind runs for each entry on every pass, because an erase shifts fires while fireSlots_
        // keeps its order and may then hold slots of another effect at this index.
        s.Bind(fx);
        SetSlot(s.spreadRadius, fireSpread);
        if (putOutRadius > 0.f) {
            SetSlot(s.putOutCenter, putOutCentre);
            // IncrementalExtinguish writes the radius straight to the effects at each hit, so it
            // is not repeated here until the back-spread cool-down has run out.
            if (curBackSpreadCoolDown_s <= 0.f) SetSlot(s.putOutRadius, putOutRadius);
        }
        SetSlot(s.spreadCenter, origin);
        // Box fires follow their collider and end with it. Mesh fires skip this block, so a
        // missing collider does not remove them.
        if (!useMeshFire) {
            BoxCollider* b = i < flammableColliders.size() ? flammableColliders[i].get() : nullptr;
            if (!b) {
                // The box is gone: its effect stops and the entry leaves every list; the trigger
                // stays where it is until its object burns out.
                Destroy(fx);
                fires.erase(fires.begin() + static_cast<long>(i));
                if (i < flammableColliders.size())
                    flammableColliders.erase(flammableColliders.begin() + static_cast<long>(i));
                if (i < fireTriggers.size()) fireTriggers.erase(fireTriggers.begin() + static_cast<long>(i));
                if (i < fireSFX.size() && fireSFX[i]) fireSFX.erase(fireSFX.begin() + static_cast<long>(i));
                continue;
            }
            // Centre and rotation are refreshed each frame so the flames stay on a moving object.
            // The size is refreshed only when runtime changes are allowed.
            if (s.boxCenter) {
                const Transform* bt = b->transform();
                *s.boxCenter = bt->TransformPoint(b->center());
                SetSlot(s.rotation, WrappedEulerDegrees(bt->rotation()));
                if (fe->modifyFlamesOnRuntime) SetSlot(s.boxSize, b->size() * bt->lossyScale());
            }
        }
        if (wind) SetSlot(s.windForce, windVel);
        if (fe->modifyFlamesOnRuntime) SetupFireConstants(fx);

        if (t <= S) {
            // The sound swells as the front passes the box centre: with the centre 2 units from
            // the origin and a spread of 2.4, the loudness is 0.4 less the noise dip. Until the
            // front gets there the volume is left as it was.
            const float d = glm::length(SlotValue(s.boxCenter) - origin);
            if (fireSpread > d) UpdateSFX(i, std::clamp(fireSpread - d, 0.f, 1.f) - kSoundNoiseDip * n);
            SetSlot(s.burnOutMultiplier, 1.f);
            ++i;
            continue;
        }
        // This applies as soon as the timer passes S, so such an object goes without a fade. The
        // return is needed because the effects being walked have just been destroyed.
        if (deleteAfterBurnout) {
            DestroyEffectsAndTriggers();
            Destroy(gameObject());
            return;
        }
        giveBurntWood();
        // With S = 10 and L = 4, a timer of 11 gives 0.75. Here t is above S, so an L of 0 divides
        // to infinity and the clamp turns the result into 0.
        const float m = std::clamp(1.f - (t - S) / L, 0.f, 1.f);
        SetSlot(s.burnOutMultiplier, m);
        UpdateSFX(i, std::max(0.f, m - kSoundNoiseDip * n));
        ++i;
    }
}

// An index past the list or a sound that has gone is ignored, so callers can pass an effect's
// index even when fire sounds are off.
void FlammableObject::UpdateSFX(size_t i, float v) {
    if (i >= fireSFX.size()) return;
    if (AudioSource* a = fireSFX[i].get()) a->volume = FireVolume(v);
}

void FlammableObject::SetupSFX(const Vector3& position, Transform* parent) {
    if (!useFireSFX) return;
    // The engine's default is stored in customFireSFX, so later calls use it without another
    // lookup.
    if (!customFireSFX)
        if (FlameEngine* fe = FlameEngine::Lookup()) customFireSFX = fe->defaultFireSFX;
    GameObject* tmpl = customFireSFX.get();
    if (!tmpl) return;
    GameObject* copy = Instantiate(tmpl, parent);
    if (!copy) return;
    fireSFXobj = copy;
    AudioSource* a = copy->GetComponentInChildren<AudioSource>(true);
    curAudio = a;
    if (!a) return;
    a->transform()->SetPosition(position);
    // A random start and pitch keep neighbouring fires from playing the same loop in step.
    a->set_time(Random::Range(0.f, kMaxSoundStart_s));
    a->pitch = Random::Range(kMinPitch, kMaxPitch);
    // Silent until UpdateSFX raises it, which happens once the front arrives.
    a->volume = 0.f;
    fireSFX.emplace_back(a);
}

// Works out each light afresh on every call, so one that was put out can come back on when the
// put-out area no longer covers it.
void FlammableObject::UpdateLights() {
    const Vector3 origin = GetFireOrigin();
    const Vector3 putOut = GetPutOutCenter();
    const bool burning = onFireTimer <= burnOutStart_s;
    for (size_t i = 0; i < flameLights.size();) {
        Light* l = flameLights[i].get();
        if (!l) {
            flameLights.erase(flameLights.begin() + static_cast<long>(i));
            continue;
        }
        const Vector3 p = l->transform()->position();
        // Three conditions must hold: the object still burns, the front has reached the light, and
        // the light is outside the put-out area. With a spread of 3, a light 2 from the origin and
        // 1.5 from the centre of a put-out area of radius 1 is lit.
        const bool lit = burning && fireSpread >= glm::length(p - origin) &&
                         (putOutRadius < kMinPutOutRadius || glm::length(p - putOut) > putOutRadius);
        GameObject* go = l->gameObject();
        if (lit) {
            if (!go->activeSelf()) go->SetActive(true);
        } else if (go->activeSelf()) {
            // A flickering light stays active while it fades, so this branch runs again on later
            // calls. SlowDisable only sets a flag, and repeating it changes nothing; the flicker
            // switches the object off at the end.
            if (FlameLightFlicker* f = go->GetComponent<FlameLightFlicker>())
                f->SlowDisable();
            else
                go->SetActive(false);
        }
        ++i;
    }
}

}  // namespace demolab
