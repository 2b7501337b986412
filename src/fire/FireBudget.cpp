/*
 * Makes one pass per LateUpdate over two things flame effects hand in through the static instance:
 * particle counts and lights. The count steers an emission share that effects read back through
 * EmissionScale, which closes a feedback loop. The lights are then sorted by distance to the
 * camera, gathered around the nearer ones, and switched on or off.
 */
#include "fire/FireBudget.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "common/RunStats.h"
#include "fire/FireStats.h"
#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Transform.h"
#include "platform/render/QualitySettings.h"

namespace demolab {

FireBudget* FireBudget::instance = nullptr;

namespace {
constexpr float kDarkIntensity = 0.02f;  // lights this dim (burnt out, culled) never count
}

void FireBudget::Awake() {
    instance = this;
}

// Clears the pointer only while it still names this component, so destroying an older budget
// leaves a newer one in charge.
void FireBudget::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// Without a live budget the light is not recorded, and its range and on/off state are left alone.
void FireBudget::Register(Light* l, float baseRange) {
    if (!l) return;
    if (instance) {
        instance->lights_.push_back({l, baseRange});
        return;
    }
}

void FireBudget::LateUpdate() {
    // Particles: steer the shared emission share so the live count settles at the budget. Live
    // particles follow emission with their lifetime's lag, so the share moves gently.
    const int particleBudget =
        QualitySettings::GetQualityLevel() == QualitySettings::kLowered ? maxParticlesLowered : maxParticles;
    const float load =
        counted_ > 0 ? static_cast<float>(counted_) / static_cast<float>(std::max(1, particleBudget)) : 0.f;
    // With a share of 1 and 20000 particles against a budget of 10000, the load is 2 and the
    // target 0.5; the next line goes a fifth of the way, to 0.9. The floor of 0.05 keeps emission
    // from reaching zero.
    const float target = load > 0.f ? std::clamp(emissionScale_ / load, 0.05f, 1.f) : 1.f;
    emissionScale_ += (target - emissionScale_) * 0.2f;
    if (FireStats* stats = RunStats::Find<FireStats>()) stats->particles = static_cast<int>(counted_);
    counted_ = 0;

    // Dead lights go first, because the loop below dereferences every entry.
    std::erase_if(lights_, [](const Entry& e) { return !e.light; });
    const Camera* cam = Camera::main();
    const Vector3 eye = cam ? cam->transform()->position() : Vector3(0.f);
    struct Candidate {
        Entry* e;
        Vector3 pos;
        float dist;
    };
    std::vector<Candidate> cands;
    cands.reserve(lights_.size());
    for (Entry& e : lights_) {
        Light* l = e.light.get();
        // Drops an earlier frame's boost, which a light not kept this time would otherwise carry
        // on.
        l->range = e.baseRange;
        if (!l->gameObject()->activeInHierarchy() || l->intensity <= kDarkIntensity) {
            if (l->enabled()) l->set_enabled(false);
            continue;
        }
        const Vector3 p = l->transform()->position();
        cands.push_back({&e, p, glm::length(p - eye)});
    }
    // Nearest first, because the loop below hands out the budget in this order.
    std::sort(cands.begin(), cands.end(),
              [](const Candidate& a, const Candidate& b) { return a.dist < b.dist; });
    const int budget =
        QualitySettings::GetQualityLevel() == QualitySettings::kLowered ? maxLightsLowered : maxLights;
    std::vector<size_t> kept;
    std::vector<int> merged;
    for (size_t i = 0; i < cands.size(); ++i) {
        size_t owner = SIZE_MAX;
        for (size_t k = 0; k < kept.size(); ++k)
            if (glm::length(cands[kept[k]].pos - cands[i].pos) < clusterRadius) {
                owner = k;
                break;
            }
        // A light near a kept one joins it even when the budget is spent; one that stands alone is
        // then switched off and widens nobody.
        if (owner == SIZE_MAX && static_cast<int>(kept.size()) < budget) {
            kept.push_back(i);
            merged.push_back(1);
            continue;
        }
        if (owner != SIZE_MAX) ++merged[owner];
        Light* l = cands[i].e->light.get();
        if (l->enabled()) l->set_enabled(false);
    }
    for (size_t k = 0; k < kept.size(); ++k) {
        Entry* e = cands[kept[k]].e;
        Light* l = e->light.get();
        if (!l->enabled()) l->set_enabled(true);
        // Three merged lights give sqrt(3), about 1.73 times the range; four would give 2 and are
        // cut to 1.8 by default. A lone light counts 1 and keeps its base range.
        l->range = e->baseRange * std::min(maxRangeBoost, std::sqrt(static_cast<float>(merged[k])));
    }
    used_ = static_cast<int>(kept.size());
    if (FireStats* stats = RunStats::Find<FireStats>()) stats->lightsUsed = used_;
}

}  // namespace demolab
