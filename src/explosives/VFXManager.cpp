/*
 * Works out a weight for each new explosion effect, starting at 1 and multiplied down by the
 * effects on the list and then by camera distance. Effects that end with a weight above 0 join the
 * list and so count against later ones.
 */
#include "explosives/VFXManager.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "explosives/ExplosionVisualization.h"
#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"

namespace demolab {

VFXManager* VFXManager::instance = nullptr;

void VFXManager::Awake() {
    instance = this;
}

void VFXManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

float VFXManager::ExplosionApprove(ExplosionVisualization* expl) {
    if (!expl) return 0.f;
    float w = 1.f;
    for (const Ref<ExplosionVisualization>& ref : explosionVisualList) {
        ExplosionVisualization* v = ref.get();
        if (!v) continue;
        if (v == expl) {
            Log::Error("Similar");
            continue;
        }
        const float d = glm::length(v->position - expl->position);
        // The overlap formula divides by d, so an effect at exactly the same point is left out of
        // the sum.
        if (d == 0.f) continue;
        // A listed effect of radius 4 costs 2 / 75, leaving about 0.97 of the weight, wherever it
        // is.
        w *= 1.f - std::sqrt(std::max(v->radius, 0.f)) / kOnScreenCost;
        if (d <= v->radius + expl->radius) {
            const float own = expl->radius > 0.f ? expl->radius : 1e-3f;
            // Two effects of radius 2 that are 4 apart, the older with Weight() 2, give k = 0.4,
            // so the newcomer keeps 1 - sqrt(0.4), about 0.37.
            const float k = (v->radius + expl->radius) / d * (v->Weight() * v->radius / own) * kOverlapCost;
            w *= std::clamp(1.f - std::sqrt(std::max(k, 0.f)), 0.f, 1.f);
            if (w <= 0.f) {
                ++stats.refused;
                return 0.f;
            }
        }
    }
    float c = 0.f;
    if (Camera* cam = Camera::main())
        c = glm::length(expl->position - cam->transform()->position()) - 2.f * expl->radius;
    // Within twice its radius of the camera, or without a main camera, an effect loses nothing
    // here. At c = 100 it keeps about 0.62.
    c = std::clamp(c, 0.f, 99999.f);
    w *= 1.f - std::pow(c, kCameraFalloffPower) / kCameraFalloffScale;
    if (w > 0.f) {
        explosionVisualList.emplace_back(expl);
        ++stats.shown;
    } else {
        ++stats.refused;
    }
    return w;
}

void VFXManager::RemoveExplosion(ExplosionVisualization* expl) {
    std::erase_if(explosionVisualList,
                  [expl](const Ref<ExplosionVisualization>& r) { return !r || r.get() == expl; });
}

std::shared_ptr<const EmberAsset> VFXManager::GetEmbers(int /*count*/) const {
    return embers.empty() ? nullptr : embers.front();
}

}  // namespace demolab
