#pragma once
// The room screen's player list, the host's start, level and mode, and the guests' ready marks.
// It hears the room's events 1, 2 and 7 while it is shown.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/net/RoomClient.h"

namespace demolab {

class GameObject;
class RoomCanvases;
class Text;
class Transform;

// One entry of a player list (the room screen's and the in-game one).
class PlayerListing final : public Component {
    DEMOLAB_COMPONENT(PlayerListing)
  public:
    Ref<Text> nickNameT;
    Ref<GameObject> readyMark;  // shown while Ready; optional
    net::Player Player;
    bool Ready = false;

    void SetPlayerInfo(const net::Player& player);
    void SetPlayerText(const net::Player& player);
    void SetReady(bool ready);
    void OnPlayerPropertiesUpdate(const net::Player& targetPlayer, const net::PropertyTable& changedProps);
};

// Re-binds the entry of `listings` with the player's nickname, or makes one (a copy of `tmpl` under
// `content`, or a bare entry without a template) and appends it. Dead entries are dropped first.
void AddOrRebindListing(std::vector<Ref<PlayerListing>>& listings, GameObject* tmpl, Transform* content,
                        const net::Player& player);

class PlayersListingMenu final : public Component {
    DEMOLAB_COMPONENT(PlayersListingMenu)
  public:
    static constexpr const char* kReadyUpCall = "RPC_ReadyUp";

    Ref<GameObject> playerListingTemplate;  // a PlayerListing; none: a bare entry
    Ref<Transform> content;
    Ref<Text> roomNameT;
    Ref<Text> roomModeT;
    Ref<Text> cmapT;  // "level/levels" of the selected pack
    std::vector<Ref<PlayerListing>> listings;
    Ref<GameObject> startGameBtn;
    Ref<RoomCanvases> roomCanvases;
    bool _ready = false;

    void FirstInitialize(RoomCanvases* canvases) { roomCanvases = canvases; }
    // The host's start button.
    void StartTheGame();
    // The host's level arrows, after they changed the selection.
    void PingMapChange();
    // The guests' ready button.
    void OnClick_ReadyUp();
    void RPC_ReadyUp(const net::Player& player, bool ready);
    void SetReadyUp(bool state);
    // The mode from event 7's payload, or the room's "gm" when `data` is null.
    void UpdateRoomGameMode(const net::Payload* data = nullptr);
    void RefreshStartBtn();
    void GetCurrentRoomPlayers();
    void AddPlayerListing(const net::Player& player);
    // Room service callbacks (the manager forwards them while the screen is shown).
    void OnPlayerEnteredRoom(const net::Player& player);
    void OnPlayerLeftRoom(const net::Player& player);
    void OnMasterClientSwitched(const net::Player& newMaster);
    void OnEvent(const net::EventData& event);
    void OnRemoteCall(const net::RemoteCall& call);
    void OnPlayerPropertiesUpdate(const net::Player& player, const net::PropertyTable& changedProps);

    // The start button is up (for tests and the report).
    bool startShown() const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    void DestroyListings();
};

}  // namespace demolab
