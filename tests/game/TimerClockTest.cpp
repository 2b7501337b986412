/*
 * Checks a clock that adds up scaled game time and writes it to a label. The fixture puts the
 * label under a panel that starts hidden and the clock on a separate object; starting the clock
 * shows the panel and stopping it hides the panel. Time::timeScale decides how much of the time
 * passed to Scene::Tick reaches timerSec.
 */
#include <gtest/gtest.h>

#include "game/GameManager.h"
#include "game/TimerClock.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Widgets.h"

using namespace demolab;

namespace {

TEST(TimerClockText, SecondsAndHundredthsThenMinutesFromOneMinuteOn) {
    // Minutes are not padded: 75.25 s is 1 min 15.25 s and gives 1:15:25.
    struct Case {
        float seconds;
        const char* text;
    } cases[] = {{0.f, "00:00"},    {5.25f, "05:25"},    {42.5f, "42:50"},
                 {59.99f, "59:99"}, {75.25f, "1:15:25"}, {600.5f, "10:00:50"}};
    for (const Case& c : cases) EXPECT_EQ(TimerClock::FormatTime(c.seconds), c.text) << c.seconds;
}

struct TimerClockTest : ::testing::Test {
    void SetUp() override {
        Time::Reset();
        panel = GameObject::Create("TimerPanel");
        label = GameObject::Create("TimerText", panel->transform())->AddComponent<Text>();
        panel->SetActive(false);
        clock = GameObject::Create("GameManager")->AddComponent<TimerClock>();
        clock->timerT = label;
        clock->onTimerStart.AddListener([this] { ++starts; });
        clock->onTimerStop.AddListener([this] { ++stops; });
    }
    Scene scene;
    GameObject* panel = nullptr;
    Text* label = nullptr;
    TimerClock* clock = nullptr;
    int starts = 0, stops = 0;
};

TEST_F(TimerClockTest, CountsGameTime) {
    Time::timeScale = 1.f;  // speed level 5
    clock->StartTimer();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(label->text, "00:00");
    // The label reads 03:45 and not 03:46 because hundredths are cut off, not rounded.
    for (int i = 0; i < 12; ++i) scene.Tick(0.288f);  // 3.456 s
    EXPECT_EQ(label->text, "03:45");
}

TEST_F(TimerClockTest, RunsSlowAtLevelOneAndStandsStillWhileFrozen) {
    Time::timeScale = 0.303f;
    clock->StartTimer();
    for (int i = 0; i < 60; ++i) scene.Tick(1.f / 60);
    // Sixty ticks make one second, which the scale turns into 0.303 s; the tolerance absorbs
    // rounding from the repeated additions.
    EXPECT_NEAR(clock->timerSec, 0.303f, 1e-4);
    Time::timeScale = 0.f;
    const float before = clock->timerSec;
    for (int i = 0; i < 60; ++i) scene.Tick(1.f / 60);
    EXPECT_EQ(clock->timerSec, before);
}

TEST_F(TimerClockTest, SwitchingStartsAndStopsAndStoppingResetsAndHides) {
    clock->SwitchTimer();
    EXPECT_TRUE(clock->timerIsOn);
    for (int i = 0; i < 30; ++i) scene.Tick(1.f / 60);
    clock->SwitchTimer();
    EXPECT_FALSE(clock->timerIsOn);
    EXPECT_EQ(clock->timerSec, 0.f);
    EXPECT_EQ(label->text, "00:00");
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 1);
    // A stopped clock must ignore further frames.
    scene.Tick(1.f / 60);
    EXPECT_EQ(clock->timerSec, 0.f);
}

TEST_F(TimerClockTest, TheCountdownStopsAtZero) {
    clock->StartTimerBackwords(0.5f);
    EXPECT_EQ(starts, 0);
    // These ticks last 1.5 s, well past the 0.5 s countdown, so timerSec must be held at zero and
    // not go negative.
    for (int i = 0; i < 90; ++i) scene.Tick(1.f / 60);
    EXPECT_EQ(clock->timerSec, 0.f);
    EXPECT_EQ(label->text, "00:00");
    EXPECT_TRUE(clock->timerIsOn);
}

}  // namespace
