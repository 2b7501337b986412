#include "player/VariableJoystick.h"

#include <cmath>

#include "common/PlayerPrefKeys.h"
#include "common/ShotCommands.h"
#include "platform/core/GameObject.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Widgets.h"

namespace demolab {

void VariableJoystick::SetButsControl(bool butsCntrl) {
    buttonControl = butsCntrl;
    if (GameObject* b = buttonsObj.get()) b->SetActive(butsCntrl);
    if (RectTransform* h = handle.get()) h->gameObject()->SetActive(!butsCntrl);
}

void VariableJoystick::SetModeByInt(int joystType) {
    PreferenceStore::SetInt(prefkeys::kJostType, joystType);
    if (joystType >= 3 || joystType <= 0)
        SetMode(JoystickType::Fixed);
    else
        SetMode(static_cast<JoystickType>(joystType));
}

void VariableJoystick::Start() {
    fixedPosition_ = kDefaultFixedPosition;
    if (RectTransform* bg = background.get()) {
        const Vector2 p = bg->anchoredPosition;
        if (p.x > kUnplacedCoordinate && p.y > kUnplacedCoordinate) fixedPosition_ = p;
    }
    if (!shootType) {
        // The stored mode is applied and then replaced: the movement stick always starts dynamic.
        SetModeByInt(PreferenceStore::GetInt(prefkeys::kJostType, kDefaultJostType));
        SetModeByInt(kDefaultJostType);
    } else {
        SetMode(joystickType);
    }
}

void VariableJoystick::HandleInput(float magnitude, const Vector2& normalised, float radiusScreen) {
    Joystick::HandleInput(magnitude, normalised, radiusScreen);
    if (!buttonControl) return;
    // A touch still inside the dead zone stays still rather than walking backwards.
    if (input_ == Vector2(0.f)) return;
    if (std::abs(normalised.x) > kDiagonal)
        input_ = Vector2(normalised.x > 0.f ? 1.f : -1.f, 0.f);
    else
        input_ = Vector2(0.f, normalised.y > 0.f ? 1.f : -1.f);
}

void VariableJoystick::OnPointerUp(const PointerEventData& e) {
    const bool mine = held() && e.pointerId == pointerId();
    if (mine && shootType) {
        // Lifting the finger always fires once more, whatever the reload.
        if (ShotCommands* s = ShotCommands::current) s->ShootIgnoringReload();
    }
    Joystick::OnPointerUp(e);
}

}  // namespace demolab
