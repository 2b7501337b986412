/*
 * Keeps one process-wide OpenAL output with the voices and sample buffers made on it. mode() opens
 * the default device and OpenLoopback() an in-memory one; until one of them succeeds, CreateVoice
 * hands out 0 and the other voice calls touch nothing. Closing raises the epoch, and a handle is
 * released only if the epoch kept with it still matches, so a number from an earlier device can't
 * hit a newer voice or buffer. Clips are uploaded on first play.
 */
#include "platform/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace demolab {
namespace {

struct DeviceState {
    // True after any attempt, even a failed or silent one, so the device isn't tried again on
    // every call.
    bool opened = false;
    AudioDevice::Mode mode = AudioDevice::Mode::Silent;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    uint32_t epoch = 1;
    std::vector<ALuint> voices;
    std::vector<ALuint> buffers;
    bool voiceLimitReported = false;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
};
// Never destroyed: clips released during static destruction still find it.
DeviceState& D() {
    static DeviceState* d = new DeviceState();
    return *d;
}

// Doesn't open anything: before the first mode() or OpenLoopback() it is false.
bool Live() {
    return D().mode != AudioDevice::Mode::Silent && D().context;
}

// Also cleans up a half-made device, so failed opens can call it. The AL deletes need the context
// current, and sources go before buffers because OpenAL won't delete a buffer still attached to a
// source.
void Close() {
    DeviceState& d = D();
    if (d.context) {
        alcMakeContextCurrent(d.context);
        if (!d.voices.empty()) alDeleteSources(static_cast<ALsizei>(d.voices.size()), d.voices.data());
        if (!d.buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(d.buffers.size()), d.buffers.data());
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(d.context);
    }
    if (d.device) alcCloseDevice(d.device);
    d.voices.clear();
    d.buffers.clear();
    d.device = nullptr;
    d.context = nullptr;
    d.renderSamples = nullptr;
    d.mode = AudioDevice::Mode::Silent;
    ++d.epoch;  // every voice and buffer handed out so far is void
}

// Acts on the current context, so call it after alcMakeContextCurrent. The listener sits at the
// origin facing -z with y up, which makes a voice's position its offset from the listener.
void Configure() {
    alDistanceModel(AL_NONE);  // sources compute their own rolloff
    alDopplerFactor(0.f);
    alListener3f(AL_POSITION, 0.f, 0.f, 0.f);
    const ALfloat orientation[6] = {0.f, 0.f, -1.f, 0.f, 1.f, 0.f};
    alListenerfv(AL_ORIENTATION, orientation);
}

void Open() {
    DeviceState& d = D();
    if (d.opened) return;
    d.opened = true;
    const char* env = std::getenv("DEMOLAB_AUDIO");
    if (Application::isHeadless) {
        Log::Info("Audio: silent device (headless run)");
        return;
    }
    if (env && std::strcmp(env, "silent") == 0) {
        Log::Info("Audio: silent device (DEMOLAB_AUDIO=silent)");
        return;
    }
    d.device = alcOpenDevice(nullptr);
    if (d.device) d.context = alcCreateContext(d.device, nullptr);
    if (!d.context || !alcMakeContextCurrent(d.context)) {
        Close();
        Log::Info("Audio: no sound device; sounds run silent");
        return;
    }
    d.mode = AudioDevice::Mode::OpenAL;
    Configure();
    const char* name = alcGetString(d.device, ALC_DEVICE_SPECIFIER);
    Log::Info(std::string("Audio: playing on ") + (name ? name : "the default device"));
}

}  // namespace

AudioDevice::Mode AudioDevice::mode() {
    Open();
    return D().mode;
}

void AudioDevice::Shutdown() {
    Close();
    D().opened = false;
}

bool AudioDevice::OpenLoopback(int sampleRate) {
    Close();
    DeviceState& d = D();
    // Set before the checks: if loopback fails, mode() then reports Silent instead of opening the
    // sound card.
    d.opened = true;
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoopback || !render) return false;
    d.device = openLoopback(nullptr);
    if (!d.device) return false;
    // Key and value pairs ended by 0. Mono float output means RenderLoopback writes one float per
    // frame.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_MONO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_FLOAT_SOFT,
                            ALC_FREQUENCY,
                            sampleRate,
                            0};
    d.context = alcCreateContext(d.device, attrs);
    if (!d.context || !alcMakeContextCurrent(d.context)) {
        Close();
        return false;
    }
    d.renderSamples = render;
    d.mode = Mode::Loopback;
    Configure();
    return true;
}

void AudioDevice::RenderLoopback(float* out, int frames) {
    DeviceState& d = D();
    if (d.mode != Mode::Loopback || !d.renderSamples) {
        // Without loopback the caller still gets defined samples, all zero; a negative count fills
        // nothing.
        std::fill(out, out + std::max(frames, 0), 0.f);
        return;
    }
    d.renderSamples(d.device, out, frames);
}

uint32_t AudioDevice::epoch() {
    return D().epoch;
}

uint32_t AudioDevice::CreateVoice() {
    if (!Live()) return 0;
    DeviceState& d = D();
    // Clears an older error, so the check below sees just alGenSources.
    alGetError();
    ALuint s = 0;
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR || s == 0) {
        if (!d.voiceLimitReported)
            Log::Warning("Audio: no more sound voices; further sounds run silent until others end");
        // Warns once per shortage; DestroyVoice resets this when a voice is freed.
        d.voiceLimitReported = true;
        return 0;
    }
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    d.voices.push_back(s);
    return s;
}

void AudioDevice::DestroyVoice(uint32_t voice, uint32_t voiceEpoch) {
    DeviceState& d = D();
    if (!voice || voiceEpoch != d.epoch || !Live()) return;
    auto it = std::find(d.voices.begin(), d.voices.end(), voice);
    if (it == d.voices.end()) return;
    ALuint s = voice;
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
    alDeleteSources(1, &s);
    d.voices.erase(it);
    d.voiceLimitReported = false;
}

void AudioDevice::VoicePlay(uint32_t voice, const AudioClip& clip, float offset) {
    DeviceState& d = D();
    if (!voice || !Live()) return;
    if (!clip.buffer_ || clip.bufferEpoch_ != d.epoch) {
        std::vector<int16_t> pcm(clip.samples_.size());
        // Samples are within [-1, 1], so the result stays within ±32767: 0.5 becomes 16383.5 and
        // rounds to 16384.
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<int16_t>(std::lround(clip.samples_[i] * 32767.f));
        ALuint b = 0;
        alGetError();
        alGenBuffers(1, &b);
        alBufferData(b, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)),
                     clip.sampleRate_);
        if (alGetError() != AL_NO_ERROR) {
            Log::Warning("Audio: clip \"" + clip.name_ + "\" could not be loaded; it plays silent");
            if (b) alDeleteBuffers(1, &b);
            return;
        }
        clip.buffer_ = b;
        clip.bufferEpoch_ = d.epoch;
        d.buffers.push_back(b);
    }
    // OpenAL refuses a new buffer on a playing or paused source, hence the stop. The offset is set
    // before playing so the sound starts there.
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, static_cast<ALint>(clip.buffer_));
    alSourcef(voice, AL_SEC_OFFSET, offset);
    alSourcePlay(voice);
}

void AudioDevice::VoicePause(uint32_t voice) {
    if (voice && Live()) alSourcePause(voice);
}
// alSourcePlay goes on from the pause point only for a paused voice; a playing one starts over.
void AudioDevice::VoiceResume(uint32_t voice) {
    if (voice && Live()) alSourcePlay(voice);
}
void AudioDevice::VoiceStop(uint32_t voice) {
    if (voice && Live()) alSourceStop(voice);
}
void AudioDevice::VoiceSeek(uint32_t voice, float offset) {
    if (voice && Live()) alSourcef(voice, AL_SEC_OFFSET, offset);
}

void AudioDevice::VoiceSet(uint32_t voice, float gain, float pitch, bool loop, const Vector3& p) {
    if (!voice || !Live()) return;
    alSourcef(voice, AL_GAIN, std::clamp(gain, 0.f, 1.f));
    alSourcef(voice, AL_PITCH, std::clamp(pitch, 0.01f, 3.f));  // OpenAL wants a positive pitch
    alSourcei(voice, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSource3f(voice, AL_POSITION, p.x, p.y, p.z);
}

// Without a live voice it reports true and leaves offset untouched, so a silent source isn't taken
// for finished. Paused and not yet started count as playing too.
bool AudioDevice::VoicePlaying(uint32_t voice, float* offset) {
    if (!voice || !Live()) return true;
    ALint state = AL_STOPPED;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    if (offset) {
        ALfloat t = 0;
        alGetSourcef(voice, AL_SEC_OFFSET, &t);
        *offset = t;
    }
    return state == AL_PLAYING || state == AL_PAUSED || state == AL_INITIAL;
}

// A clip that was never played passes 0, and one from before a reopen fails the epoch test; Close
// has already deleted that buffer.
void AudioDevice::ReleaseBuffer(uint32_t buffer, uint32_t bufferEpoch) {
    DeviceState& d = D();
    if (!buffer || bufferEpoch != d.epoch || !Live()) return;
    auto it = std::find(d.buffers.begin(), d.buffers.end(), buffer);
    if (it == d.buffers.end()) return;
    ALuint b = buffer;
    alDeleteBuffers(1, &b);
    d.buffers.erase(it);
}

}  // namespace demolab
