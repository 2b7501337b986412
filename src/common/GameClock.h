#pragma once
// The level's clock and pause menu, as code below game/ asks for them (block health, a missile's
// throw and wobble, the controls' pause key and forced speed). GameManager implements it and registers itself
// while it exists.
#include <cstdint>

namespace demolab {

class GameClock {
  public:
    // The registered clock, or null while no game manager exists.
    static inline GameClock* current = nullptr;

    // Multiplier on every block's material health.
    virtual float GetHealthMultiplier() const = 0;
    // Time scale of the current speed level.
    virtual float GetSpeedThisLevel() const = 0;
    // Wobble of flying missiles; none while 0.
    virtual float MissileScatter() const = 0;
    virtual void ForceSetSpeedLevel(uint8_t newSpeed) = 0;
    // The single-player or the online pause menu is open.
    virtual bool PauseMenuOpen() const = 0;
    virtual void PauseMenu() = 0;
    virtual void BackToGame() = 0;

  protected:
    ~GameClock() = default;
};

}  // namespace demolab
