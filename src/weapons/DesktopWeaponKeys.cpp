#include "weapons/DesktopWeaponKeys.h"

#include "platform/core/GameObject.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Mouse.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Widgets.h"
#include "platform/ui/UIEventSystem.h"
#include "player/PlayerController.h"
#include "player/UIRotator.h"
#include "weapons/PlayerShooting.h"
#include "weapons/SlotsWeaponry.h"

namespace demolab {

namespace {

constexpr int kNumberKeys = 9;

// Over the 3D view: nothing of the interface under the pointer but the look area.
bool PointerOnView(const Vector2& at) {
    const UIEventSystem* ui = UIEventSystem::current();
    if (!ui || ui->ignoreMouse) return true;  // a captured cursor presses nothing on screen
    GameObject* hit = ui->Raycast(at);
    return !hit || hit->GetComponent<UIRotator>();
}

}  // namespace

void DesktopWeaponKeys::Update() {
    PlayerController* pc = PlayerController::instance;
    if (!pc || pc->MobileControls || !pc->enableControls) return;
    SlotsWeaponry* slots = SlotsWeaponry::instance;
    const Keyboard& kb = Keyboard::current();
    if (slots) {
        for (int i = 0; i < kNumberKeys; ++i)
            if (kb.WasPressedThisFrame(static_cast<Key>(static_cast<int>(Key::Digit1) + i))) slots->PickGun(i);
        const Mouse& mouse = Mouse::current();
        const float wheel = mouse.scroll().y;
        // The wheel scrolls the slot list while it is open; otherwise it steps through the slots.
        const bool listOpen = slots->scrollRect && slots->scrollRect->gameObject()->activeInHierarchy();
        if (wheel != 0.f && !listOpen) slots->PickNext(wheel > 0.f ? -1 : 1);
    }
    const Mouse& mouse = Mouse::current();
    if (mouse.WasPressedThisFrame(MouseButton::Left) && PointerOnView(mouse.position()))
        if (PlayerShooting* s = PlayerShooting::instance) s->Shoot();
}

}  // namespace demolab
