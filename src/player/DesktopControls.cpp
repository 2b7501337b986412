#include "player/DesktopControls.h"

#include "common/GameClock.h"
#include "common/ShotCommands.h"
#include "platform/core/GameObject.h"
#include "platform/input/Gamepad.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Mouse.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/UIEventSystem.h"
#include "player/PlayerController.h"

namespace demolab {

void DesktopControls::SetCaptured(bool on) {
    captured_ = on;
    InputSystem::SetCursorLocked(on);
    InputSystem::SetCursorVisible(!on);
    // A hidden cursor must not press the on-screen buttons it happens to rest on.
    if (UIEventSystem* ui = UIEventSystem::current()) ui->ignoreMouse = on;
}

void DesktopControls::OnDisable() {
    if (captured_) SetCaptured(false);
}

bool DesktopControls::MenuOpen() const {
    GameClock* gm = GameClock::current;
    const bool paused = gm && gm->PauseMenuOpen();
    return paused || (settingsScreen && settingsScreen->activeSelf());
}

void DesktopControls::TogglePause() {
    GameClock* gm = GameClock::current;
    if (!gm) return;
    if (settingsScreen && settingsScreen->activeSelf()) {
        settingsScreen->SetActive(false);
        return;
    }
    if (gm->PauseMenuOpen()) {
        gm->BackToGame();
    } else if (pc && pc->enableControls) {
        gm->PauseMenu();
    }
}

void DesktopControls::Update() {
    PlayerController* p = pc.get();
    if (!p || p->MobileControls) return;
    const Keyboard& kb = Keyboard::current();
    const Gamepad& pad = Gamepad::current();

    // Escape on a menu with a way back goes back there, not to the pause menu.
    const bool escape = kb.WasPressedThisFrame(Key::Escape) && !FocusNavigator::TakesCancel();
    if (escape || pad.WasPressedThisFrame(GamepadButton::Start)) {
        if (captured_) SetCaptured(false);
        TogglePause();
    }
    const bool menu = MenuOpen();
    p->menuOpen = menu;
    const bool playing = p->enableControls && !menu;
    if (kb.WasPressedThisFrame(kCaptureKey) && playing) SetCaptured(!captured_);
    if (captured_ && !playing) SetCaptured(false);

    p->mouseLook = playing && (captured_ || Mouse::current().IsPressed(MouseButton::Right));

    // A menu over play (the weapon set-up) takes the pad's buttons.
    if (!pad.connected() || !playing || FocusNavigator::HoldsPad()) return;
    const bool jump = pad.IsPressed(GamepadButton::South);
    if (jump != padJumpHeld_) {
        if (jump)
            p->StartJump();
        else
            p->StopJump();
        padJumpHeld_ = jump;
    }
    const bool fire = pad.rightTrigger() >= kTriggerPressPoint;
    if (fire && !padFireHeld_)
        if (ShotCommands* s = ShotCommands::current) s->Shoot();
    padFireHeld_ = fire;
    if (pad.WasPressedThisFrame(GamepadButton::LeftShoulder))
        if (ShotCommands* s = ShotCommands::current) s->Detonate();
}

}  // namespace demolab
