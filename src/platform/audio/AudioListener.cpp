#include "platform/audio/AudioListener.h"

#include <algorithm>
#include <vector>

namespace demolab {
namespace {
std::vector<AudioListener*>& Enabled() {
    static std::vector<AudioListener*> list;
    return list;
}
}  // namespace

float AudioListener::volume = 1.f;

AudioListener* AudioListener::main() {
    return Enabled().empty() ? nullptr : Enabled().back();
}
void AudioListener::OnEnable() {
    Enabled().push_back(this);
}
void AudioListener::OnDisable() {
    std::erase(Enabled(), this);
}
AudioListener::~AudioListener() {
    std::erase(Enabled(), this);
}

}  // namespace demolab
