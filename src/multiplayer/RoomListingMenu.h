#pragma once
// The lobby's room list, its join confirmation and the online counts.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/net/Protocol.h"

namespace demolab {

class GameObject;
class RoomCanvases;
class RoomListingMenu;
class Text;
class Transform;

// One entry of the room list. A Button on its object calls OnClick_Button.
class RoomListing final : public Component {
    DEMOLAB_COMPONENT(RoomListing)
  public:
    Ref<Text> roomNameT;
    Ref<Text> maxPlayersT;  // "players/maximum"
    Ref<Text> modeText;
    net::RoomInfo RoomInfo;
    Ref<RoomListingMenu> roomListingMenu;

    void UpdateRoom(const net::RoomInfo& roomInfo);
    void OnClick_Button();

    void Start() override;  // binds the entry's button

  private:
    bool bound_ = false;
};

class RoomListingMenu final : public Component {
    DEMOLAB_COMPONENT(RoomListingMenu)
  public:
    // Seconds of real time between updates of the counts and the region.
    static constexpr float kCountsSeconds = 3.f;

    Ref<GameObject> roomListingTemplate;  // one room entry (a RoomListing); none: a bare entry
    Ref<Transform> content;
    std::vector<Ref<RoomListing>> listings;
    Ref<GameObject> confirmJoinPanel;
    Ref<Text> joinRoomNameT;
    Ref<Text> totalPlayersT;
    Ref<Text> lobbyPlayersT;
    Ref<Text> regionT;
    Ref<RoomCanvases> roomCanvases;
    std::string roomToJoinName;

    void FirstInitialize(RoomCanvases* canvases) { roomCanvases = canvases; }
    // Names the room in the confirm panel and shows it.
    void TryJoinRoom(const std::string& name);
    // The confirm panel's button.
    void ConfirmJoinRoom();
    int RoomsCount() const;
    // Room service callbacks.
    void OnRoomListUpdate(const std::vector<net::RoomInfo>& roomList);
    void OnJoinedRoom();
    void OnJoinRoomFailed(int returnCode, const std::string& message);
    // The counts and the region, as the timer writes them.
    void UpdateCounts();

    void OnEnable() override;  // starts the counts timer (routines stop while the screen is hidden)

  private:
    Routine CountsTimer();
    void DestroyListings();
};

}  // namespace demolab
