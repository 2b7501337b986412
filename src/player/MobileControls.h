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
    static constexpr int kForcedSpeedLevel = 3;  // campaign and online play look on at this speed

    Ref<GameObject> detonateBtn;
    Ref<GameObject> fireBtn;  // the fire button with the fire joystick
    Ref<GameObject> inventSetupBtn;
    Ref<GameObject> levelWeaponryBtn;
    Ref<GameObject> crosshair;
    Ref<GameObject> pauseBtn;
    Ref<GameObject> levelWeaponryPanel;
    Ref<GameObject> timeSpeedBtn;
    Ref<GameObject> timeSpeedPanel;
    Ref<GameObject> builderPanel;
    Ref<GameObject> canvasToDisable;  // hidden while building

    // Everything hidden (no level, or the player's controls are off).
    void DisableControls();
    // The map builder: crosshair and the builder's tools.
    void BuildingMode();
    // A level is loaded: look around and pick weapons, no firing yet.
    void SpectatorMode();
    // Play: fire, the level's weapons, pause.
    void StartPlacementCampaign();

    // Which layout was chosen last: "none", "building", "spectator" or "play".
    const char* layoutName() const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void ShowTimeSpeedButtonUnlessPanel();
    enum class Layout { None, Building, Spectator, Play };
    Layout layout_ = Layout::None;
};

}  // namespace demolab
