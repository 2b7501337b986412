/*
 * Turns a speed level and a freeze flag into the global time scale, the physics step and the
 * labels on screen. The level survives a freeze: freezing only sets the scale to 0, and
 * UpdateTimeSpeed later rebuilds the running clock from the level. SetTimeFreeze also informs the
 * multiplayer side, while MechanicSetTimeFreeze and ForceSetSpeedLevel act on this game alone. The
 * pause menu freezes the clock in single play but only shows its window online. Awake has to run
 * before other code can reach the object through `instance` or GameClock::current.
 */
#include "game/GameManager.h"

#include "game/TimerClock.h"
#include "multiplayer/MultiplayerManager.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Widgets.h"
#include "player/MobileControls.h"
#include "player/PlayerController.h"
#include "weapons/PlayerShooting.h"

namespace demolab {

GameManager* GameManager::instance = nullptr;

namespace {
// An empty reference is skipped, so a scene may leave out any of these objects; Write does the
// same for labels.
void Show(const Ref<GameObject>& obj, bool on) {
    if (GameObject* go = obj.get()) go->SetActive(on);
}
void Write(const Ref<Text>& label, std::string text) {
    if (Text* t = label.get()) t->text = std::move(text);
}
}  // namespace

float GameManager::TimeScaleOf(int level) {
    switch (level) {
        case 1:
            return 0.303f;
        case 2:
            return 0.451f;
        case 3:
            return 0.601f;
        case 4:
            return 0.75f;
        case 5:
            return 1.0f;
        default:
            return 0.401f;
    }
}

std::string GameManager::RoundFloat(float _float) {
    const int whole = static_cast<int>(_float);
    const int hundredths = static_cast<int>(_float * 100.f) % 100;
    std::string s = std::to_string(whole);
    if (hundredths != 0) {
        s.push_back('.');
        s.append(std::to_string(hundredths));
    }
    return s;
}

void GameManager::Awake() {
    PreferenceStore::SetString("GameV_0.2", "");
    instance = this;
    GameClock::current = this;
    UpdateTimeSpeed();
    EnableInputSystem();
}

void GameManager::OnDestroy() {
    // Compared with `this` so that an old manager destroyed late does not clear the pointers a
    // newer one has already taken over.
    if (instance == this) instance = nullptr;
    if (GameClock::current == this) GameClock::current = nullptr;
}

void GameManager::UpdateTimeSpeed() {
    const float scale = TimeScaleOf(curSpeedState);
    Time::timeScale = scale;
    // A frozen clock never changes the step: it is only recomputed for a running one.
    if (scale > 0.01f) Time::fixedDeltaTime = scale * PhysicsTimeStep;
    Write(speedT, RoundFloat(scale) + "X");
    Write(speedLvlT, std::to_string(curSpeedState));
}

void GameManager::ChangeSpeedLevel(bool increase) {
    // While frozen, either direction only sets the clock running again at the level it had; the
    // level itself changes with the next call.
    if (timeFreeze) {
        SetTimeFreeze(false);
        return;
    }
    int level = curSpeedState + (increase ? 1 : -1);
    if (level < 1) level = 1;
    if (level > 5) level = 5;
    curSpeedState = static_cast<uint8_t>(level);
    UpdateTimeSpeed();
}

void GameManager::ForceSetSpeedLevel(uint8_t newSpeed) {
    Show(freezeEffect, false);
    timeFreeze = false;  // the other player is not told
    // Pulls any value into 1..5: 0 becomes 1 and 9 becomes 5.
    curSpeedState = newSpeed == 0 ? 1 : (newSpeed > 5 ? 5 : newSpeed);
    UpdateTimeSpeed();
}

// Changes the clock here first, then passes the new state on if a multiplayer manager exists.
void GameManager::SetTimeFreeze(bool isFreeze) {
    MechanicSetTimeFreeze(isFreeze);
    if (MultiplayerManager::instance) MultiplayerManager::instance->PlayerTimeFreeze(isFreeze);
}

void GameManager::MechanicSetTimeFreeze(bool isFreeze) {
    Show(freezeEffect, isFreeze);
    timeFreeze = isFreeze;
    if (!isFreeze) {
        // Restores scale and labels from curSpeedState, which the freeze left alone.
        UpdateTimeSpeed();
        return;
    }
    Write(speedLvlT, "0");
    Time::timeScale = 0.f;
}

void GameManager::SwitchFreezeTime() {
    SetTimeFreeze(!timeFreeze);
}

bool GameManager::PauseMenuOpen() const {
    return (pauseMenu && pauseMenu->activeSelf()) || (MP_pauseMenu && MP_pauseMenu->activeSelf());
}

void GameManager::PauseMenu() {
    const bool online = MultiplayerManager::IsMultiplayerMode();
    // Skipped when already frozen, so the other side of SetTimeFreeze is not called twice for one
    // state. Online the clock keeps running behind the menu.
    if (!online && !timeFreeze) SetTimeFreeze(true);
    Show(pauseMenu, !online);
    Show(MP_pauseMenu, online);
}

void GameManager::BackToGame() {
    // Ends any freeze in single play, including one that was set before the menu was opened.
    if (!MultiplayerManager::IsMultiplayerMode() && timeFreeze) SetTimeFreeze(false);
    Show(pauseMenu, false);
    Show(MP_pauseMenu, false);
}

float GameManager::GetSpeedThisLevel() const {
    return TimeScaleOf(curSpeedState);
}

void GameManager::UpdatePhysics() {
    Scene* scene = gameObject() ? gameObject()->scene() : Scene::Current();
    // Steps by hand only when the scene does not simulate itself; otherwise time would be counted
    // twice.
    if (!scene || scene->autoSimulation) return;
    timer += Time::deltaTime;
    if (timer >= Time::fixedDeltaTime) {
        // Passes on all the time gathered as one step and carries nothing over. With a step of
        // 0.018 and frames of 0.007, the third frame reaches 0.021 and simulates 0.021.
        scene->Simulate(timer);
        timer = 0.f;
    }
}

void GameManager::SwitchTimer() {
    if (TimerClock* clock = GetComponent<TimerClock>()) clock->SwitchTimer();
}

void GameManager::EnablePlayerControls() {
    if (PlayerController::instance) PlayerController::instance->set_enabled(true);
    if (PlayerShooting::instance) PlayerShooting::instance->set_enabled(true);
}

void GameManager::DisablePlayerControls() {
    if (PlayerController::instance) PlayerController::instance->set_enabled(false);
    if (PlayerShooting::instance) PlayerShooting::instance->set_enabled(false);
    if (MobileControls::instance) MobileControls::instance->DisableControls();
}

void GameManager::EnableInputSystem() {
    // The blocker works the other way round: input is free while it is hidden. Awake calls this so
    // that a level starts unblocked.
    Show(uiBlocker, false);
}
void GameManager::DisabeInputSystem() {
    Show(uiBlocker, true);
}

void GameManager::QuitGame() {
    Application::Quit();
}

}  // namespace demolab
