#pragma once
// The per-sound component every effect sound carries: it applies the effects volume, asks the sound
// manager how loud the sound may be (merging with or damping nearby sounds of its kind), follows the
// game's time speed with its pitch and removes its object when the clip is done.
//
// Create the sound's object inactive, set the source's clip and `type`, then activate it: the
// approval runs once, when the component wakes.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace demolab {

class AudioSource;

class VolumeController : public Component {
    DEMOLAB_COMPONENT(VolumeController)
  public:
    uint8_t explosionsIncluded = 1;  // sounds this one stands for after merging, at most kMaxMerged
    uint8_t type = 0;                // category: sounds merge and compete only within one
    Ref<AudioSource> AS;             // the playing source; its own when not authored
    Vector3 position{0.f};           // where the sound is heard
    float stTime = 0.f;              // scaled clock at creation
    float duration = 0.f;            // seconds, the clip's length
    float lastMult = 0.5f;           // effects volume in force
    float lv = 0.f;                  // volume remembered while paused

    static constexpr uint8_t kMaxMerged = 5;
    static constexpr float kDefaultEffectsVolume = 0.25f;  // "FXV" before the player sets it
    static constexpr float kMutedVolume = 0.03f;           // at or below: no effect sounds at all
    static constexpr float kMinGain = 0.1f;                // quieter approvals are not worth a voice
    static constexpr float kCategoryZeroTail = 0.85f;      // category 0 clips end before their tail
    static constexpr float kMinPitchScale = 0.05f;         // near a freeze the pitch stays put

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // The source's maximum hearing distance.
    float Radius() const;
    // Seconds of scaled time since the sound started.
    float TimePlayed() const;
    // Loudness still to come, relative to the effects volume: falls to 0 over the clip.
    float Weight() const;
    // Merges another sound into this one (addit > 0) or damps it (addit < 0).
    void Add(float addit);
    void Repos(const Vector3& newpos);
    // false pauses, true resumes.
    void SetState(bool state);
    void SetVolume(float vol);

    float volume() const;

  private:
    Routine RemoveAfter(float seconds);
    Routine ApplyPauseNextFrame(bool pause);
    void Removal();
    void SetSourceVolume(float v);
    bool listed_ = false;
};

}  // namespace demolab
