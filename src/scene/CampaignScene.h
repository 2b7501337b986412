#pragma once
// The campaign's screens: the level grid and level info over the level view, the in-play HUD, the
// end-of-level screen; and the campaign manager that drives them.
namespace demolab {

class GameObject;
class MobileControls;

struct CampaignSceneLinks {
    GameObject* interface = nullptr;  // the canvas root
    GameObject* levelView = nullptr;  // pack and level browser
    GameObject* gameManager = nullptr;
    GameObject* debrisManager = nullptr;
    GameObject* weapons = nullptr;  // MoneyManager, Weaponry
    MobileControls* controls = nullptr;
    GameObject* player = nullptr;  // carries the map-preview camera
};

// Creates the campaign's root asleep: wake it after the level systems (it reads the map manager).
GameObject* BuildCampaignScene(const CampaignSceneLinks& links);
void RegisterCampaignRunnerHooks();

}  // namespace demolab
