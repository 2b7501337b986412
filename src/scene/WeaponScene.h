#pragma once
// The weapons' part of the game scene: the gun catalogue with its templates, the cash and star
// balances, the level's slot bar, the weapon upgrade list, the campaign weapon picker, the balance
// panel and the desktop weapon keys, wired to the player, the controls and the level view.
namespace demolab {

class GameObject;
class MobileControls;

struct WeaponSceneLinks {
    GameObject* player = nullptr;     // PlayerController, PlayerShooting
    GameObject* interface = nullptr;  // the canvas root
    MobileControls* controls = nullptr;
    GameObject* levelView = nullptr;  // pack and level browser
    GameObject* mapManager = nullptr;
};

// Creates the weapons' root asleep (wake it with the other managers) and its screens; the blast
// content must exist already (the guns' blasts use its effects).
GameObject* BuildWeaponScene(const WeaponSceneLinks& links);
// One more screen (of `weaponsRoot`'s scene) over which the balance panel shows.
void AddBalanceMenu(GameObject* weaponsRoot, GameObject* menu);

}  // namespace demolab
