#include "player/PlayerController.h"

namespace demolab {

PlayerController* PlayerController::instance = nullptr;

void PlayerController::Awake() {
    instance = this;
}

void PlayerController::OnDestroy() {
    if (instance == this) instance = nullptr;
}

}  // namespace demolab
