// Putting a burning object out piece by piece, re-lighting it, resetting it, and removing its
// effects after burn-out.
#include <glm/geometric.hpp>

#include "common/RunStats.h"
#include "fire/FireStats.h"
#include "fire/FireTrigger.h"
#include "fire/FlameEngine.h"
#include "fire/FlameEventInvoker.h"
#include "fire/FlammableObject.h"
#include "fire/ShaderLookup.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/vfx/VisualEffect.h"

namespace demolab {

namespace {
constexpr float kMinPutOutRadius = 0.05f;  // smaller areas do not count
constexpr float kFarOutsideFactor = 3.f;   // hits this many start radii outside abandon the area
constexpr float kRecentreShare = 0.2f;     // share of the way an edge hit pulls the area's centre
constexpr float kRemovalDelay_s = 7.f;     // after burn-out, effects go or the object resets
constexpr float kFadePushPerIncrement = 0.25f;
}  // namespace

// Each hit starts, shifts or grows a single put-out area, and the size of that area decides
// whether the fire is out. The centre is kept in local space so the area travels with the object.
void FlammableObject::IncrementalExtinguish(const Vector3& position, float startRadius,
                                            float radiusIncrement) {
    if (!onFire) return;
    if (FlameEventInvoker* inv = flameEventInvoker.get()) inv->BeingExtinguished.Invoke();
    // Besides marking a recent hit for UpdateVFX, a positive cool-down makes UpdateFlameShader dim
    // the glow.
    curBackSpreadCoolDown_s = backSpreadCoolDown_s;

    const Vector3 h = transform()->InverseTransformPoint(position);
    const Vector3 c = putOutAreaCenter;
    const float r = putOutRadius;
    Vector3 centre = c;
    float radius = r;
    const float dist = glm::length(h - c);
    // A first hit, or one far outside, starts a new area. With r = 1 and startRadius = 0.5 that
    // means any hit more than 2.5 from the centre.
    if (r < kMinPutOutRadius || dist - r > kFarOutsideFactor * startRadius) {
        centre = h;
        radius = startRadius;
    } else if (dist > r - startRadius) {
        // The hit's circle reaches past the edge: pull the area toward it and grow it by as much.
        const float m = dist + startRadius - r;
        // With r = 1, startRadius = 0.5 and dist = 1.2, m is 0.7, so the centre moves 0.14 and the
        // radius becomes 1.14. Growing by exactly the distance moved keeps the whole old area
        // covered. dist <= m holds whenever r <= startRadius, which also catches a dist of 0
        // before the division.
        const Vector3 target = dist <= m ? h : c + (h - c) / dist * m;
        centre = c + kRecentreShare * (target - c);
        radius = r + glm::length(centre - c);
    } else {
        // A hit well inside leaves the centre alone and adds the fixed increment.
        radius = r + radiusIncrement;
    }
    putOutAreaCenter = centre;
    putOutRadius = radius;

    const Vector3 worldCentre = GetPutOutCenter();
    for (const Ref<VisualEffect>& f : fires)
        if (VisualEffect* fx = f.get()) {
            fx->SetFloat("PutOutArea_radius", putOutRadius);
            fx->SetVector3("PutOutArea_center", worldCentre);
        }
    if (!fires.empty())
        if (VisualEffect* first = fires.front().get()) {
            // One burst per hit is enough, so only the first effect steams, at the point that was
            // struck.
            first->SetVector3("SteamPos", position);
            first->SendEvent("SteamBurst");
        }

    // The area must outgrow half the object's size times its toughness: size 4 and toughness 1
    // need a radius above 2.
    if (putOutRadius > approxSize * fullExtinguishToughness * 0.5f) {
        if (onFireTimer < burnOutStart_s) {
            extinguished = true;
            // Moving the timer just past burnOutStart_s starts the fade, since the effect and
            // shader updates read their phase from it. It also makes the test above fail from now
            // on, so the count and the event come once per burn.
            onFireTimer = burnOutStart_s + 0.1f;
            if (FireStats* stats = RunStats::Find<FireStats>()) ++stats->extinguished;
            if (FlameEventInvoker* inv = flameEventInvoker.get()) inv->Extinguished.Invoke();
        } else {
            // Hits during the fade push the timer on slightly, bringing the end of the fade and
            // the removal closer.
            onFireTimer += radiusIncrement * kFadePushPerIncrement * Time::fixedDeltaTime;
        }
    }
}

Vector3 FlammableObject::GetPutOutCenter() const {
    return transform()->TransformPoint(putOutAreaCenter);
}

void FlammableObject::RemovalCheck() {
    // A burn-out start of 10 s and a length of 4 s put this moment at 21 s. ResetObj sets the
    // timer to 0, so a reset object does not come through here again until it has burnt once more.
    if (onFireTimer <= burnOutStart_s + burnOutLength_s + kRemovalDelay_s) return;
    if (IsReignitable()) {
        ResetObj();
        // Later burns see this flag and leave the charring and the blended colours as the first
        // burn made them.
        reIgnited = true;
        if (FireStats* stats = RunStats::Find<FireStats>()) ++stats->resets;
        return;
    }
    if (fires.empty() && fireTriggers.empty()) return;
    DestroyEffectsAndTriggers();
    if (FireStats* stats = RunStats::Find<FireStats>()) ++stats->removals;
}

// Clears the state of the burn and its effects but not the materials; ResetMaterialFromFlame
// restores those.
void FlammableObject::ResetObj() {
    onFire = false;
    extinguished = false;
    burntOut = false;
    fireSpread = 0.f;
    onFireTimer = 0.f;
    putOutRadius = 0.f;
    putOutAreaCenter = Vector3(0.f);
    DestroyEffectsAndTriggers();
}

void FlammableObject::ResetMaterialFromFlame() {
    FlameEngine* fe = FlameEngine::Lookup();
    if (!fe) return;
    for (auto& [matKey, props] : originalMaterialValues) {
        MeshRenderer* rend = props.renderer.get();
        if (!rend) continue;
        // The key names a material instance of this renderer; find it among the live slots.
        for (const MaterialPtr& m : rend->sharedMaterials) {
            // A material's address can be reused after it is freed, so the saved weak pointer must
            // also lead to this same material before old values are written to it.
            if (m.get() != matKey || props.material.lock() != m) continue;
            Material& mat = *m;
            // Materials of the fire shader have no saved values; zero in these three properties is
            // their unburnt look.
            if (fe->IsFlameableShader(mat)) {
                mat.SetFloat("Fire_spread", 0.f);
                mat.SetFloat("Fire_bright", 0.f);
                mat.SetFloat("Charred_wood_blend", 0.f);
            } else {
                // An empty name means the property was absent when the originals were saved, so
                // there is nothing to put back.
                if (!props.originalMainColorName.empty() &&
                    ShaderLookup::HasProperty(mat, props.originalMainColorName))
                    mat.SetColor(props.originalMainColorName, props.originalMainColor);
                if (!props.originalEmissionColorName.empty() &&
                    ShaderLookup::HasProperty(mat, props.originalEmissionColorName))
                    mat.SetColor(props.originalEmissionColorName, props.originalEmissionColor);
                for (const auto& [name, v] : props.originalNameFloatPairs) mat.SetFloat(name, v);
            }
        }
    }
}

}  // namespace demolab
