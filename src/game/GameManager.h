#pragma once
// The level's clock: five time-speed levels, the time freeze, the pause menus, manual physics
// stepping, the block health multiplier, the player-control switches and the input blocker.
#include <cstdint>
#include <string>

#include "common/GameClock.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class GameObject;
class Text;

class GameManager : public Component, public GameClock {
    DEMOLAB_COMPONENT(GameManager)
  public:
    static constexpr float PhysicsTimeStep = 0.045f;  // physics step per unit of time scale, seconds
    static GameManager* instance;

    float scatter = 0.05f;     // wobble of flying missiles; none while 0
    float objectHealth = 1.f;  // multiplier on every block's material health
    Ref<GameObject> pauseMenu;
    Ref<GameObject> MP_pauseMenu;
    Ref<Text> speedT;           // time scale followed by "X"
    Ref<Text> speedLvlT;        // level digit, "0" while frozen
    uint8_t curSpeedState = 2;  // 1..5
    Ref<GameObject> freezeEffect;
    Ref<GameObject> uiBlocker;  // active: user-interface input is blocked
    bool playingCustomMap = false;
    float timer = 0.f;  // accumulated for manual physics stepping
    bool timeFreeze = false;

    // Time scale of a speed level; any value outside 1..5 reads as 0.401.
    static float TimeScaleOf(int level);
    // Integer part, then "." and the truncated hundredths unless they are 0: 0.601 -> "0.60", 1 -> "1".
    static std::string RoundFloat(float _float);

    void UpdateTimeSpeed();
    void ChangeSpeedLevel(bool increase);
    void ForceSetSpeedLevel(uint8_t newSpeed) override;
    void SetTimeFreeze(bool isFreeze);
    void MechanicSetTimeFreeze(bool isFreeze);
    void SwitchFreezeTime();
    void PauseMenu() override;
    void BackToGame() override;
    bool PauseMenuOpen() const override;
    float GetSpeedThisLevel() const override;
    float GetHealthMultiplier() const override { return objectHealth; }
    float MissileScatter() const override { return scatter; }
    void SetObjectHealth(float newVal) { objectHealth = newVal; }
    void PlayPremadeMap() { playingCustomMap = false; }
    void PlayCustomMap() { playingCustomMap = true; }
    bool isPlayingCustomMap() const { return playingCustomMap; }
    void UpdatePhysics();
    void SwitchTimer();
    void EnablePlayerControls();
    void DisablePlayerControls();
    void EnableInputSystem();
    void DisabeInputSystem();
    void QuitGame();

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace demolab
