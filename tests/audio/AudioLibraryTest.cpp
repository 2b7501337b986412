// The synthesised clips are real sounds: right length, finite, within range, not silent.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/AudioLibrary.h"
#include "platform/core/Log.h"

using namespace demolab;

namespace {

TEST(AudioLibraryTest, EveryClipIsASaneSound) {
    struct Case {
        const char* name;
        float minLength, maxLength;
        // Rows with only two numbers take this default; the fuse, beep and wind rows lower it to
        // 0.3.
        float minPeak = 0.5f;  // the weapons' loops are quieter by design, they play beside blasts
    } cases[] = {{"explosion", 2.f, 4.f},        {"explosion_small", 1.f, 2.f}, {"explosion_large", 3.f, 5.f},
                 {"explosion_barrel", 2.f, 4.f}, {"thunder", 4.f, 6.f},         {"fire", 3.f, 6.f},
                 {"whoosh", 1.f, 3.f},           {"click", 0.01f, 0.1f},        {"fuse", 0.9f, 1.1f, 0.3f},
                 {"beep", 0.5f, 0.7f, 0.3f},     {"wind", 3.5f, 4.5f, 0.3f}};
    // A clip added to the library without a row here makes the counts differ, so none goes
    // unchecked.
    EXPECT_EQ(AudioLibrary::Names().size(), std::size(cases));
    for (const Case& c : cases) {
        AudioClipPtr clip = AudioLibrary::Get(c.name);
        ASSERT_NE(clip, nullptr) << c.name;
        EXPECT_EQ(clip->name(), c.name);
        EXPECT_EQ(clip->frequency(), AudioLibrary::kSampleRate);
        EXPECT_GE(clip->length(), c.minLength) << c.name;
        EXPECT_LE(clip->length(), c.maxLength) << c.name;
        double energy = 0;
        float peak = 0.f;
        bool finite = true;
        // Finiteness is tracked on its own because std::max keeps the old peak when it is compared
        // with a NaN, so the peak alone would not show one. The energy is summed in double, since
        // a float would lose small squares over many samples.
        for (float s : clip->samples()) {
            finite = finite && std::isfinite(s);
            peak = std::max(peak, std::fabs(s));
            energy += static_cast<double>(s) * s;
        }
        // The average level catches a clip that is one loud spike in silence, which the peak check
        // would pass.
        const double rms = std::sqrt(energy / static_cast<double>(clip->samplesCount()));
        EXPECT_TRUE(finite) << c.name;
        EXPECT_LE(peak, 1.f) << c.name;
        EXPECT_GT(peak, c.minPeak) << c.name;
        EXPECT_GT(rms, 0.02) << c.name;
    }
    EXPECT_EQ(AudioLibrary::Get("fire"), AudioLibrary::Get("fire"));  // made once, shared
}

TEST(AudioLibraryTest, TheFireLoopHasNoSeam) {
    AudioClipPtr fire = AudioLibrary::Get("fire");
    const auto& s = fire->samples();
    // The jump across the loop point is no larger than the jumps inside the clip.
    float largestStep = 0.f;
    // When the clip loops, playback steps from the last sample to the first. That step must not
    // exceed the largest one between neighbours, or it would be heard as a click.
    for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::fabs(s[i] - s[i - 1]));
    EXPECT_LE(std::fabs(s.front() - s.back()), largestStep);
    EXPECT_GT(std::fabs(s.front()) + std::fabs(s[s.size() / 2]), 0.f);  // no fade to silence at the seam
}

TEST(AudioLibraryTest, UnknownNamesAreReported) {
    LogCapture cap;
    EXPECT_EQ(AudioLibrary::Get("kazoo"), nullptr);
    EXPECT_TRUE(cap.Contains("Audio: no clip named \"kazoo\""));
}

TEST(AudioLibraryTest, ClipsKeepSamplesInRange) {
    // Values beyond the range are clamped, so 2 becomes 1 and -3 becomes -1, and a NaN becomes
    // silence.
    AudioClip wild("wild", std::vector<float>{2.f, -3.f, NAN, 0.25f}, 8000);
    EXPECT_EQ(wild.samples(), (std::vector<float>{1.f, -1.f, 0.f, 0.25f}));
    // Both ends of the 16-bit range must land exactly on 1 and -1. Dividing by 32768 alone would
    // give 0.99997 at the top, and dividing by 32767 alone would give -1.00003 at the bottom.
    AudioClip pcm("pcm", std::vector<int16_t>{32767, -32768, 0}, 8000);
    EXPECT_EQ(pcm.samples(), (std::vector<float>{1.f, -1.f, 0.f}));
    EXPECT_FLOAT_EQ(pcm.length(), 3.f / 8000.f);
}

}  // namespace
