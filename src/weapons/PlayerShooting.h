#pragma once
// Turns a fire command into a weapon object in the level. It sits on the player controller's
// object; the game manager enables and disables it together with the controller.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class PlayerController;

class PlayerShooting : public Component {
    DEMOLAB_COMPONENT(PlayerShooting)
  public:
    static PlayerShooting* instance;

    int curGunID = 0;
    bool canShoot = true;   // false from a shot until the reload has passed
    bool editMode = false;  // weapons may be chosen but not fired
    Ref<PlayerController> playerController;

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace demolab
