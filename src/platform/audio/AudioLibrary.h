#pragma once
// The game's sounds, synthesised at start-up so the repository holds no sound files:
// "explosion" (noise burst and low boom), "explosion_small", "explosion_large" and
// "explosion_barrel" (each a crack, a falling boom and a rumble; the barrel rings like a drum), "thunder"
// (crack and rolling rumble), "fire" (a seamless crackling loop), "whoosh" (a missile's filtered noise
// sweep), "click" (UI), "fuse" (a bomb's hissing fuse), "beep" (a sticky charge's beep) and "wind" (the
// tornado's roar); the last three loop.
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace demolab {

class AudioLibrary {
  public:
    static constexpr int kSampleRate = 44100;

    static void Initialize();  // synthesises every clip once; Get calls it when needed
    // Null (and a warning) for an unknown name.
    static AudioClipPtr Get(std::string_view name);
    static std::vector<std::string> Names();
};

}  // namespace demolab
