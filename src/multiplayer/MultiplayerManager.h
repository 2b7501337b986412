#pragma once
// The online-room manager: the connection to the room service, the game modes, the in-game player
// list, and the events players exchange (a shot, a freeze, the level's end, the return to the room)
// both ways. What arrives reaches the game through OnlineGame (common/); the room's menus are told
// by the manager, which owns the client and hears all of its callbacks.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "common/OnlineGame.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace demolab {

namespace net {
class RoomClient;
class EmbeddedServer;
struct Player;
struct EventData;
struct RemoteCall;
enum class DisconnectCause : uint32_t;
}  // namespace net

class CreateRoomMenu;
class GameObject;
class NetworkedAvatar;
class PlayerListing;
class RoomCanvases;
class RoomListingMenu;
class Text;
class Toggle;
class Transform;

// One value of an event payload, as the game hands it over.
using NetValue = std::variant<int32_t, bool, std::string, Vector3, Quaternion>;
using NetPayload = std::vector<NetValue>;

// What the room did this run, for the runner's report and tests.
struct OnlineStats {
    std::map<int, int> sent, received;  // events by code
    int refused = 0;                    // messages dropped: ours the server refused, theirs we refused
    std::vector<std::string> refusals;  // why, newest last (at most kMaxKept)
    int ignoredShots = 0;               // shots naming no gun or level of our catalogue
    std::vector<std::string> messages;  // what the message line showed, newest last (at most kMaxKept)
    int shotsReceived = 0;              // shots re-created here
    std::vector<OnlineGame::Shot> sentShots, receivedShots;  // newest last (at most kMaxKept)
    int avatarsSeen = 0;                                     // other players' avatars shown
    int posesReceived = 0;                                   // pose updates they followed
    static constexpr size_t kMaxKept = 32;
};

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

    static constexpr const char* kServerLimitMessage = "Disconnected, SERVER limit reached - sorry for that";
    // Seconds between pose updates of the local avatar (20 a second, the channel's rate).
    static constexpr float kPoseSeconds = 0.05f;

    static MultiplayerManager* instance;

    struct GameMode {
        std::string modeName;  // compared with the room's "gm"
        std::vector<Ref<GameObject>> uiObjects;
    };

    Ref<RoomCanvases> canvases;
    Ref<GameObject> endLevelPanel;  // the end screen's multiplayer part
    Ref<Text> playerCountT;
    std::vector<GameMode> gameModes{{"Coop", {}}, {"Duel", {}}};  // entry 0 coop, entry 1 duel
    uint8_t maxPlayersPerRoom = 4;
    Ref<GameObject> joinRoomBtn, createRoomBtn;
    Ref<RoomListingMenu> roomListingMenu;
    Ref<CreateRoomMenu> createRoomMenu;
    Ref<Toggle> visibleTgl;
    Ref<GameObject> playerListingTemplate;  // one entry of the in-game list (a PlayerListing)
    Ref<Transform> content;
    std::vector<Ref<PlayerListing>> listings;
    // Another player's nickname over their avatar: a label template (a Text) copied under
    // `nameplateParent` (a canvas) per avatar. Optional: without them avatars go unnamed.
    Ref<GameObject> nameplateTemplate;
    Ref<Transform> nameplateParent;

    // Where to connect: "HOST:PORT", or empty for $DEMOLAB_SERVER, else the loopback server
    // (started in this process unless another game on this machine has it).
    std::string serverAddress;

    // True while connected to the room service: in the lobby, in a room or playing.
    static bool IsMultiplayerMode();

    // The menu's online button: connects.
    void StartOnline();
    // Disconnects, when connected.
    void LeaveLobby();
    void OnClick_CreateRoom();
    void RefreshCreateRoomBtn();
    // Starts the game for the room: ["Start", map key].
    void LaunchGame(const NetPayload& objects);
    // The local player fired (event 3 to the others).
    void PlayerShot(int type, const Vector3& pos, const Quaternion& rot, int radiusLevel, int forceLevel,
                    int durationLevel, int potentialLevel);
    // The local player froze or unfroze time (event 4 to the others).
    void PlayerTimeFreeze(bool freeze);
    // The host ended the level (event 5 to the others).
    void LevelDonePing();
    // The end panel's and online pause menu's back-to-room button.
    void BackToRoomLobby_MP();
    // The local return to the room screen.
    void BackToRoomLobby();
    // The host's mode button: the next mode, to everybody (event 7).
    void SwitchGameMode();
    std::string GetNextMode() const;
    void GameModeChanged_MP(const std::string& newMode);
    // The host's duel settings out (event 8) and in.
    void UpdateGameModeConfig_MP(const std::string& newConfig);
    void UpdatedGameModeConfig(const NetPayload& data);
    // The host's visibility toggle.
    void SetRoomVisible(bool newVisible);
    // The in-game player list.
    void GetCurrentRoomPlayers();
    void AddPlayerListing(const net::Player& player);
    void ClearPlayersList();
    // Leaves the room for the lobby screen (the leave button, and everybody when the host left).
    void LeaveRoomToLobby();
    // A new nickname for the room service: the service takes names when connecting, so in the lobby
    // the connection is renewed quietly at once; in a room, once back in the lobby.
    void ApplyNickname(const std::string& nickname);

    // Room service callbacks.
    void OnConnectedToMaster();
    void OnDisconnected(net::DisconnectCause cause);
    void OnPlayerEnteredRoom(const net::Player& newPlayer);
    void OnPlayerLeftRoom(const net::Player& otherPlayer);
    void OnEvent(const net::EventData& event);

    // The connection (null before StartOnline); menus and tests act through it.
    net::RoomClient* client() const { return client_.get(); }
    bool IsMasterClient() const;
    bool InRoom() const;
    // The room's mode ("gm" of the local table), "" outside a room.
    std::string RoomMode() const;
    // "offline", "connecting", "lobby", "room", "playing".
    std::string StateName() const;
    const OnlineStats& stats() const { return stats_; }
    // Shows a line on the message line and keeps it in the stats.
    void ShowMessage(const std::string& text, float seconds);
    // Raises an event to the others, or to everybody; counted; skipped when not connected.
    void SendEvent(uint8_t code, const NetPayload& payload, bool toAll = false);
    // Remote avatars by network object id.
    const std::map<int32_t, Ref<NetworkedAvatar>>& remoteAvatars() const { return avatars_; }
    bool playing() const { return playing_; }

    // Test seams: the connection flag and the transport for events, without a room service.
    using EventSender = std::function<void(uint8_t code, const NetPayload& payload)>;
    static void SetConnected(bool connected);
    static void SetEventSender(EventSender sender);

    void Awake() override;
    void Update() override;  // polls the room service in real time, so a frozen game still hears it
    void OnDestroy() override;
    MultiplayerManager();
    MultiplayerManager(const MultiplayerManager& o);
    ~MultiplayerManager() override;

  private:
    void InstallCallbacks();
    void HandleRemoteCall(const net::RemoteCall& call);
    void HandleSpawned(int32_t objectId, int32_t owner, const std::string& path, const Vector3& position,
                       const Quaternion& rotation);
    void HandleRemoved(int32_t objectId);
    void ClearAvatars();
    void SendLocalPose();
    void Refuse(const std::string& why);
    GameObject* SpawnNetworked(GameObject* tmpl, const std::string& path, const Vector3& position,
                               const Quaternion& rotation);

    std::unique_ptr<net::EmbeddedServer> embedded_;
    std::unique_ptr<net::RoomClient> client_;
    OnlineStats stats_;
    std::map<int32_t, Ref<NetworkedAvatar>> avatars_;
    Ref<GameObject> localAvatar_;
    int32_t localAvatarId_ = 0;
    bool awaitingLocalAvatar_ = false;
    double nextPoseAt_ = 0;
    bool playing_ = false;
    bool connecting_ = false;
    bool createdRoom_ = false;
    std::string pendingNickname_;  // to take to the service once in the lobby
    bool renaming_ = false;        // the connection is being renewed for a new nickname
    void RenewConnection();        // our create succeeded; the join that follows is the creator's
};

}  // namespace demolab
