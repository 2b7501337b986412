/*
 * Switches groups of on-screen objects on and off and remembers the last layout chosen.
 * DisableControls clears the screen and switches off the component's own object too; the mode
 * methods switch that object on again. BuildingMode clears first, while SpectatorMode and
 * StartPlacementCampaign touch only the objects they name, so anything else keeps its state from
 * the layout before.
 */
#include "player/MobileControls.h"

#include "common/GameClock.h"
#include "multiplayer/MultiplayerManager.h"
#include "platform/core/GameObject.h"
#include "player/PlayerController.h"

namespace demolab {

MobileControls* MobileControls::instance = nullptr;

namespace {

// An empty reference is skipped, so a scene may leave some of these objects unassigned.
void Show(const Ref<GameObject>& obj, bool on) {
    if (GameObject* go = obj.get()) go->SetActive(on);
}
void Hide(const Ref<GameObject>& obj) {
    Show(obj, false);
}

bool InCampaignMode() {
    return PlayerController::modes.campaignMode && PlayerController::modes.campaignMode();
}

}  // namespace

void MobileControls::Awake() {
    instance = this;
}

void MobileControls::Start() {
    // This undoes a layout chosen before Start ran, so a mode has to be picked afterwards.
    DisableControls();
    Hide(timeSpeedPanel);
}

void MobileControls::OnDestroy() {
    // A newer component may have taken the pointer in its Awake; destroying the older one must not
    // clear it.
    if (instance == this) instance = nullptr;
}

const char* MobileControls::layoutName() const {
    switch (layout_) {
        case Layout::Building:
            return "building";
        case Layout::Spectator:
            return "spectator";
        case Layout::Play:
            return "play";
        case Layout::None:
            break;
    }
    return "none";
}

void MobileControls::DisableControls() {
    layout_ = Layout::None;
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

void MobileControls::BuildingMode() {
    DisableControls();
    layout_ = Layout::Building;
    Show(crosshair, true);
    if (gameObject()) gameObject()->SetActive(true);
    Show(builderPanel, true);
    Hide(canvasToDisable);
    Hide(pauseBtn);
}

// An open panel keeps its button hidden; a missing panel counts as closed, so the button shows.
void MobileControls::ShowTimeSpeedButtonUnlessPanel() {
    const bool panelShown = timeSpeedPanel && timeSpeedPanel->activeSelf();
    Show(timeSpeedBtn, !panelShown);
}

void MobileControls::SpectatorMode() {
    layout_ = Layout::Spectator;
    if (gameObject()) gameObject()->SetActive(true);
    Show(inventSetupBtn, true);
    Show(pauseBtn, true);
    Hide(builderPanel);
    Hide(fireBtn);
    Hide(levelWeaponryBtn);
    Hide(detonateBtn);
    if (InCampaignMode() || MultiplayerManager::IsMultiplayerMode()) {
        Hide(timeSpeedBtn);
        Hide(timeSpeedPanel);
        if (GameClock* clock = GameClock::current) clock->ForceSetSpeedLevel(kForcedSpeedLevel);
    } else {
        ShowTimeSpeedButtonUnlessPanel();
    }
}

void MobileControls::StartPlacementCampaign() {
    layout_ = Layout::Play;
    Show(crosshair, true);
    if (gameObject()) gameObject()->SetActive(true);
    Show(fireBtn, true);
    Show(levelWeaponryBtn, true);
    Show(pauseBtn, true);
    Hide(inventSetupBtn);
    Hide(builderPanel);
    // In a campaign the speed button and panel stay as they were: hidden, if SpectatorMode came
    // just before.
    if (!InCampaignMode()) ShowTimeSpeedButtonUnlessPanel();
}

}  // namespace demolab
