/*
 * Builds sound effects in code, out of filtered noise and sines shaped by envelopes, and hands
 * them out by name. The first Initialize, Get or Names call renders the whole set into one map;
 * later calls reuse it. A generator runs sample by sample and sums its layers, and most then pass
 * the result to Finish for level and fade. Noise seeds are fixed, so the random sequence repeats
 * on each run, and adding or removing a draw changes the noise after it.
 */
#include "platform/audio/AudioLibrary.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "platform/core/Log.h"

namespace demolab {
namespace {

constexpr float kRate = static_cast<float>(AudioLibrary::kSampleRate);
constexpr float kTwoPi = 2.f * std::numbers::pi_v<float>;

// Own generator: synthesis must not move the game's random sequence.
struct Noise {
    uint32_t s;
    // A zero state would stay zero through the shifts forever, so seed 0 becomes 1.
    explicit Noise(uint32_t seed) : s(seed ? seed : 1u) {}
    float Next() {  // [-1, 1)
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s) / 2147483648.f - 1.f;
    }
    float Unit() { return (Next() + 1.f) * 0.5f; }  // [0, 1)
};

// Share of the gap to the input closed per sample. It lies between 0 and 1 for a positive cutoff,
// so the filter can't overshoot; a cutoff of kRate / 2π gives 1 - 1/e, about 0.63.
float OnePoleCoeff(float cutoffHz) {
    return 1.f - std::exp(-kTwoPi * cutoffHz / kRate);
}

// y carries over between calls, so each noise stream needs its own instance; the cutoff may change
// on every sample.
struct LowPass {
    float y = 0.f;
    float Run(float x, float cutoffHz) { return y += OnePoleCoeff(cutoffHz) * (x - y); }
};

// Trapezoidal state-variable filter; band-pass output.
struct BandPass {
    float ic1 = 0.f, ic2 = 0.f;
    float Run(float x, float cutoffHz, float q) {
        // The tangent shoots up towards half the sample rate, so the cutoff is capped at 0.45 of
        // the rate, where g is about 6.3.
        const float g = std::tan(std::numbers::pi_v<float> * std::min(cutoffHz, kRate * 0.45f) / kRate);
        const float k = 1.f / q;
        const float a1 = 1.f / (1.f + g * (g + k)), a2 = g * a1, a3 = g * a2;
        const float v3 = x - ic2;
        const float v1 = a1 * ic1 + a2 * v3;
        const float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.f * v1 - ic1;
        ic2 = 2.f * v2 - ic2;
        return v1;
    }
};

// Order matters: the drive bends the peaks, so the level is set after it, and the fade comes last.
// Fuse, Beep and Wind don't use this and set their own levels.
void Finish(std::vector<float>& s, float peak, float fadeOutSeconds, float drive) {
    // Soft clipping that keeps 1 at 1 and lifts quiet parts; drive 0 skips it, which avoids
    // dividing by tanh(0).
    if (drive > 0.f)
        for (float& x : s) x = std::tanh(drive * x) / std::tanh(drive);
    float m = 0.f;
    for (float x : s) m = std::max(m, std::fabs(x));
    if (m > 0.f)
        for (float& x : s) x *= peak / m;
    const size_t fade = std::min(s.size(), static_cast<size_t>(fadeOutSeconds * kRate));
    // Counts back from the end: with fade = 4 the last four samples are scaled by 0.75, 0.5, 0.25
    // and 0.
    for (size_t i = 0; i < fade; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
}

std::vector<float> Explosion() {
    const size_t n = static_cast<size_t>(2.8f * kRate);
    std::vector<float> out(n);
    Noise rng(0xE1u);
    LowPass crackLp, bodyLp, rumbleLp, rumbleLp2;
    float phase = 0.f;
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Starts at 0 and reaches about 63% after 1.5 ms, so the noise layers don't begin with a
        // jump.
        const float attack = 1.f - std::exp(-t / 0.0015f);
        const float crack =
            crackLp.Run(rng.Next(), 200.f + 7000.f * std::exp(-t / 0.15f)) * attack * std::exp(-t / 0.09f);
        const float body =
            bodyLp.Run(rng.Next(), 150.f + 450.f * std::exp(-t / 0.4f)) * attack * std::exp(-t / 0.6f);
        // The pitch falls from 78 towards 38 Hz, so the phase is summed step by step; sin(2π * f *
        // t) with a changing f would bend the pitch wrongly.
        phase += kTwoPi * (38.f + 40.f * std::exp(-t / 0.25f)) / kRate;
        const float boom = std::sin(phase) * (1.f - std::exp(-t / 0.005f)) * std::exp(-t / 0.9f);
        // Two low-passes in a row cut the highs more steeply but leave little level, which the
        // factor 4 in the mix makes up for.
        const float rumble = rumbleLp2.Run(rumbleLp.Run(rng.Next(), 120.f), 120.f) * std::exp(-t / 1.4f);
        out[i] = 0.9f * crack + 1.6f * body + 0.8f * boom + 4.f * rumble;
    }
    Finish(out, 0.95f, 0.05f, 1.5f);
    return out;
}

std::vector<float> Thunder() {
    const size_t n = static_cast<size_t>(5.f * kRate);
    std::vector<float> out(n);
    Noise rng(0x7A0u);
    struct Roll {
        float at, amp;
    };
    Roll rolls[7];
    // Swells start between 0.1 and 3.3 s. Values in braces are evaluated left to right, so the
    // time takes the first draw and the strength the second.
    for (Roll& r : rolls) r = {0.1f + 3.2f * rng.Unit(), 0.4f + 0.6f * rng.Unit()};
    LowPass rumbleLp, rumbleLp2, crackLp, crackleLp;
    float crackleEnv = 0.f, crackleAmp = 0.f;
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The first crack: bright noise, very short.
        const float w = rng.Next();
        // Noise minus its low-passed copy leaves the highs.
        const float bright = w - crackLp.Run(w, 900.f);
        const float crack = t > 0.02f ? bright * std::exp(-(t - 0.02f) / 0.05f) : 0.f;
        // Crackle: sparse sharp ticks, densest right after the strike.
        if (rng.Unit() < 0.004f * std::exp(-t / 0.6f)) {
            crackleEnv = 1.f;
            crackleAmp = 0.3f + 0.7f * rng.Unit();
        }
        // Factor per sample that brings the envelope to 1/e after 3 ms, whatever the sample rate.
        crackleEnv *= std::exp(-1.f / (0.003f * kRate));
        const float c = rng.Next();
        const float crackle = (c - crackleLp.Run(c, 1500.f)) * crackleEnv * crackleAmp;
        // Rolling rumble: low noise swelling at a few random moments.
        float swell = 0.f;
        for (const Roll& r : rolls) {
            const float dt = t - r.at;
            if (dt > 0.f) swell += r.amp * (1.f - std::exp(-dt / 0.15f)) * std::exp(-dt / 0.8f);
        }
        const float rumble =
            rumbleLp2.Run(rumbleLp.Run(rng.Next(), 180.f), 180.f) * (0.3f + swell) * std::exp(-t / 2.f);
        out[i] = 0.7f * crack + 0.6f * crackle + 9.f * rumble;
    }
    Finish(out, 0.95f, 0.3f, 1.2f);
    return out;
}

std::vector<float> Fire() {
    const size_t n = static_cast<size_t>(4.f * kRate);
    const size_t fade = static_cast<size_t>(0.25f * kRate);
    std::vector<float> raw(n + fade);
    Noise rng(0xF17Eu);
    LowPass roarLp, roarLp2, modLp, crackLp, popLp;
    BandPass hiss;
    float crackEnv = 0.f, crackAmp = 0.f, crackDecay = 0.f, popEnv = 0.f, popAmp = 0.f;
    for (size_t i = 0; i < raw.size(); ++i) {
        // Slowly breathing roar.
        const float mod = 0.6f + 4.f * modLp.Run(rng.Next(), 1.5f);
        const float roar = roarLp2.Run(roarLp.Run(rng.Next(), 350.f), 350.f) * std::clamp(mod, 0.2f, 1.4f);
        const float h = hiss.Run(rng.Next(), 3000.f, 0.7f) * std::clamp(mod, 0.2f, 1.4f);
        // Crackles about 18 a second, pops about 3 a second.
        if (rng.Unit() < 18.f / kRate) {
            crackEnv = 1.f;
            const float r = rng.Unit();
            // Squaring favours quiet crackles: r = 0.5 gives 0.4, not 0.6.
            crackAmp = 0.2f + 0.8f * r * r;
            crackDecay = std::exp(-1.f / ((0.002f + 0.01f * rng.Unit()) * kRate));
        }
        if (rng.Unit() < 3.f / kRate) {
            popEnv = 1.f;
            popAmp = 0.5f + 0.5f * rng.Unit();
        }
        crackEnv *= crackDecay;
        popEnv *= std::exp(-1.f / (0.015f * kRate));
        const float c = rng.Next();
        const float crackle = (c - crackLp.Run(c, 1500.f)) * crackEnv * crackAmp;
        const float pop = popLp.Run(rng.Next(), 800.f) * popEnv * popAmp;
        raw[i] = 2.5f * roar + 0.25f * h + 0.9f * crackle + 1.5f * pop;
    }
    // Seamless loop: the tail past the end fades into the head.
    std::vector<float> out(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(n));
    // At i = 0 the output is raw[n], the sample that follows the clip's last one, raw[n - 1], so
    // the jump back is continuous.
    for (size_t i = 0; i < fade; ++i) {
        const float a = static_cast<float>(i) / static_cast<float>(fade);
        // Square-root weights keep the power even for unrelated noise: halfway both are about
        // 0.71, and their squares add up to 1.
        out[i] = out[i] * std::sqrt(a) + raw[n + i] * std::sqrt(1.f - a);
    }
    // No end fade, since it would leave a dip at each loop.
    Finish(out, 0.9f, 0.f, 0.f);
    return out;
}

std::vector<float> Whoosh() {
    const float length = 2.f;
    const size_t n = static_cast<size_t>(length * kRate);
    std::vector<float> out(n);
    Noise rng(0x5005u);
    BandPass band;
    LowPass roarLp;
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Half a sine over the clip: 0 at the ends, 1 at 1 s, where the band has climbed from 400
        // to 3000 Hz before it falls back.
        const float s = std::sin(std::numbers::pi_v<float> * t / length);
        const float env = std::pow(std::max(s, 0.f), 1.5f);
        const float swept = band.Run(rng.Next(), 400.f + 2600.f * s * s, 1.2f);
        const float roar = roarLp.Run(rng.Next(), 250.f);
        out[i] = (swept + 2.f * roar) * env;
    }
    Finish(out, 0.9f, 0.02f, 0.f);
    return out;
}

// A blast of a given size: a sharp crack, a noisy body, a low boom whose pitch falls, a rumble;
// a metal drum adds the ring of its torn shell.
struct BlastVoice {
    // Field order counts: Initialize fills this struct by position.
    float length;       // seconds
    float crack;        // loudness of the crack
    float crackDecay;   // seconds
    float boomHz;       // the boom's settled pitch
    float boomDecay;    // seconds
    float bodyDecay;    // seconds
    float rumbleDecay;  // seconds
    float ring;         // loudness of a metallic ring, 0 for none
    uint32_t seed;
};

std::vector<float> Blast(const BlastVoice& b) {
    const size_t n = static_cast<size_t>(b.length * kRate);
    std::vector<float> out(n);
    Noise rng(b.seed);
    LowPass crackLp, bodyLp, rumbleLp, rumbleLp2;
    BandPass ringBp;
    float phase = 0.f;
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float attack = 1.f - std::exp(-t / 0.001f);
        const float w = rng.Next();
        const float bright = w - crackLp.Run(w, 300.f);
        const float crack = bright * attack * std::exp(-t / b.crackDecay);
        const float body =
            bodyLp.Run(rng.Next(), 160.f + 500.f * std::exp(-t / 0.3f)) * attack * std::exp(-t / b.bodyDecay);
        // Starts 45 Hz above the settled pitch: with boomHz 55 it slides from 100 towards 55 Hz.
        phase += kTwoPi * (b.boomHz + 45.f * std::exp(-t / 0.2f)) / kRate;
        const float boom = std::sin(phase) * (1.f - std::exp(-t / 0.004f)) * std::exp(-t / b.boomDecay);
        const float rumble =
            rumbleLp2.Run(rumbleLp.Run(rng.Next(), 110.f), 110.f) * std::exp(-t / b.rumbleDecay);
        // q = 12 gives a narrow band around 900 Hz that is heard as a pitch. Without a ring no
        // random number is drawn here.
        const float ring = b.ring > 0.f ? ringBp.Run(rng.Next(), 900.f, 12.f) * std::exp(-t / 0.35f) : 0.f;
        out[i] = b.crack * crack + 1.5f * body + 0.9f * boom + 4.f * rumble + b.ring * ring;
    }
    Finish(out, 0.95f, 0.05f, 1.6f);
    return out;
}

std::vector<float> Click() {
    const size_t n = static_cast<size_t>(0.04f * kRate);
    std::vector<float> out(n);
    Noise rng(0xC11Cu);
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float attack = std::min(1.f, t / 0.0002f);
        out[i] = attack * (std::sin(kTwoPi * 1800.f * t) * std::exp(-t / 0.004f) +
                           0.4f * std::sin(kTwoPi * 3600.f * t) * std::exp(-t / 0.002f) +
                           0.3f * rng.Next() * std::exp(-t / 0.0008f));
    }
    Finish(out, 0.6f, 0.005f, 0.f);
    return out;
}

// A placed bomb's fuse: hissing noise with crackles, seamless enough to loop.
std::vector<float> Fuse() {
    const size_t n = static_cast<size_t>(1.f * kRate);
    std::vector<float> out(n);
    Noise rng(0xF05Eu);
    float lp = 0.f;
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        // A fixed step per sample, so unlike LowPass its cutoff would move with the sample rate.
        lp += (rng.Next() - lp) * 0.35f;
        const float crackle = rng.Unit() < 0.002f ? rng.Next() * 0.9f : 0.f;
        // Seven whole tremolo cycles fit the 1 s clip, so the volume matches where the loop joins.
        // The sum stays within 1.25, and the AudioClip constructor clamps what passes 1.
        out[i] = (lp * 0.35f + crackle) * (0.8f + 0.2f * std::sin(t * kTwoPi * 7.f));
    }
    return out;
}

// A sticky charge's beep: a short tone, looped once a second in step with its blinking light.
std::vector<float> Beep() {
    const size_t n = static_cast<size_t>(0.6f * kRate);
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        // One half-sine bump over the first 0.08 s, zero at both ends; the rest of the 0.6 s clip
        // is silence, which sets the gap when it loops.
        const float env = t < 0.08f ? std::sin(t / 0.08f * std::numbers::pi_v<float>) : 0.f;
        out[i] = std::sin(t * kTwoPi * 1900.f) * env * 0.35f;
    }
    return out;
}

// The tornado: a low roaring wind that swells, loopable.
std::vector<float> Wind() {
    const size_t n = static_cast<size_t>(4.f * kRate);
    std::vector<float> out(n);
    Noise rng(0x3E1Du);
    float lp = 0.f;
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        lp += (rng.Next() - lp) * 0.04f;
        // Moves between 0.3 and 1; at 0.5 Hz two whole swells fit the 4 s, so the volume is the
        // same at both ends.
        const float swell = 0.65f + 0.35f * std::sin(t * kTwoPi * 0.5f);
        out[i] = lp * 2.2f * swell;
    }
    return out;
}

// std::less<> lets Get search by string_view without building a string.
std::map<std::string, AudioClipPtr, std::less<>>& Clips() {
    static std::map<std::string, AudioClipPtr, std::less<>> clips;
    return clips;
}

}  // namespace

void AudioLibrary::Initialize() {
    auto& clips = Clips();
    if (!clips.empty()) return;
    auto add = [&](const char* name, std::vector<float> samples) {
        clips[name] = std::make_shared<AudioClip>(name, std::move(samples), kSampleRate);
    };
    add("explosion", Explosion());
    add("explosion_small", Blast({1.4f, 1.4f, 0.05f, 55.f, 0.35f, 0.3f, 0.6f, 0.f, 0x5B1u}));
    add("explosion_large", Blast({4.f, 0.9f, 0.12f, 30.f, 1.4f, 0.9f, 2.2f, 0.f, 0x1A2Eu}));
    add("explosion_barrel", Blast({3.f, 1.1f, 0.08f, 36.f, 0.9f, 0.7f, 1.6f, 2.5f, 0xBA77u}));
    add("thunder", Thunder());
    add("fire", Fire());
    add("whoosh", Whoosh());
    add("click", Click());
    add("fuse", Fuse());
    add("beep", Beep());
    add("wind", Wind());
}

// Null for an unknown name, with a warning on each such call.
AudioClipPtr AudioLibrary::Get(std::string_view name) {
    Initialize();
    auto it = Clips().find(name);
    if (it != Clips().end()) return it->second;
    Log::Warning("Audio: no clip named \"" + std::string(name) + "\"");
    return nullptr;
}

std::vector<std::string> AudioLibrary::Names() {
    Initialize();
    std::vector<std::string> out;
    for (const auto& [name, clip] : Clips()) out.push_back(name);
    return out;
}

}  // namespace demolab
