#pragma once
// The online-room manager: the connection to the networking service and the events players
// exchange. The room client reports the connection state and installs the event sender; until
// then the game is single-player and nothing is sent.
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace demolab {

class Text;

// One value of an event payload, as the service serialises it.
using NetValue = std::variant<int32_t, bool, std::string, Vector3, Quaternion>;
using NetPayload = std::vector<NetValue>;

class MultiplayerManager : public Component {
    DEMOLAB_COMPONENT(MultiplayerManager)
  public:
    static constexpr uint8_t StartGameCode = 1;
    static constexpr uint8_t ChangeMapCode = 2;
    static constexpr uint8_t ShotCode = 3;
    static constexpr uint8_t TimeFreezeCode = 4;
    static constexpr uint8_t LevelDoneCode = 5;
    static constexpr uint8_t BackToRoomLobbyCode = 6;
    static constexpr uint8_t ChangeGameModeCode = 7;
    static constexpr uint8_t ChangeGameModeConfigCode = 8;

    static MultiplayerManager* instance;

    Ref<Text> playerCountT;
    uint8_t maxPlayersPerRoom = 4;

    // True while connected to the networking service: in the lobby, in a room or playing.
    static bool IsMultiplayerMode();

    // Sends the local freeze to the other players (event 4); nothing when not connected.
    void PlayerTimeFreeze(bool freeze);

    // The room client's side: connection state changes and the transport for outgoing events
    // (code, payload, to the other players).
    using EventSender = std::function<void(uint8_t code, const NetPayload& payload)>;
    static void SetConnected(bool connected);
    static void SetEventSender(EventSender sender);

    void Awake() override;
    void OnDestroy() override;

  private:
    // Raises an event for the other players; skipped when not connected.
    static void RaiseEventToOthers(uint8_t code, const NetPayload& payload);
};

}  // namespace demolab
