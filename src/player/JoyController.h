#pragma once
// Drives the player controller from the on-screen movement joystick.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class Joystick;
class PlayerController;

class JoyController : public Component {
    DEMOLAB_COMPONENT(JoyController)
  public:
    static constexpr float kMoveScale = 200.f;  // joystick units to controller movement, per second

    float speed = 1.f;
    Ref<Joystick> jostick;
    Ref<PlayerController> pc;

    void Start() override;
    void Update() override;
};

}  // namespace demolab
