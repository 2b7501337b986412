#pragma once
// Fire lights within a budget. The renderer shades with a handful of point lights, and a big
// fire has hundreds of flames that each carry one, so every frame the budget keeps the lights
// nearest the camera that stand apart from each other, widens each kept light's reach over the
// fire around it, and switches the rest off.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class Light;

class FireLightBudget : public Component {
    DEMOLAB_COMPONENT(FireLightBudget)
  public:
    static FireLightBudget* instance;

    int maxLights = 6;             // full graphics; the renderer has 8 and the scene keeps 2
    int maxLightsLowered = 2;      // lowered graphics
    float clusterRadius = 3.5f;    // units: lights closer than this to a kept one merge into it
    float maxRangeBoost = 1.8f;    // a kept light's range grows with the fire it stands for

    // Flame lights join while their effect lives; the budget forgets dead ones by itself.
    static void Register(Light* l, float baseRange);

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
};

}  // namespace demolab
