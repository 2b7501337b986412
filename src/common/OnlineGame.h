#pragma once
// What the online room does to the game when other players act (their level choice, start, shot,
// freeze, level end) and the room's menus need of it, as multiplayer/ (below the game) asks for
// it. The scene implements it over the map manager, the campaign, the clock, the shooter and the
// player, and registers it while it exists; with none registered (tests of the room alone) these
// calls are skipped.
#include <array>
#include <string>

#include "platform/core/Math.h"

namespace demolab {

class OnlineGame {
  public:
    static inline OnlineGame* current = nullptr;

    // A shot another player fired (event 3): gun index, where, how, and the levels of radius,
    // force, duration and potential force.
    struct Shot {
        int gun = 0;
        Vector3 position{0.f};
        Quaternion rotation{1.f, 0.f, 0.f, 0.f};
        std::array<int, 4> levels{};
    };

    // Level selection: pack 0, level 0 recreated; a room's map key loaded.
    virtual void ResetForMP() = 0;
    virtual void LoadServerMap(const std::string& key) = 0;
    virtual int SelectedPack() const = 0;
    virtual int SelectedLevel() const = 0;
    virtual int LevelCount(int pack) const = 0;
    // The host's level choice (as the level arrows make it): selects and recreates it.
    virtual void SelectLevel(int pack, int level) = 0;
    // Coop launch: the selected level in sandbox mode, the lock check skipped.
    virtual void StartSandboxLevel() = 0;
    // The local effects only: never sent back to the room.
    virtual void MechanicSetTimeFreeze(bool freeze) = 0;
    virtual void MechanicLevelDone() = 0;
    // Re-creates the shot; false when it names no gun or level of the local catalogue (ignored).
    virtual bool ReceiveShot(const Shot& shot) = 0;
    // The local player's networked avatar.
    virtual void MP_SpawnPlayer() = 0;
    virtual void DeleteMP_Player() = 0;
    virtual void HideMoneyPanel() = 0;
    // Blocks the interface's input while a room is being created.
    virtual void SetInterfaceBlocked(bool blocked) = 0;

  protected:
    ~OnlineGame() = default;
};

}  // namespace demolab
