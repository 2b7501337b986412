// Playback state, position and voices of sources on the silent device and, where OpenAL offers it,
// on a loopback device that renders into memory.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioLibrary.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

using namespace demolab;

namespace {

// At 1000 samples a second, the sample count is the length in milliseconds: Tone(0.5f) has 500
// samples. The short lengths let a few ticks of 0.1 s reach the end.
AudioClipPtr Tone(float seconds) {
    std::vector<float> s(static_cast<size_t>(seconds * 1000.f));
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * std::sin(static_cast<float>(i) * 0.3f);
    return std::make_shared<AudioClip>("tone", std::move(s), 1000);
}

struct AudioTest : ::testing::Test {
    // Shutdown drops any device an earlier test left open, so the next query chooses again, now
    // with the headless flag set.
    void SetUp() override {
        Time::Reset();
        Application::isHeadless = true;
        AudioDevice::Shutdown();
        ASSERT_TRUE(AudioDevice::silent());
    }
    void TearDown() override {
        // The scene is a member and outlives this call, so sources still in it must cope with the
        // device closing first.
        AudioDevice::Shutdown();
        Application::isHeadless = false;
    }
    // The clip is set after the component is added, so play-on-awake finds nothing to start and
    // the source is returned stopped.
    AudioSource* MakeSource(AudioClipPtr clip) {
        auto* go = GameObject::Create("sound");
        auto* s = go->AddComponent<AudioSource>();
        s->clip = std::move(clip);
        return s;
    }
    Scene scene;
};

TEST_F(AudioTest, SilentDeviceKeepsStateAndAdvancesTime) {
    AudioSource* s = MakeSource(Tone(1.f));
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->nativeVoice(), 0u);
    scene.Tick(0.1f);
    // Two ticks of 0.1 s give 0.2. The tick while paused adds nothing, and the one at pitch 2 adds
    // 0.1 * 2, which gives 0.4.
    scene.Tick(0.1f);
    EXPECT_NEAR(s->time(), 0.2f, 1e-5f);
    s->Pause();
    scene.Tick(0.1f);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    EXPECT_NEAR(s->time(), 0.2f, 1e-5f);
    s->UnPause();
    s->pitch = 2.f;
    scene.Tick(0.1f);
    EXPECT_NEAR(s->time(), 0.4f, 1e-5f);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.f);
}

TEST_F(AudioTest, ClipEndStopsAndALoopWraps) {
    // The clip lasts 0.5 s and each frame 0.1 s. Without looping, the fifth frame reaches the end,
    // which stops the source and sets its time to 0. With looping, seven frames give 0.7 - 0.5 =
    // 0.2, and ten are two whole rounds, back at 0.
    struct Case {
        bool loop;
        int frames;
        bool playing;
        float time;
    } cases[] = {
        {false, 4, true, 0.4f}, {false, 5, false, 0.f}, {true, 7, true, 0.2f}, {true, 10, true, 0.f}};
    for (const Case& c : cases) {
        AudioSource* s = MakeSource(Tone(0.5f));
        s->loop = c.loop;
        s->Play();
        for (int i = 0; i < c.frames; ++i) scene.Tick(0.1f);
        EXPECT_EQ(s->isPlaying(), c.playing) << c.loop << " " << c.frames;
        EXPECT_NEAR(s->time(), c.time, 1e-4f) << c.loop << " " << c.frames;
    }
}

TEST_F(AudioTest, SeekingBeforeAndDuringPlayback) {
    AudioSource* s = MakeSource(Tone(2.f));
    s->set_time(1.5f);  // stopped: the next Play starts here
    s->Play();
    scene.Tick(0.1f);
    EXPECT_NEAR(s->time(), 1.6f, 1e-5f);
    s->set_time(9.f);  // past the end of a clip that does not loop: kept at the end
    EXPECT_NEAR(s->time(), 2.f, 1e-5f);
    // Seeking to the end does not stop the source by itself; the next tick does.
    scene.Tick(0.1f);
    EXPECT_FALSE(s->isPlaying());
    s->loop = true;
    s->Play();
    // The clip is 2 s long, so 7 wraps three times and leaves 1.
    s->set_time(7.f);  // a loop wraps: a random start within a fire loop
    EXPECT_NEAR(s->time(), 1.f, 1e-5f);
    s->Play();  // a plain Play restarts
    EXPECT_EQ(s->time(), 0.f);
}

TEST_F(AudioTest, PlayOnAwakeAndDisablingStops) {
    auto* tmpl = GameObject::Create("fireSound");
    auto* t = tmpl->AddComponent<AudioSource>();
    t->clip = Tone(1.f);
    t->loop = true;
    // As a template the object stays silent itself, while a copy made from it starts at once.
    tmpl->SetTemplate(true);
    GameObject* copy = Instantiate(tmpl);
    auto* s = copy->GetComponent<AudioSource>();
    EXPECT_TRUE(s->isPlaying());  // enabled with a clip
    EXPECT_FALSE(t->isPlaying());
    copy->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    LogCapture cap;
    // Play on an inactive object is refused with a message, which names the copy by its template's
    // name.
    s->Play();
    EXPECT_TRUE(cap.Contains("AudioSource on \"fireSound\": cannot play while disabled"));
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, TemplateCopiesHaveTheirOwnState) {
    auto* tmpl = GameObject::Create("boom");
    auto* t = tmpl->AddComponent<AudioSource>();
    t->clip = Tone(1.f);
    t->volume = 0.4f;
    t->pitch = 0.8f;
    t->maxDistance = 60.f;
    t->spatialBlend = 1.f;
    // With play-on-awake left on, both copies would start by themselves and the check that only
    // one plays would fail.
    t->playOnAwake = false;
    tmpl->SetTemplate(true);
    auto* a = Instantiate(tmpl)->GetComponent<AudioSource>();
    auto* b = Instantiate(tmpl)->GetComponent<AudioSource>();
    // The copies share the clip object, while settings and playback state belong to each copy.
    EXPECT_EQ(a->clip, t->clip);
    EXPECT_FLOAT_EQ(b->volume, 0.4f);
    EXPECT_FLOAT_EQ(b->pitch, 0.8f);
    EXPECT_FLOAT_EQ(b->maxDistance, 60.f);
    a->Play();
    scene.Tick(0.1f);
    EXPECT_TRUE(a->isPlaying());
    EXPECT_FALSE(b->isPlaying());
    EXPECT_EQ(b->time(), 0.f);
}

TEST_F(AudioTest, LoudnessFollowsDistanceBlendAndListener) {
    auto* cam = GameObject::Create("camera");
    cam->AddComponent<AudioListener>();
    // The listener stands away from the origin, so a gain measured from the origin instead of the
    // listener would miss the expected values.
    cam->transform()->SetPosition({10.f, 0.f, 0.f});
    AudioSource* s = MakeSource(Tone(1.f));
    s->volume = 0.8f;
    s->minDistance = 2.f;
    s->maxDistance = 50.f;
    // Up to minDistance the full volume is heard, beyond it volume * minDistance / distance, and
    // from maxDistance on nothing: at 8 that is 0.8 * 2 / 8 = 0.2. The blend mixes this with the
    // plain volume, so 0.5 at 8 gives halfway between 0.8 and 0.2, which is 0.5.
    struct Case {
        float blend;
        float distance;
        float gain;
    } cases[] = {{1.f, 1.f, 0.8f}, {1.f, 2.f, 0.8f},  {1.f, 8.f, 0.2f}, {1.f, 50.f, 0.f},
                 {1.f, 80.f, 0.f}, {0.f, 80.f, 0.8f}, {0.5f, 8.f, 0.5f}};
    for (const Case& c : cases) {
        s->spatialBlend = c.blend;
        s->transform()->SetPosition({10.f, 0.f, c.distance});
        EXPECT_NEAR(s->audibleGain(), c.gain, 1e-5f) << c.blend << " at " << c.distance;
    }
    s->mute = true;
    EXPECT_EQ(s->audibleGain(), 0.f);
}

TEST_F(AudioTest, TheSilentDeviceSaysWhyOnce) {
    struct Case {
        bool headless;
        const char* line;
    } cases[] = {{true, "Audio: silent device (headless run)"},
                 {false, "Audio: silent device (DEMOLAB_AUDIO=silent)"}};  // set for this test program
    for (const Case& c : cases) {
        // Closing the device makes the next query choose again and log its reason. The second
        // query below must add no line, hence the count of exactly one.
        AudioDevice::Shutdown();
        Application::isHeadless = c.headless;
        LogCapture cap;
        EXPECT_EQ(AudioDevice::mode(), AudioDevice::Mode::Silent);
        EXPECT_TRUE(AudioDevice::silent());
        EXPECT_EQ(cap.lines().size(), 1u);
        EXPECT_TRUE(cap.Contains(c.line)) << c.line;
    }
}

TEST_F(AudioTest, LoopbackRendersPlayingSourcesWithTheirOwnVoices) {
    // This replaces the silent device that SetUp chose. A missing loopback device skips the test
    // rather than failing it.
    if (!AudioDevice::OpenLoopback(AudioLibrary::kSampleRate))
        GTEST_SKIP() << "OpenAL has no loopback device";
    auto* tmpl = GameObject::Create("explosionSound");
    auto* t = tmpl->AddComponent<AudioSource>();
    t->clip = AudioLibrary::Get("explosion");
    t->playOnAwake = false;
    tmpl->SetTemplate(true);
    auto* a = Instantiate(tmpl)->GetComponent<AudioSource>();
    auto* b = Instantiate(tmpl)->GetComponent<AudioSource>();
    a->Play();
    b->Play();
    EXPECT_NE(a->nativeVoice(), 0u);
    EXPECT_NE(b->nativeVoice(), 0u);
    EXPECT_NE(a->nativeVoice(), b->nativeVoice());
    // With b stopped, the rendered sound can only come from a, and pausing a later must leave
    // silence.
    b->Stop();

    // This many samples is about 0.1 s at the library's rate, which is the position expected of a
    // after the render.
    std::vector<float> out(4410);
    AudioDevice::RenderLoopback(out.data(), static_cast<int>(out.size()));
    float peak = 0.f;
    for (float x : out) peak = std::max(peak, std::fabs(x));
    EXPECT_GT(peak, 0.05f);
    // The tick lets the source take over its voice's position, which rendering moved. That is why
    // the tolerance here is wider than on the silent device.
    scene.Tick(0.1f);
    EXPECT_NEAR(a->time(), 0.1f, 0.03f);  // the voice's own position

    a->Pause();
    AudioDevice::RenderLoopback(out.data(), static_cast<int>(out.size()));
    // The second render overwrites the first, so sound still dying away just after the pause is
    // not measured.
    AudioDevice::RenderLoopback(out.data(), static_cast<int>(out.size()));
    peak = 0.f;
    for (float x : out) peak = std::max(peak, std::fabs(x));
    EXPECT_LT(peak, 1e-3f);
    Scene::Current()->DestroyImmediate(a->gameObject());  // releases its voice
    AudioDevice::Shutdown();  // b's voice goes with the device; b falls back to silent tracking
    // With the device gone, the time comes from the tick alone again, so the tight tolerance
    // returns.
    b->Play();
    scene.Tick(0.1f);
    EXPECT_NEAR(b->time(), 0.1f, 1e-5f);
}

}  // namespace
