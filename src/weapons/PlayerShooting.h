#pragma once
// Turns a fire command into a weapon object in the level. It sits on the player controller's
// object; the game manager enables and disables it together with the controller.
//
// The fire inputs end here: Space (the action map's Jump), the fire button, the fire joystick
// (held: aims and fires once per reload; lifted: fires once more) and the detonate button.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "player/PlayerInputActions.h"

namespace demolab {

class Joystick;
class PlayerController;

class PlayerShooting : public Component {
    DEMOLAB_COMPONENT(PlayerShooting)
  public:
    static PlayerShooting* instance;
    static constexpr float kReloadSeconds = 0.85f;   // real time: slow motion does not slow reloading
    static constexpr float kFireJoystickTurn = 7.f;  // fire-joystick units per unit of look input

    OwnedInputs<PlayerInputActions> inputs;
    Ref<Joystick> fireJoystick;
    int curGunID = 0;
    bool canShoot = true;   // false from a shot until the reload has passed
    bool editMode = false;  // weapons may be chosen but not fired
    Ref<PlayerController> playerController;

    // The weapons attach the shot itself and the charges' timers here.
    Event<> onShoot;
    Event<> onDetonate;
    uint64_t shotsFired = 0;  // shots let through (not in edit mode)
    uint64_t detonationsStarted = 0;

    void Shoot();
    // Starts the detonation timers of every charge in play.
    void Detonate();
    void PlaceModeOnly() { editMode = true; }
    void ExplosionMode() { editMode = false; }
    void Reloaded() { canShoot = true; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

  private:
    Routine Reload();
    RoutineHandle reload_;
};

}  // namespace demolab
