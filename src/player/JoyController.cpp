#include "player/JoyController.h"

#include "common/PlayerPrefKeys.h"
#include "platform/core/Time.h"
#include "platform/prefs/PreferenceStore.h"
#include "player/PlayerController.h"
#include "player/VariableJoystick.h"

namespace demolab {

void JoyController::Start() {
    pc = PlayerController::instance;
    if (auto* vj = dynamic_cast<VariableJoystick*>(jostick.get()))
        vj->SetButsControl(PreferenceStore::HasKey(prefkeys::kButsControl));
}

void JoyController::Update() {
    PlayerController* p = pc.get();
    Joystick* j = jostick.get();
    if (!p || !j) return;
    const Vector2 d = j->Direction();
    // On touch builds this runs every frame, also at rest, so the smoothed camera state is applied
    // every frame; where keys and mouse are polled the controller applies it itself.
    if (!p->MobileControls && d == Vector2(0.f)) return;
    const float k = speed * kMoveScale * Time::unscaledDeltaTime;
    p->MoveCam(Vector2(d.x * k, d.y * k));
}

}  // namespace demolab
