#pragma once
// Fire within a budget. The renderer shades with a handful of point lights, and a big fire has
// hundreds of flames that each carry one, so every frame the budget keeps the lights nearest the
// camera that stand apart from each other, widens each kept light's reach over the fire around
// it, and switches the rest off. Likewise the flames' particles: when all fires together hold
// more than the budget, every flame effect emits less, so a burning village costs what a few
// burning houses cost.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class Light;

class FireBudget : public Component {
    DEMOLAB_COMPONENT(FireBudget)
  public:
    static FireBudget* instance;

    int maxLights = 6;           // full graphics; the renderer has 8 and the scene keeps 2
    int maxLightsLowered = 2;    // lowered graphics
    float clusterRadius = 3.5f;  // units: lights closer than this to a kept one merge into it
    float maxRangeBoost = 1.8f;  // a kept light's range grows with the fire it stands for

    int maxParticles = 10000;        // live fire particles at full graphics
    int maxParticlesLowered = 5000;  // lowered graphics

    // Flame lights join while their effect lives; the budget forgets dead ones by itself.
    static void Register(Light* l, float baseRange);
    // Emission share every flame effect applies this frame (1 within budget), and the particles
    // each effect reports for the next frame's share.
    static float EmissionScale() { return instance ? instance->emissionScale_ : 1.f; }
    static void CountParticles(int n) {
        if (instance) instance->counted_ += n;
    }

    int lightsUsed() const { return used_; }

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

  private:
    struct Entry {
        Ref<Light> light;
        float baseRange;
    };
    std::vector<Entry> lights_;
    int used_ = 0;
    float emissionScale_ = 1.f;
    long long counted_ = 0;
};

}  // namespace demolab
