#pragma once
// The online room's objects in the game scene, without widgets: the manager's links to the game
// (OnlineGame), the lobby and room screens' logic, the duel settings, the online data asset with
// the avatar template. The online screens' builder re-parents the two screen objects under its
// canvas, puts its widgets on them and fills the references.
namespace demolab {

class GameObject;
class MultiplayerManager;
class RoomCanvases;
class DuelConfig;
struct GameSceneObjects;

struct OnlineCoreObjects {
    MultiplayerManager* manager = nullptr;
    GameObject* lobby = nullptr;  // CreateOrJoinRoomCanvas, CreateRoomMenu, RoomListingMenu; inactive
    GameObject* room = nullptr;   // CurrentRoomCanvas, PlayersListingMenu, LeaveRoomMenu; inactive
    RoomCanvases* canvases = nullptr;
    DuelConfig* duel = nullptr;
    GameObject* avatarTemplate = nullptr;  // the registered networked template of the player's avatar
};

// Called by BuildGameScene once the player, the campaign and the weapons exist.
OnlineCoreObjects BuildOnlineCore(GameSceneObjects& scene);

}  // namespace demolab
