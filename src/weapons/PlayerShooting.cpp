#include "weapons/PlayerShooting.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Joystick.h"
#include "player/PlayerController.h"

namespace demolab {

PlayerShooting* PlayerShooting::instance = nullptr;

void PlayerShooting::Awake() {
    instance = this;
    playerController = GetComponent<PlayerController>();
    inputs.Create();
    if (InputAction* jump = inputs->Player().Jump())
        jump->performed.AddListener([this](const InputAction::CallbackContext&) { Shoot(); });
}

void PlayerShooting::OnEnable() {
    if (inputs) inputs->Enable();
}

void PlayerShooting::OnDisable() {
    if (inputs) inputs->Disable();
}

void PlayerShooting::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void PlayerShooting::Update() {
    Joystick* stick = fireJoystick.get();
    if (!stick) return;
    const Vector2 d = stick->Direction();
    if (d == Vector2(0.f)) return;
    if (PlayerController* pc = playerController.get())
        pc->RotateCam(d.x / kFireJoystickTurn, d.y / -kFireJoystickTurn);
    if (canShoot) Shoot();
}

void PlayerShooting::Shoot() {
    if (editMode) return;
    if (reload_.IsRunning()) StopRoutine(reload_);
    ++shotsFired;
    onShoot.Invoke();
    canShoot = false;
    reload_ = StartRoutine(Reload());
}

void PlayerShooting::Detonate() {
    ++detonationsStarted;
    onDetonate.Invoke();
}

Routine PlayerShooting::Reload() {
    co_await WaitForSecondsRealtime(kReloadSeconds);
    canShoot = true;
}

}  // namespace demolab
