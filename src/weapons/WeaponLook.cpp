/*
 * Drives the blinking, turning and running sound of weapons frame by frame. Blinking and turning
 * advance by delta time, while the sound reads its volume once on waking and then follows the time
 * scale with its pitch.
 */
#include "weapons/WeaponLook.h"

#include <algorithm>
#include <cmath>

#include "common/PlayerPrefKeys.h"
#include "explosives/VolumeController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/prefs/PreferenceStore.h"

namespace demolab {

void Blinker::Update() {
    t_ += Time::deltaTime;
    if (period <= 0.f) return;
    // With period 0.6 and onShare 0.35 it is on for the first 0.21 s of each cycle. The early
    // return above keeps fmod from dividing by zero.
    const bool on = std::fmod(t_, period) < period * onShare;
    if (Light* l = light.get()) l->set_enabled(on);
    if (GameObject* g = glow.get()) g->SetActive(on);
}

void WeaponSound::Awake() {
    AudioSource* src = GetComponent<AudioSource>();
    if (!src) return;
    const float fx = PreferenceStore::GetFloat(prefkeys::kFXV, VolumeController::kDefaultEffectsVolume);
    src->mute = fx <= VolumeController::kMutedVolume;
    src->volume = std::clamp(volume * fx, 0.f, 1.f);
}

void WeaponSound::Update() {
    // At or below the threshold the pitch keeps its last value.
    if (Time::timeScale > VolumeController::kMinPitchScale)
        if (AudioSource* src = GetComponent<AudioSource>()) src->pitch = Time::timeScale;
}

void Spinner::Update() {
    transform()->Rotate(Vector3(0.f, degreesPerSecond * Time::deltaTime, 0.f));
}

}  // namespace demolab
