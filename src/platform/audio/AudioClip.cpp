/*
 * Turns float or 16-bit input into the clip's clamped float samples, and frees the device's copy
 * when the clip dies.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioDevice.h"

namespace demolab {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : name_(std::move(name)), samples_(std::move(samples)), sampleRate_(std::max(sampleRate, 1)) {
    for (float& s : samples_) s = std::isfinite(s) ? std::clamp(s, -1.f, 1.f) : 0.f;
}

AudioClip::AudioClip(std::string name, const std::vector<int16_t>& samples, int sampleRate)
    : name_(std::move(name)), sampleRate_(std::max(sampleRate, 1)) {
    samples_.reserve(samples.size());
    // -32768 / 32767 falls just below -1, so the max holds it at the floor.
    for (int16_t s : samples) samples_.push_back(std::max(-1.f, s / 32767.f));
}

AudioClip::~AudioClip() {
    AudioDevice::ReleaseBuffer(buffer_, bufferEpoch_);
}

}  // namespace demolab
