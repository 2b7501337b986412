#pragma once
// The shooting commands the player's controls give (fire key, gamepad trigger, aim stick).
// PlayerShooting implements it and registers itself while it exists.
namespace demolab {

class ShotCommands {
  public:
    // The registered shooter, or null while no shooting component exists.
    static inline ShotCommands* current = nullptr;

    // A shot of the selected gun, when the reload allows it.
    virtual void Shoot() = 0;
    // A shot whatever the reload (lifting the aim stick always fires once more).
    virtual void ShootIgnoringReload() = 0;
    // Starts the timers of every placed charge.
    virtual void Detonate() = 0;

  protected:
    ~ShotCommands() = default;
};

}  // namespace demolab
