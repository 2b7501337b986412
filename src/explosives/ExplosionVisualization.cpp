/*
 * Plays the visible side of an explosion at a strength set by the VFXManager. SetExplosion asks
 * for a multiplier, then scales embers, effects and light with it, or removes the object when
 * refused. From then on Update fades the light, Weight reports how much the explosion still
 * counts, and Dissolver takes the object away.
 */
#include "explosives/ExplosionVisualization.h"

#include <algorithm>
#include <cmath>

#include "explosives/BlastClock.h"
#include "explosives/EmberAsset.h"
#include "explosives/VFXManager.h"
#include "explosives/VolumeController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/vfx/VisualEffect.h"

namespace demolab {

void ExplosionVisualization::SetExplosion(float _radius, float /*duratione*/) {
    position = transform()->position();
    stTime = BlastClock();
    radius = _radius;
    // Works on the object's own duration, not on the argument: 1 becomes (0.75 - 0.1) * 0.8 =
    // 0.52. A second call would shorten it again.
    duration = (duration > 0.2f ? duration * 0.75f - 0.1f : duration * 0.6f) * 0.8f;

    // The bang outlives the flash and has its own limiter: it leaves the effect's tree first.
    for (VolumeController* vc : GetComponentsInChildren<VolumeController>(true))
        if (vc->gameObject() != gameObject()) vc->transform()->SetParent(transform()->parent(), true);

    // Start time, radius and duration are set before this, because the manager receives this
    // object and Weight depends on them.
    multiplier = VFXManager::instance ? VFXManager::instance->ExplosionApprove(this) : 1.f;
    // When refused, only the effect goes; the sound objects moved out above are no longer its
    // children.
    if (multiplier <= 0.f) {
        Destroy(gameObject());
        return;
    }
    setOff_ = true;
    curve = Curve{{{0.f, 1.f}, {1.f, 0.5f}}};

    if (VisualEffect* embers = embersVF.get()) {
        // Radius 3 at multiplier 1 gives 4^1.7 * 25, cut to 263, plus 20: 283 embers. The 20 is
        // the least there can be.
        const int n = static_cast<int>(std::pow(radius + 1.f, 1.7f) * multiplier * 25.f) + 20;
        if (VFXManager::instance)
            if (auto asset = VFXManager::instance->GetEmbers(n))
                for (ParticleSystem* ps : embers->GetComponentsInChildren<ParticleSystem>(true))
                    asset->ApplyTo(*ps);
        embers->SetFloat("count", static_cast<float>(n));
        embers->SetFloat("speedMult", radius * 1.5f + 2.f);
        // A lower multiplier means fewer but larger embers: 1 gives 0.75, 0.5 gives 2.75, and
        // below about 0.19 the size stays at 4.
        embers->SetFloat("size", std::clamp(multiplier * -4.f + 5.f - 0.25f, 0.7f, 4.f));
        embers->SetFloat("lifeTime", (duration + 0.1f) * 1.1f);
    }
    for (const Ref<VisualEffect>& ref : {trailsVF, embersVF, smokeVF})
        if (VisualEffect* fx = ref.get()) {
            // Values are set before the bindings are applied and the effect plays, so it starts
            // with them.
            fx->SetFloat("radius", radius);
            fx->SetFloat("weight", multiplier);
            fx->ApplyBindings();
            fx->Play();
        }
    if (Light* l = mylight.get()) {
        l->range = lightRange * (radius + 1.f);
        l->intensity = lightIntensity * multiplier;
        l->set_enabled(true);
    }
    StartRoutine(Dissolver((duration + kDissolveExtra) * 2.f));
}

float ExplosionVisualization::Weight() const {
    const float left = stTime + duration - BlastClock();
    if (left <= 0.f || duration <= 0.f) return 0.f;
    return radius * multiplier * left / duration;
}

void ExplosionVisualization::Update() {
    Light* l = mylight.get();
    if (!l || !setOff_ || !l->enabled()) return;
    // A duration of 0 counts as finished, which turns the light off at once and avoids dividing by
    // zero.
    const float k = duration > 0.f ? (BlastClock() - stTime) / duration : 1.f;
    if (k >= 1.f) {
        l->set_enabled(false);
        return;
    }
    // A flash: bright at once, then down with the curve and the square of the time left.
    l->intensity = lightIntensity * multiplier * curve.Evaluate(k) * (1.f - k) * (1.f - k);
}

Routine ExplosionVisualization::Dissolver(float time) {
    co_await WaitForSeconds(time);
    // The manager was handed this object for approval, so it is told before the object goes.
    if (VFXManager::instance) VFXManager::instance->RemoveExplosion(this);
    Destroy(gameObject());
}

}  // namespace demolab
