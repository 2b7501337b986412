/*
 * Carries one effect sound from approval to removal. Awake sets the starting state, asks
 * SoundManager for a gain and starts the timer that ends in Removal. While the sound plays,
 * SoundManager reads its position, reach and Weight() to judge newcomers and calls Add and Repos
 * to change it. Volumes here already include the effects volume `lastMult`, which is why the
 * formulas divide by it.
 */
#include "explosives/VolumeController.h"

#include <algorithm>
#include <cmath>

#include "explosives/SoundManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/prefs/PreferenceStore.h"

namespace demolab {

void VolumeController::Awake() {
    lastMult = PreferenceStore::GetFloat("FXV", kDefaultEffectsVolume);
    // Leaves before the approval, so a muted sound neither damps others nor enters the list.
    if (lastMult <= kMutedVolume) {
        Destroy(gameObject());
        return;
    }
    if (!AS) AS = GetComponent<AudioSource>();
    stTime = static_cast<float>(Time::time);
    position = transform()->position();
    AudioSource* src = AS.get();
    duration = src && src->clip ? src->clip->length() : 0.f;

    // Place and source must be set by now, because SoundApprove compares `position` and Radius()
    // with those of the listed sounds. Without a manager the sound plays at full gain.
    const float gain = SoundManager::instance ? SoundManager::instance->SoundApprove(this) : 1.f;
    // Set before the gain is tested: a sound approved between 0.06 and 0.1 is already listed, and
    // OnDestroy must take it off again.
    listed_ = SoundManager::instance && gain > 0.f;
    if (gain < kMinGain || !src) {
        Destroy(gameObject());
        return;
    }
    // A category 0 clip of 2 seconds is removed after 1.7.
    StartRoutine(RemoveAfter(type == 0 ? duration * kCategoryZeroTail : duration));
    SetSourceVolume(gain * lastMult);
}

void VolumeController::Update() {
    if (Time::timeScale > kMinPitchScale)
        if (AudioSource* src = AS.get()) src->pitch = Time::timeScale;
}

void VolumeController::OnDestroy() {
    if (listed_ && SoundManager::instance) SoundManager::instance->RemoveFXSound(this);
    listed_ = false;
}

float VolumeController::Radius() const {
    const AudioSource* src = AS.get();
    return src ? src->maxDistance : 0.f;
}

float VolumeController::TimePlayed() const {
    return static_cast<float>(Time::time) - stTime;
}

float VolumeController::volume() const {
    const AudioSource* src = AS.get();
    return src ? src->volume : 0.f;
}

// The cubed share of time left makes old sounds fade quickly from the reckoning: halfway through
// the clip only 1/8 of the weight remains.
float VolumeController::Weight() const {
    const float left = stTime + duration - static_cast<float>(Time::time);
    if (left <= 0.f || duration <= 0.f || lastMult <= 0.f) return 0.f;
    const float k = left / duration;
    return volume() * k * k * k / lastMult;
}

// With `lastMult` and volume both 0.25, adding 0.7 gives v = 0.7 and a volume of about 0.266, so
// merging raises loudness only slightly. Adding -0.3 gives v = 0 and no boost, and the volume
// drops to 0.25 - 0.075 = 0.175.
void VolumeController::Add(float addit) {
    AudioSource* src = AS.get();
    if (!src || lastMult <= 0.f) return;
    const float before = src->volume;
    const float v = std::clamp(before / lastMult + addit - 1.f, 0.f, 1.f);
    const float a = std::clamp(addit, 0.f, 5.f);
    const float boost = lastMult * (std::pow(10.f * v, 0.1f) * a * (1.f - before) / 10.f);
    if (v > 0.f) {
        SetSourceVolume(lastMult + boost);
        // A merged sound stands for several blasts: it carries further at full loudness.
        src->minDistance += 5.f * v;
    } else {
        SetSourceVolume(before + boost + lastMult * addit);
    }
}

void VolumeController::Repos(const Vector3& newpos) {
    // The stored position moves with the object because SoundManager measures distances from it
    // and not from the transform.
    position = newpos;
    transform()->SetPosition(newpos);
}

void VolumeController::SetState(bool state) {
    if (!state) {
        lv = volume();
        SetSourceVolume(0.f);
    } else {
        SetSourceVolume(lv);
    }
    // The volume changes at once, but the source pauses or resumes a frame later.
    StartRoutine(ApplyPauseNextFrame(!state));
}

void VolumeController::SetVolume(float vol) {
    if (lastMult <= 0.f) lastMult = 1.f;
    SetSourceVolume(volume() * vol / lastMult);
}

Routine VolumeController::RemoveAfter(float seconds) {
    co_await WaitForSeconds(seconds);
    Removal();
}

Routine VolumeController::ApplyPauseNextFrame(bool pause) {
    co_await NextFrame();
    if (AudioSource* src = AS.get()) {
        if (pause)
            src->Pause();
        else
            src->UnPause();
    }
}

void VolumeController::Removal() {
    if (AudioSource* src = AS.get()) src->mute = true;
    if (listed_ && SoundManager::instance) SoundManager::instance->RemoveFXSound(this);
    // Cleared so that OnDestroy does not take the sound off the list a second time.
    listed_ = false;
    Destroy(gameObject());
}

void VolumeController::SetSourceVolume(float v) {
    // Damping may ask for less than silence; a source cannot play below 0 or above full.
    if (AudioSource* src = AS.get()) src->volume = std::clamp(v, 0.f, 1.f);
}

}  // namespace demolab
