#pragma once
// The two online screens, the lobby and the room, and the switch between them. Each screen hands
// the switch to its menus when it is created, so any menu can change screens.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class CreateOrJoinRoomCanvas;
class CurrentRoomCanvas;
class CreateRoomMenu;
class RoomListingMenu;
class PlayersListingMenu;
class LeaveRoomMenu;
class GameObject;

class RoomCanvases final : public Component {
    DEMOLAB_COMPONENT(RoomCanvases)
  public:
    Ref<CreateOrJoinRoomCanvas> _createOrJoinRoomCanvas;  // the lobby screen
    Ref<CurrentRoomCanvas> _currentRoomCanvas;            // the room screen

    demolab::CreateOrJoinRoomCanvas* lobby() const { return _createOrJoinRoomCanvas.get(); }
    demolab::CurrentRoomCanvas* room() const { return _currentRoomCanvas.get(); }
    // Hands itself to both screens and their menus; Awake does it, and again when the references
    // were set later.
    void FirstInitialize();

    void Awake() override;
};

// The lobby: nickname, room name, create, the room list with its join panel, counts and region.
class CreateOrJoinRoomCanvas final : public Component {
    DEMOLAB_COMPONENT(CreateOrJoinRoomCanvas)
  public:
    Ref<CreateRoomMenu> _createRoomMenu;
    Ref<RoomListingMenu> _roomListingMenu;
    Ref<RoomCanvases> roomCanvases;

    void FirstInitialize(RoomCanvases* canvases);
    void Show();  // switches its scene object on
    void Hide();
    bool shown() const;
};

// The room: the players with their ready marks, the host's level, mode and duel controls, leave.
class CurrentRoomCanvas final : public Component {
    DEMOLAB_COMPONENT(CurrentRoomCanvas)
  public:
    Ref<PlayersListingMenu> _playersListingMenu;
    Ref<LeaveRoomMenu> _leaveRoomMenu;
    Ref<GameObject> _hostLevelSettings;  // the host's level arrows, mode button, duel sliders, visibility
    Ref<RoomCanvases> roomCanvases;

    void FirstInitialize(RoomCanvases* canvases);
    void Show();
    void ShowLevelSettings();
    void Hide();  // the screen and the host controls
    bool shown() const;
};

}  // namespace demolab
