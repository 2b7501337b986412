#pragma once
// The play screen's stopwatch. It counts game time, so it slows with the speed levels and stands
// still while time is frozen. The stopwatch panel is the parent object of `timerT`.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace demolab {

class Text;

class TimerClock : public Component {
    DEMOLAB_COMPONENT(TimerClock)
  public:
    Ref<Text> timerT;
    float timerSec = 0.f;
    bool timerIsOn = false;
    Event<> onTimerStart;
    Event<> onTimerStop;

    // "05:25" below a minute, "1:15:25" from one minute on (seconds:hundredths, minutes first).
    static std::string FormatTime(float seconds);

    void SwitchTimer();
    void StartTimer();
    void StopTimer();
    void StartTimerBackwords(float startFrom);

  private:
    Routine Counting();
    Routine Countdown();
    void WriteText();
    void ShowPanel(bool on);
};

}  // namespace demolab
