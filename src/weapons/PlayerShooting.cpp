#include "weapons/PlayerShooting.h"

#include "platform/core/GameObject.h"
#include "player/PlayerController.h"

namespace demolab {

PlayerShooting* PlayerShooting::instance = nullptr;

void PlayerShooting::Awake() {
    instance = this;
    playerController = GetComponent<PlayerController>();
}

void PlayerShooting::OnDestroy() {
    if (instance == this) instance = nullptr;
}

}  // namespace demolab
