#include "player/MobileControls.h"

#include "platform/core/GameObject.h"

namespace demolab {

MobileControls* MobileControls::instance = nullptr;

namespace {
void Hide(const Ref<GameObject>& obj) {
    if (GameObject* go = obj.get()) go->SetActive(false);
}
}  // namespace

void MobileControls::Awake() {
    instance = this;
}

void MobileControls::Start() {
    DisableControls();
    Hide(timeSpeedPanel);
}

void MobileControls::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void MobileControls::DisableControls() {
    Hide(crosshair);
    Hide(pauseBtn);
    Hide(timeSpeedBtn);
    Hide(timeSpeedPanel);
    Hide(inventSetupBtn);
    Hide(detonateBtn);
    Hide(fireBtn);
    Hide(levelWeaponryBtn);
    Hide(levelWeaponryPanel);
    if (gameObject()) gameObject()->SetActive(false);
    Hide(builderPanel);
}

}  // namespace demolab
