/*
 * Runs a clock forwards or backwards in a routine that changes `timerSec` by the frame's game time
 * and writes it to the label. Each start stops the running routine first, so two can't change the
 * time at once. `timerIsOn` is the routines' signal to end, and the panel is shown and hidden
 * along with the clock.
 */
#include "game/TimerClock.h"

#include <cstdio>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Widgets.h"

namespace demolab {

// Minutes are not turned into hours: 3600 seconds read "60:00:00".
std::string TimerClock::FormatTime(float seconds) {
    const int whole = static_cast<int>(seconds);
    const int hundredths = static_cast<int>(seconds * 100.f) % 100;
    char buf[48];
    if (whole < 60)
        std::snprintf(buf, sizeof buf, "%02d:%02d", whole, hundredths);
    else
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d", whole / 60, whole % 60, hundredths);
    return buf;
}

void TimerClock::SwitchTimer() {
    if (timerIsOn)
        StopTimer();
    else
        StartTimer();
}

// Listeners are called before the reset, so they still see the previous `timerSec`.
void TimerClock::StartTimer() {
    onTimerStart.Invoke();
    StopAllRoutines();
    timerIsOn = true;
    if (Text* t = timerT.get()) t->text = "00:00";
    timerSec = 0.f;
    StartRoutine(Counting());
    ShowPanel(true);
}

void TimerClock::StopTimer() {
    // Comes before the time is cleared, so a listener can read the final time.
    onTimerStop.Invoke();
    timerIsOn = false;
    StopAllRoutines();
    timerSec = 0.f;
    if (Text* t = timerT.get()) t->text = "00:00";
    ShowPanel(false);
}

// Unlike StartTimer it raises no event; the label gets its first text from Countdown.
void TimerClock::StartTimerBackwords(float startFrom) {
    StopAllRoutines();
    timerIsOn = true;
    timerSec = startFrom;
    StartRoutine(Countdown());
    ShowPanel(true);
}

void TimerClock::WriteText() {
    if (Text* t = timerT.get()) t->text = FormatTime(timerSec);
}

void TimerClock::ShowPanel(bool on) {
    Text* t = timerT.get();
    if (!t || !t->transform()->parent()) return;
    t->transform()->parent()->gameObject()->SetActive(on);
}

Routine TimerClock::Counting() {
    // The first run only checks; every later one adds this frame's game time.
    for (bool first = true;; first = false) {
        if (!first) {
            timerSec += Time::deltaTime;
            WriteText();
        }
        // Ends the routine when the flag was cleared without StopTimer.
        if (!timerIsOn) {
            timerSec = 0.f;
            co_return;
        }
        co_await NextFrame();
    }
}

// Takes off a frame's time in its first pass already. At 0 it doesn't end but holds there, with
// `timerIsOn` still true, until the clock is stopped.
Routine TimerClock::Countdown() {
    for (;;) {
        if (!timerIsOn) {
            timerSec = 0.f;
            co_return;
        }
        timerSec -= Time::deltaTime;
        if (timerSec < 0.f) timerSec = 0.f;
        WriteText();
        co_await WaitForEndOfFrame();
    }
}

}  // namespace demolab
