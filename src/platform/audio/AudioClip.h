#pragma once
// A mono sound: float samples in [-1, 1] at a sample rate. Shared read-only between sources.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace demolab {

class AudioClip {
  public:
    AudioClip(std::string name, std::vector<float> samples, int sampleRate);
    AudioClip(std::string name, const std::vector<int16_t>& samples, int sampleRate);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    int frequency() const { return sampleRate_; }
    int channels() const { return 1; }
    size_t samplesCount() const { return samples_.size(); }
    float length() const { return sampleRate_ > 0 ? static_cast<float>(samples_.size()) / sampleRate_ : 0.f; }
    const std::vector<float>& samples() const { return samples_; }

  private:
    friend class AudioDevice;
    std::string name_;
    std::vector<float> samples_;
    int sampleRate_;
    // The device's copy of the samples, made on first play (0: none yet).
    mutable uint32_t buffer_ = 0;
    mutable uint32_t bufferEpoch_ = 0;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace demolab
