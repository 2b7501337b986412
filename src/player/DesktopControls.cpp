#include "player/DesktopControls.h"

#include "common/GameClock.h"
#include "common/ShotCommands.h"
#include "platform/core/GameObject.h"
#include "platform/input/Gamepad.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Mouse.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/ModalScreen.h"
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

void DesktopControls::Awake() {
    // One owner per press: what lands on the interface is the interface's alone.
    InputSystem::SetInterfaceHitTest([](Vector2 at) {
        const UIEventSystem* ui = UIEventSystem::current();
        return ui && ui->TakesMouse(at);
    });
}

void DesktopControls::OnDestroy() {
    InputSystem::SetInterfaceHitTest({});
}

void DesktopControls::OnDisable() {
    if (captured_) SetCaptured(false);
}

bool DesktopControls::MenuOpen() const {
    return ModalScreen::AnyOpen();
}

void DesktopControls::TogglePause() {
    GameClock* gm = GameClock::current;
    if (!gm) return;
    const ModalScreen* top = ModalScreen::Top();
    if (top && settingsScreen && top->gameObject() == settingsScreen.get()) {
        settingsScreen->SetActive(false);
        return;
    }
    if (gm->PauseMenuOpen()) {
        gm->BackToGame();
    } else if (top && levelMenu && top->gameObject() == levelMenu.get()) {
        levelMenu->SetActive(false);
    } else if (!top && pc && pc->enableControls) {
        gm->PauseMenu();  // only over play itself: one screen at a time
    } else if (!top && levelMenu && levelView && levelView->activeInHierarchy()) {
        levelMenu->SetActive(true);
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
    if (kb.WasPressedThisFrame(kDebugKey) && !debugPanel.empty()) {
        const bool show = !(debugPanel.front() && debugPanel.front()->activeSelf());
        for (const Ref<GameObject>& g : debugPanel)
            if (g) g->SetActive(show);
        if (onDebugPanel) onDebugPanel(show);
    }
    const bool menu = MenuOpen();
    p->menuOpen = menu;
    const bool playing = p->enableControls && !menu;
    if (kb.WasPressedThisFrame(kCaptureKey) && playing) SetCaptured(!captured_);
    if (captured_ && !playing) SetCaptured(false);

    p->mouseLook = playing && (captured_ || Mouse::current().IsPressed(MouseButton::Right));
    if (playing && kb.WasPressedThisFrame(kDetonateKey))
        if (ShotCommands* s = ShotCommands::current) s->Detonate();

    // A menu over play (the weapon set-up) takes the pad's buttons.
    if (!pad.connected() || !playing || FocusNavigator::HoldsPad()) return;
    // Presses are taken from their edges, so a tap shorter than a slow frame still counts.
    const bool jump = pad.IsPressed(GamepadButton::South);
    if (jump && !padJumpHeld_)
        p->StartJump();
    else if (!jump && padJumpHeld_)
        p->StopJump();
    else if (!jump && pad.WasPressedThisFrame(GamepadButton::South))
        p->HoldJump(kTapSeconds);  // pressed and let go within this frame
    padJumpHeld_ = jump;
    if (pad.WasTriggerPressedThisFrame(GamepadTrigger::Right))
        if (ShotCommands* s = ShotCommands::current) s->Shoot();
    if (pad.WasPressedThisFrame(GamepadButton::LeftShoulder))
        if (ShotCommands* s = ShotCommands::current) s->Detonate();
}

}  // namespace demolab
