#pragma once
// A cluster charge and its bomblets. A splitter bursts, after its timer, into bomblets that scatter
// without touching each other; a bomblet explodes with its weapon's blast shortly after.
#include "common/Gun.h"
#include "platform/core/Component.h"

namespace demolab {

class Cascade : public Component {
    DEMOLAB_COMPONENT(Cascade)
  public:
    GunPtr gun;           // whose templates and parameters the cascade uses
    int splitAmount = 6;  // bomblets released when it splits
    float detonationTime = 2.f;
    bool canSplit = true;  // true: splits into bomblets; false: a bomblet that explodes

    static constexpr float kBombletTime = 0.85f;  // seconds from the split to a bomblet's blast
    static constexpr float kScatterSpeed = 10.f;  // bomblets' velocity change per axis, at most
    static constexpr float kTimeJitter = 0.05f;   // timers vary by this share either way

    void InitializeSplitter(bool _canSplit, float detTime);
    void Detonate();

    bool running() const { return timer_.IsRunning(); }

  private:
    Routine DetonationTimer();
    RoutineHandle timer_;
    bool done_ = false;
};

}  // namespace demolab
