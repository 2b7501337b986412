#include "weapons/DesktopWeaponKeys.h"

#include "platform/core/GameObject.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Mouse.h"
#include "platform/ui/ModalScreen.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Widgets.h"
#include "player/PlayerController.h"
#include "weapons/PlayerShooting.h"
#include "weapons/SlotsWeaponry.h"

namespace demolab {

namespace {
constexpr int kNumberKeys = 9;
}  // namespace

void DesktopWeaponKeys::Update() {
    PlayerController* pc = PlayerController::instance;
    if (!pc || pc->MobileControls || !pc->enableControls || ModalScreen::AnyOpen()) return;
    SlotsWeaponry* slots = SlotsWeaponry::instance;
    const Keyboard& kb = Keyboard::current();
    if (slots) {
        for (int i = 0; i < kNumberKeys; ++i)
            if (kb.WasPressedThisFrame(static_cast<Key>(static_cast<int>(Key::Digit1) + i)))
                slots->PickGun(i);
        const Mouse& mouse = Mouse::current();
        const float wheel = mouse.scroll().y;
        // The wheel scrolls the slot list while it is open; otherwise it steps through the slots.
        const bool listOpen = slots->scrollRect && slots->scrollRect->gameObject()->activeInHierarchy();
        if (wheel != 0.f && !listOpen) slots->PickNext(wheel > 0.f ? -1 : 1);
    }
    // Presses and wheel turns the interface took never reach the game's mouse (InputSystem).
    if (Mouse::current().WasPressedThisFrame(MouseButton::Left))
        if (PlayerShooting* s = PlayerShooting::instance) s->Shoot();
}

}  // namespace demolab
