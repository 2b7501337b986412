#pragma once
// Where sounds are heard from: put one on the camera. The last enabled listener is used; without one
// sounds are heard from the world origin.
#include "platform/core/Component.h"

namespace demolab {

class AudioListener final : public Component {
    DEMOLAB_COMPONENT(AudioListener)
  public:
    static AudioListener* main();
    static float volume;  // master volume over every source, 0..1

    AudioListener() = default;
    AudioListener(const AudioListener& o) : Component(o) {}
    ~AudioListener() override;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace demolab
