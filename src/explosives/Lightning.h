#pragma once
// The strike of the lightning weapon, on its explosion effect: a bolt of segments from the strike
// point up to the clouds, wandering more the higher it climbs, a flash at the strike point and
// the thunder. Shown for a second.
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class Transform;

class Lightning : public Component {
    DEMOLAB_COMPONENT(Lightning)
  public:
    static constexpr float cloudsH = 55.f;  // world height where the bolt ends
    AudioClipPtr audioClip;                 // the thunder
    uint8_t soundType = 0;                  // the thunder's sound category
    Ref<Transform> explosionTransform;      // the part of the effect that marks the strike point
    float deltaH = 0.f;                     // height of the bolt

    static constexpr float kShownFor = 1.f;         // seconds
    static constexpr float kWanderPerStep = 0.75f;  // square units of sideways wander per segment

    static constexpr const char* kSegmentName = "Segment";  // children drawn as bolt segments

    void Awake() override;
};

}  // namespace demolab
