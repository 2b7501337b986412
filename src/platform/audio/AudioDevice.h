#pragma once
// The sound output. Opened on first use: OpenAL's default device, or a silent device when the run
// is headless, when DEMOLAB_AUDIO=silent, or when there is no device. On the silent device sources
// keep all their state and their playback position advances as if they were heard.
// Nothing needs pumping per frame: each AudioSource updates its own voice in LateUpdate.
#include <cstdint>

#include "platform/core/Math.h"

namespace demolab {

class AudioClip;

class AudioDevice {
  public:
    enum class Mode { Silent, OpenAL, Loopback };

    static Mode mode();  // opens the device on first use
    static bool silent() { return mode() == Mode::Silent; }
    // Closes OpenAL (voices and buffers are let go; sources fall back to silent tracking until
    // they play again). The next use opens the device anew.
    static void Shutdown();
    // Renders into memory instead of a sound card (tests, offline capture). False when OpenAL
    // lacks the loopback extension; the device is then silent.
    static bool OpenLoopback(int sampleRate);
    static void RenderLoopback(float* monoOut, int frames);

    // Used by AudioSource. A voice is one native source; 0 means none.
    static uint32_t epoch();
    static uint32_t CreateVoice();
    static void DestroyVoice(uint32_t voice, uint32_t voiceEpoch);
    static void VoicePlay(uint32_t voice, const AudioClip& clip, float offsetSeconds);
    static void VoicePause(uint32_t voice);
    static void VoiceResume(uint32_t voice);
    static void VoiceStop(uint32_t voice);
    static void VoiceSeek(uint32_t voice, float offsetSeconds);
    // gain already includes distance; position is listener-relative, OpenAL axes.
    static void VoiceSet(uint32_t voice, float gain, float pitch, bool loop, const Vector3& position);
    // False when the voice has stopped by itself (end of a clip that does not loop).
    static bool VoicePlaying(uint32_t voice, float* offsetSeconds);
    static void ReleaseBuffer(uint32_t buffer, uint32_t bufferEpoch);
};

}  // namespace demolab
