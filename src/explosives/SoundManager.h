#pragma once
// Keeps the effect sounds that play and decides how loud a new one may be: a sound of the same kind
// very close to one that has just started is merged into it (the older one gets louder and moves to
// the middle), and every other sound of its kind within hearing damps the newcomer and is damped.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class VolumeController;

class SoundManager : public Component {
    DEMOLAB_COMPONENT(SoundManager)
  public:
    static SoundManager* instance;

    std::vector<Ref<VolumeController>> fxSounds;  // admitted and still playing

    static constexpr float kMergeDistance = 0.75f;  // units: closer sounds merge
    static constexpr float kMergeWindow = 0.1f;     // seconds since the older sound started
    static constexpr float kRefuseBelow = 0.06f;    // gains under this are refused

    // How merging and damping went over the manager's life (for reports).
    struct Stats {
        long long approved = 0, merged = 0, refused = 0;
    } stats;

    void Awake() override;
    void OnDestroy() override;

    // The gain of a new sound, 0 when refused; an approved sound is listed.
    float SoundApprove(VolumeController* vol);
    void RemoveFXSound(VolumeController* vol);
    // Destroys every listed sound that still exists.
    void ClearSounds();
};

}  // namespace demolab
