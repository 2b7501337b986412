#pragma once
// The game's side of the room service: connect with a game version and a nickname, the lobby and
// its room list, rooms with their properties, events, remote calls to the master and networked
// objects. Nothing happens behind the game's back: Poll() (once a frame, in real time, so a frozen
// game still hears the room) sends what is queued and calls the callbacks on the calling thread.
//
// What arrives is checked again here: a master-only event or a room property write that does not
// come from the room's master is dropped and counted, whatever the server let through.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Result.h"
#include "platform/net/Protocol.h"

namespace demolab::net {

struct ServerAddress {
    std::string host = "127.0.0.1";
    uint16_t port = 0;
    std::string text() const { return host + ":" + std::to_string(port); }
};
// "HOST:PORT".
Result<ServerAddress> ParseServerAddress(const std::string& text);

enum class ClientState { Disconnected, Connecting, Connected, InRoom };

struct Player {
    int32_t id = 0;
    std::string nickname;
    PropertyTable properties;
};

struct EventData {
    uint8_t code = 0;
    int32_t senderId = 0;
    Payload payload;
};

struct RemoteCall {
    int32_t senderId = 0;
    std::string method;
    Payload args;
};

// What the client drops of the server's traffic, for diagnostics and tests.
struct ClientStats {
    int refusedMasterEvents = 0;  // master-only events not sent by the master
    int refusedRoomWrites = 0;    // room property or flag changes not made by the master
    int malformed = 0;            // messages that failed to decode
    int refusals = 0;             // requests of ours the server refused
};

struct RoomCallbacks {
    std::function<void()> connected;  // welcome received: the lobby can be joined
    std::function<void(DisconnectCause)> disconnected;
    std::function<void()> joinedLobby;
    std::function<void(const std::vector<RoomInfo>&)> roomListChanged;
    std::function<void()> roomCreated;
    std::function<void(int32_t code, const std::string&)> createRoomFailed;
    std::function<void()> joinedRoom;
    std::function<void(int32_t code, const std::string&)> joinRoomFailed;
    std::function<void()> leftRoom;
    std::function<void(const Player&)> playerEntered;
    std::function<void(const Player&)> playerLeft;
    std::function<void(const Player&)> masterChanged;                 // the new master
    std::function<void(const PropertyTable&)> roomPropertiesChanged;  // the changed keys
    std::function<void(const Player&, const PropertyTable&)> playerPropertiesChanged;
    std::function<void(const EventData&)> eventReceived;
    std::function<void(const RemoteCall&)> remoteCall;  // on the master only
    std::function<void(const NetObject&)> objectSpawned;
    std::function<void(int32_t objectId)> objectRemoved;
    std::function<void(const msg::Pose&)> poseReceived;
    std::function<void(MsgType request, const std::string& reason)> refused;
    std::function<void(const std::map<std::string, int64_t>&)> statsReceived;
};

class RoomClient {
  public:
    RoomClient();
    ~RoomClient();
    RoomClient(const RoomClient&) = delete;
    RoomClient& operator=(const RoomClient&) = delete;

    RoomCallbacks callbacks;

    // Starts connecting; false when already connected or connecting. `connected` or `disconnected`
    // (ConnectFailed) follows from Poll().
    bool Connect(const ServerAddress& server, const std::string& gameVersion, const std::string& nickname);
    void Disconnect();
    // Sends what is queued and delivers what arrived; call once a frame.
    void Poll();

    // Each returns false (and sends nothing) when not in the state it needs.
    bool JoinLobby();
    bool CreateRoom(const std::string& name, const RoomOptions& options);
    bool JoinRoom(const std::string& name);
    bool LeaveRoom();
    bool SetRoomProperties(const PropertyTable& changes);
    bool SetRoomFlags(bool open, bool visible);
    bool SetLocalPlayerProperties(const PropertyTable& changes);
    bool RaiseEvent(uint8_t code, const Payload& payload, EventTarget target = EventTarget::Others);
    bool CallMaster(const std::string& method, const Payload& args);
    bool Spawn(const std::string& templatePath, const Vec3& position, const Quat& rotation);
    bool Despawn(int32_t objectId);
    bool SendPose(int32_t objectId, const Vec3& position, const Quat& rotation);
    bool RequestStats();
    // Bytes as they are, for tests that play a broken client.
    bool SendRaw(const std::vector<uint8_t>& bytes, bool reliable = true);

    ClientState state() const { return state_; }
    bool isConnected() const { return state_ == ClientState::Connected || state_ == ClientState::InRoom; }
    bool inLobby() const { return inLobby_; }
    bool inRoom() const { return state_ == ClientState::InRoom; }
    bool isMaster() const { return inRoom() && localId_ == masterId_; }
    int32_t localId() const { return localId_; }
    int32_t masterId() const { return masterId_; }
    const std::string& region() const { return region_; }
    const ServerAddress& server() const { return server_; }
    int countOnline() const { return counts_.online; }
    int countInRooms() const { return counts_.inRooms; }
    const std::vector<RoomInfo>& rooms() const { return rooms_; }

    // The current room (valid while inRoom()).
    const std::string& roomName() const { return roomName_; }
    int roomMaxPlayers() const { return roomMaxPlayers_; }
    bool roomOpen() const { return roomOpen_; }
    bool roomVisible() const { return roomVisible_; }
    const PropertyTable& roomProperties() const { return roomProperties_; }
    const std::vector<Player>& players() const { return players_; }  // in order of joining
    const Player* FindPlayer(int32_t id) const;
    const PropertyTable& localProperties() const { return localProperties_; }
    const std::vector<NetObject>& objects() const { return objects_; }
    const ClientStats& stats() const { return stats_; }

  private:
    struct Impl;
    void Handle(const Message& m);
    void ResetRoom();
    bool Send(const Message& m);
    void Lost(DisconnectCause cause);

    std::unique_ptr<Impl> impl_;
    ClientState state_ = ClientState::Disconnected;
    ServerAddress server_;
    std::string gameVersion_, nickname_;
    std::string redirectRoom_;  // a join to finish once the next server welcomes us
    bool inLobby_ = false;
    int32_t localId_ = 0, masterId_ = 0;
    std::string region_;
    msg::Counts counts_;
    std::vector<RoomInfo> rooms_;
    std::string roomName_;
    int roomMaxPlayers_ = 0;
    bool roomOpen_ = true, roomVisible_ = true;
    PropertyTable roomProperties_;
    std::vector<Player> players_;
    PropertyTable localProperties_;
    std::vector<NetObject> objects_;
    ClientStats stats_;
};

}  // namespace demolab::net
