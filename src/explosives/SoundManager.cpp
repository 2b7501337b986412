/*
 * Admits, merges or refuses effect sounds against the list of those playing. VolumeController asks
 * for approval when it wakes and takes itself off the list when it ends; in between, later
 * approvals change its volume and place.
 */
#include "explosives/SoundManager.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "explosives/VolumeController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace demolab {

SoundManager* SoundManager::instance = nullptr;

void SoundManager::Awake() {
    instance = this;
}

void SoundManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

float SoundManager::SoundApprove(VolumeController* vol) {
    RemoveDead(fxSounds);
    if (!vol) return 0.f;
    float gain = 1.f;
    for (const Ref<VolumeController>& ref : fxSounds) {
        VolumeController* s = ref.get();
        if (!s || s == vol || s->type != vol->type) continue;
        const float d = glm::length(s->position - vol->position);
        const float reach = s->Radius() + vol->Radius();
        if (d > reach) continue;
        // Once a sound stands for five, a further one is no longer merged but goes on to the
        // damping below.
        if (d < kMergeDistance && s->TimePlayed() < kMergeWindow &&
            s->explosionsIncluded < VolumeController::kMaxMerged) {
            ++s->explosionsIncluded;
            s->Add(gain);
            s->Repos((s->position + vol->position) * 0.5f);
            ++stats.merged;
            // The merged newcomer gets no gain of its own, so its VolumeController destroys it.
            return 0.f;
        }
        // Damping is strongest for far but loud sounds within reach: d = 20, reach = 200 and
        // weight 1 give 0.1^0.6 = 0.25, leaving the newcomer about 0.74.
        const float b = std::pow(reach > 0.f ? d / reach * s->Weight() : 0.f, 0.6f);
        s->Add(-b);
        gain = gain - b - 0.01f;
    }
    if (gain < kRefuseBelow) {
        ++stats.refused;
        return 0.f;
    }
    fxSounds.emplace_back(vol);
    ++stats.approved;
    return gain;
}

void SoundManager::RemoveFXSound(VolumeController* vol) {
    std::erase_if(fxSounds, [vol](const Ref<VolumeController>& r) { return !r || r.get() == vol; });
}

void SoundManager::ClearSounds() {
    for (const Ref<VolumeController>& ref : fxSounds)
        if (VolumeController* s = ref.get()) Destroy(s->gameObject());
    fxSounds.clear();
}

}  // namespace demolab
