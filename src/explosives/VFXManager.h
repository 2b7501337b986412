#pragma once
// Keeps the explosion effects that are shown and weighs every new one: each effect already on
// screen lowers its weight a little (big ones more), overlapping ones lower it more, and effects far
// from the camera are refused. A chain of blasts thereby shows a few strong effects, not dozens.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class ExplosionVisualization;
struct EmberAsset;

class VFXManager : public Component {
    DEMOLAB_COMPONENT(VFXManager)
  public:
    static VFXManager* instance;

    std::vector<std::shared_ptr<const EmberAsset>> embers;  // ember looks; only the first is used
    std::vector<Ref<ExplosionVisualization>> explosionVisualList;

    // Beyond twice its radius plus this many units (60^(1/0.68), about 412) an effect weighs nothing.
    static constexpr float kCameraFalloffScale = 60.f;
    static constexpr float kCameraFalloffPower = 0.68f;
    static constexpr float kOnScreenCost = 75.f;  // each effect shown costs sqrt(radius) / this
    static constexpr float kOverlapCost = 0.2f;

    // Effects shown and refused over the manager's life (for reports).
    struct Stats {
        long long shown = 0, refused = 0;
    } stats;

    void Awake() override;
    void OnDestroy() override;

    // The weight of a new effect; 0 or less means refused. An approved effect is listed.
    float ExplosionApprove(ExplosionVisualization* expl);
    void RemoveExplosion(ExplosionVisualization* expl);
    std::shared_ptr<const EmberAsset> GetEmbers(int count) const;
};

}  // namespace demolab
