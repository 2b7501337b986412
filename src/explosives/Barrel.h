#pragma once
// A red oil drum standing in a level: it explodes when the impacts it takes add up to its health or
// when a blast's sphere reaches it, which can set off the next barrel in turn.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class GameObject;

class Barrel : public Component {
    DEMOLAB_COMPONENT(Barrel)
  public:
    Ref<GameObject> explosionTemplate;  // the barrel's explosion effect
    float health = 50.f;                // total impulse it takes
    float radius = 2.f;                 // blast radius

    static constexpr float kEffectDuration = 0.57f;
    static constexpr float kDissolveSpeed = 2.f;

    void Start() override;
    void OnCollisionEnter(const Collision& collision) override;
    void BreakApart();

  private:
    Routine SettleAsleep();
    bool broken_ = false;
};

}  // namespace demolab
