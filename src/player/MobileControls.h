#pragma once
// The on-screen controls: which buttons and panels are shown in each phase of the game.
// Nothing on screen is live until a mode is chosen: the first frame hides everything.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class GameObject;

class MobileControls : public Component {
    DEMOLAB_COMPONENT(MobileControls)
  public:
    static MobileControls* instance;

    Ref<GameObject> detonateBtn;
    Ref<GameObject> fireBtn;
    Ref<GameObject> inventSetupBtn;
    Ref<GameObject> levelWeaponryBtn;
    Ref<GameObject> crosshair;
    Ref<GameObject> pauseBtn;
    Ref<GameObject> levelWeaponryPanel;
    Ref<GameObject> timeSpeedBtn;
    Ref<GameObject> timeSpeedPanel;
    Ref<GameObject> builderPanel;
    Ref<GameObject> canvasToDisable;

    void DisableControls();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

}  // namespace demolab
