#pragma once
// A sound on a scene object. Settings are public fields; Play/Pause/UnPause/Stop control playback
// and time() is the playback position. The sound follows its object every frame (LateUpdate).
// Copies of a template get their own voice: the copy constructor copies settings only.
//
// Loudness: volume × (1 − spatialBlend + spatialBlend × rolloff) × AudioListener::volume, where the
// rolloff is 1 within minDistance, minDistance / distance beyond it, fading out to 0 at maxDistance.
#include <cstdint>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace demolab {

class AudioSource final : public Component {
    DEMOLAB_COMPONENT(AudioSource)
  public:
    AudioSource() = default;
    AudioSource(const AudioSource& o);
    ~AudioSource() override;

    AudioClipPtr clip;
    float volume = 1.f;         // 0..1
    float pitch = 1.f;          // playback speed, 0..3
    float minDistance = 1.f;    // full loudness up to here
    float maxDistance = 500.f;  // silent from here
    float spatialBlend = 0.f;   // 0: heard flat (UI, music), 1: fully positional
    bool loop = false;
    bool playOnAwake = true;  // plays when enabled, if it has a clip
    bool mute = false;

    // Starts from the beginning, or from a position set with set_time since the last stop.
    void Play();
    void Pause();
    void UnPause();
    void Stop();
    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    float time() const { return time_; }
    // Seeks; on a looping clip the position wraps, otherwise it is kept within the clip.
    void set_time(float seconds);

    // What the listener hears of it now (0..1), as set on the voice.
    float audibleGain() const;
    uint32_t nativeVoice() const { return voice_; }  // 0 on the silent device

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;

  private:
    enum class State { Stopped, Playing, Paused };
    void StartPlayback();
    void ReleaseVoice();
    void PushVoice();
    float RolloffGain(Vector3* relativeDirection) const;

    State state_ = State::Stopped;
    float time_ = 0.f;
    bool seekPending_ = false;
    int playFrame_ = -1;
    AudioClipPtr playing_;  // the clip that was started (clip may be changed meanwhile)
    uint32_t voice_ = 0;
    uint32_t voiceEpoch_ = 0;
};

}  // namespace demolab
