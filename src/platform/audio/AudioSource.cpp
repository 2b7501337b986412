#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace demolab {

AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      clip(o.clip),
      volume(o.volume),
      pitch(o.pitch),
      minDistance(o.minDistance),
      maxDistance(o.maxDistance),
      spatialBlend(o.spatialBlend),
      loop(o.loop),
      playOnAwake(o.playOnAwake),
      mute(o.mute) {}

AudioSource::~AudioSource() {
    ReleaseVoice();
}

void AudioSource::ReleaseVoice() {
    AudioDevice::DestroyVoice(voice_, voiceEpoch_);
    voice_ = 0;
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) StartPlayback();
}
void AudioSource::OnDisable() {
    Stop();
    ReleaseVoice();
}
void AudioSource::OnDestroy() {
    ReleaseVoice();
}

void AudioSource::Play() {
    if (!clip) return;
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource on \"" + (gameObject() ? gameObject()->name() : std::string("?")) +
                     "\": cannot play while disabled");
        return;
    }
    StartPlayback();
}

void AudioSource::StartPlayback() {
    playing_ = clip;
    const float start = seekPending_ ? std::min(time_, playing_->length()) : 0.f;
    seekPending_ = false;
    state_ = State::Playing;
    time_ = start;
    playFrame_ = Time::frameCount;
    if (voice_ && voiceEpoch_ != AudioDevice::epoch()) voice_ = 0;  // the device was reopened
    if (!voice_ && !AudioDevice::silent()) {
        voice_ = AudioDevice::CreateVoice();
        voiceEpoch_ = AudioDevice::epoch();
    }
    PushVoice();
    AudioDevice::VoicePlay(voice_, *playing_, start);
}

void AudioSource::Pause() {
    if (state_ != State::Playing) return;
    state_ = State::Paused;
    AudioDevice::VoicePause(voice_);
}

void AudioSource::UnPause() {
    if (state_ != State::Paused) return;
    state_ = State::Playing;
    playFrame_ = Time::frameCount;
    AudioDevice::VoiceResume(voice_);
}

void AudioSource::Stop() {
    state_ = State::Stopped;
    time_ = 0.f;
    seekPending_ = false;
    AudioDevice::VoiceStop(voice_);
}

void AudioSource::set_time(float seconds) {
    const AudioClipPtr& c = state_ == State::Stopped ? clip : playing_;
    float t = std::isfinite(seconds) ? std::max(seconds, 0.f) : 0.f;
    const float len = c ? c->length() : 0.f;
    if (len > 0.f) t = loop ? std::fmod(t, len) : std::min(t, len);
    time_ = t;
    if (state_ == State::Stopped)
        seekPending_ = true;
    else
        AudioDevice::VoiceSeek(voice_, t);
}

float AudioSource::RolloffGain(Vector3* direction) const {
    Vector3 rel = transform()->position();
    if (AudioListener* l = AudioListener::main()) {
        Transform* lt = l->transform();
        rel = glm::inverse(lt->rotation()) * (rel - lt->position());
    }
    const float d = glm::length(rel);
    if (direction) *direction = d > 1e-4f ? rel / d : Vector3{0.f, 0.f, 1.f};
    const float minD = std::max(minDistance, 0.01f);
    const float maxD = std::max(maxDistance, minD);
    if (d >= maxD) return 0.f;
    float g = d <= minD ? 1.f : minD / d;
    const float fadeFrom = maxD * 0.9f;  // no pop where hearing ends
    if (d > fadeFrom && maxD > fadeFrom) g *= (maxD - d) / (maxD - fadeFrom);
    return g;
}

float AudioSource::audibleGain() const {
    if (mute || !gameObject()) return 0.f;
    const float blend = std::clamp(spatialBlend, 0.f, 1.f);
    const float rolloff = blend > 0.f ? RolloffGain(nullptr) : 1.f;
    return std::clamp(volume, 0.f, 1.f) * (1.f - blend + blend * rolloff) *
           std::clamp(AudioListener::volume, 0.f, 1.f);
}

void AudioSource::PushVoice() {
    if (!voice_) return;
    Vector3 dir{0.f, 0.f, 1.f};
    const float blend = std::clamp(spatialBlend, 0.f, 1.f);
    if (blend > 0.f) RolloffGain(&dir);
    // Listener space is x right, y up, z forward; OpenAL looks down -z.
    const Vector3 position = blend >= 0.5f ? Vector3{dir.x, dir.y, -dir.z} : Vector3{0.f};
    AudioDevice::VoiceSet(voice_, audibleGain(), std::clamp(pitch, 0.f, 3.f), loop, position);
}

void AudioSource::LateUpdate() {
    if (state_ != State::Playing || !playing_) {
        PushVoice();
        return;
    }
    const float len = playing_->length();
    float offset = 0.f;
    if (voice_ && voiceEpoch_ == AudioDevice::epoch() && !AudioDevice::silent()) {
        if (!AudioDevice::VoicePlaying(voice_, &offset)) {
            Stop();
            return;
        }
        time_ = offset;
    } else if (playFrame_ != Time::frameCount) {
        // Silent: the position advances in real time at the source's pitch.
        time_ += Time::unscaledDeltaTime * std::clamp(pitch, 0.f, 3.f);
        if (time_ >= len) {
            if (!loop || len <= 0.f) {
                Stop();
                return;
            }
            time_ = std::fmod(time_, len);
        }
    }
    PushVoice();
}

}  // namespace demolab
