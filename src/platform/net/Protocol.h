#pragma once
// The room service's wire format, shared by the client and the server. One ENet packet carries one
// msgpack array: [type, field, field, ...]. Every type has a fixed schema (the Fields() of its
// struct, in order); the decoder checks the type, the field count, every field's type, and every
// length and count against the limits below before anything is handed on.
//
// This header depends on nothing else of the engine, so the fuzzer builds it alone.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace demolab::net {

// Bumped whenever a schema changes: a client of another protocol is refused with kOldProtocol.
constexpr uint32_t kProtocolVersion = 1;

namespace limits {
// A client's message: the largest valid one (a room created with a full property table of the
// longest texts) is about 10 KB; a shot event is about 80 bytes.
constexpr size_t kMaxClientMessageBytes = 16 * 1024;
// A server's message: the lobby's room list is the largest (about 100 bytes a room).
constexpr size_t kMaxServerMessageBytes = 512 * 1024;
constexpr size_t kMaxText = 256;          // a text value in a payload or a property, bytes
constexpr size_t kMaxNickname = 32;       // bytes
constexpr size_t kMaxRoomName = 32;       // bytes
constexpr size_t kMaxGameVersion = 16;    // bytes
constexpr size_t kMaxPropertyKey = 32;    // bytes
constexpr size_t kMaxProperties = 32;     // keys in one table (room or player), after merging
constexpr size_t kMaxPayloadValues = 16;  // values in an event payload or a remote call's arguments
constexpr size_t kMaxLobbyKeys = 8;       // room properties a room shows in the lobby
constexpr size_t kMaxMethodName = 64;     // bytes
constexpr size_t kMaxTemplatePath = 128;  // bytes
constexpr int kMaxPlayersPerRoom = 4;
constexpr size_t kMaxListedRooms = 4000;  // entries of one room list message
constexpr size_t kMaxRoomPlayers = 64;    // entries in a joined room's player list (a decoder bound)
constexpr size_t kMaxRoomObjects = 256;   // networked objects in a joined room (a decoder bound)
constexpr size_t kMaxStats = 64;          // counters in a stats reply
constexpr size_t kMaxServerAddress = 64;  // "host:port", bytes
}  // namespace limits

struct Vec3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vec3&) const = default;
};
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    bool operator==(const Quat&) const = default;
};

// One value of a payload or a property table. On the wire: a msgpack integer (int32 range), a
// boolean, a string, an array of 3 floats (a vector) or of 4 floats (a quaternion).
using Value = std::variant<int32_t, bool, std::string, Vec3, Quat>;
using Payload = std::vector<Value>;
using PropertyTable = std::map<std::string, Value>;

// Why a connection ended; carried in ENet's disconnect data.
enum class DisconnectCause : uint32_t {
    None = 0,            // the client left
    ServerLimitReached,  // the server's user limit
    ProtocolError,       // a malformed message or one a client may not send
    MessageTooLarge,     // a message above kMaxClientMessageBytes
    RateLimited,         // too many messages a second
    OldProtocol,         // another protocol version
    ServerShutdown,      // the server stopped
    Timeout,             // no answer within the peer timeout
    NoHello,             // connected but never said hello
    ConnectFailed,       // the server could not be reached (client side only)
};
// "server limit reached", "protocol error", ...
const char* CauseText(DisconnectCause cause);

// Who receives an event besides the room's other players.
enum class EventTarget : uint8_t { Others = 0, All = 1 };

// The event codes only the room's master may raise: start, map change, level done, back to room,
// mode switch, mode settings.
bool IsMasterOnlyEvent(uint8_t code);

enum class MsgType : uint8_t {
    // client to server
    Hello = 1,
    JoinLobby,
    CreateRoom,
    JoinRoom,
    LeaveRoom,
    SetRoomProps,
    SetRoomFlags,
    SetPlayerProps,
    RaiseEvent,
    CallMaster,
    Spawn,
    Despawn,
    Pose,  // also server to client
    StatsRequest,
    // server to client
    Welcome = 64,
    Counts,
    RoomList,
    Created,
    CreateFailed,
    Joined,
    JoinFailed,
    Left,
    PlayerEntered,
    PlayerLeft,
    MasterChanged,
    RoomPropsChanged,
    RoomFlagsChanged,
    PlayerPropsChanged,
    Event,
    RpcCall,
    Spawned,
    Removed,
    Refused,
    Redirect,
    Stats,
};

// Room options a creator sets.
struct RoomOptions {
    int32_t maxPlayers = limits::kMaxPlayersPerRoom;
    bool visible = true;  // listed in the lobby
    bool open = true;     // others may join
    PropertyTable properties;
    std::vector<std::string> lobbyKeys;  // properties shown in the lobby's list
};

struct PlayerInfo {
    int32_t id = 0;
    std::string nickname;
    PropertyTable properties;
    template <class V>
    void Fields(V& v) {
        v.I32(id);
        v.Text(nickname, limits::kMaxNickname);
        v.Props(properties);
    }
};

// A networked copy of a registered template; its pose follows its owner's updates.
struct NetObject {
    int32_t id = 0;
    int32_t owner = 0;
    std::string path;
    Vec3 position;
    Quat rotation;
    template <class V>
    void Fields(V& v) {
        v.I32(id);
        v.I32(owner);
        v.Text(path, limits::kMaxTemplatePath);
        v.Vector(position);
        v.Rotation(rotation);
    }
};

// One line of the lobby's room list.
struct RoomInfo {
    std::string name;
    int32_t players = 0;
    int32_t maxPlayers = 0;
    bool open = true;
    PropertyTable properties;  // the lobby-visible ones
    std::string server;        // "host:port" of the server that holds it
    std::string gameVersion;   // only clients of this version see it
    template <class V>
    void Fields(V& v) {
        v.Text(name, limits::kMaxRoomName);
        v.Text(gameVersion, limits::kMaxGameVersion);
        v.I32(players);
        v.I32(maxPlayers);
        v.Bool(open);
        v.Props(properties);
        v.Text(server, limits::kMaxServerAddress);
    }
};

namespace msg {

#define DEMOLAB_MSG(Name) static constexpr MsgType kType = MsgType::Name

// ---- client to server
struct Hello {
    DEMOLAB_MSG(Hello);
    uint32_t protocol = kProtocolVersion;
    std::string gameVersion;
    std::string nickname;
    template <class V>
    void Fields(V& v) {
        v.U32(protocol);
        v.Text(gameVersion, limits::kMaxGameVersion);
        v.Text(nickname, limits::kMaxNickname);
    }
};
struct JoinLobby {
    DEMOLAB_MSG(JoinLobby);
    template <class V>
    void Fields(V&) {}
};
struct CreateRoom {
    DEMOLAB_MSG(CreateRoom);
    std::string name;
    RoomOptions options;
    template <class V>
    void Fields(V& v) {
        v.Text(name, limits::kMaxRoomName);
        v.I32(options.maxPlayers);
        v.Bool(options.visible);
        v.Bool(options.open);
        v.Props(options.properties);
        v.Texts(options.lobbyKeys, limits::kMaxLobbyKeys, limits::kMaxPropertyKey);
    }
};
struct JoinRoom {
    DEMOLAB_MSG(JoinRoom);
    std::string name;
    template <class V>
    void Fields(V& v) {
        v.Text(name, limits::kMaxRoomName);
    }
};
struct LeaveRoom {
    DEMOLAB_MSG(LeaveRoom);
    template <class V>
    void Fields(V&) {}
};
struct SetRoomProps {
    DEMOLAB_MSG(SetRoomProps);
    PropertyTable properties;
    template <class V>
    void Fields(V& v) {
        v.Props(properties);
    }
};
struct SetRoomFlags {
    DEMOLAB_MSG(SetRoomFlags);
    bool open = true;
    bool visible = true;
    template <class V>
    void Fields(V& v) {
        v.Bool(open);
        v.Bool(visible);
    }
};
struct SetPlayerProps {
    DEMOLAB_MSG(SetPlayerProps);
    PropertyTable properties;
    template <class V>
    void Fields(V& v) {
        v.Props(properties);
    }
};
struct RaiseEvent {
    DEMOLAB_MSG(RaiseEvent);
    uint8_t code = 0;
    uint8_t target = 0;  // EventTarget
    Payload payload;
    template <class V>
    void Fields(V& v) {
        v.U8(code);
        v.U8(target, 1);
        v.Values(payload);
    }
};
struct CallMaster {
    DEMOLAB_MSG(CallMaster);
    std::string method;
    Payload args;
    template <class V>
    void Fields(V& v) {
        v.Text(method, limits::kMaxMethodName);
        v.Values(args);
    }
};
struct Spawn {
    DEMOLAB_MSG(Spawn);
    std::string path;
    Vec3 position;
    Quat rotation;
    template <class V>
    void Fields(V& v) {
        v.Text(path, limits::kMaxTemplatePath);
        v.Vector(position);
        v.Rotation(rotation);
    }
};
struct Despawn {
    DEMOLAB_MSG(Despawn);
    int32_t objectId = 0;
    template <class V>
    void Fields(V& v) {
        v.I32(objectId);
    }
};
// A pose of a networked object: from its owner to the server, and on to the room (unreliable).
struct Pose {
    DEMOLAB_MSG(Pose);
    int32_t objectId = 0;
    Vec3 position;
    Quat rotation;
    template <class V>
    void Fields(V& v) {
        v.I32(objectId);
        v.Vector(position);
        v.Rotation(rotation);
    }
};
struct StatsRequest {
    DEMOLAB_MSG(StatsRequest);
    template <class V>
    void Fields(V&) {}
};

// ---- server to client
struct Welcome {
    DEMOLAB_MSG(Welcome);
    int32_t playerId = 0;
    std::string region;
    template <class V>
    void Fields(V& v) {
        v.I32(playerId);
        v.Text(region, limits::kMaxRoomName);
    }
};
struct Counts {
    DEMOLAB_MSG(Counts);
    int32_t online = 0;
    int32_t inRooms = 0;
    int32_t rooms = 0;
    template <class V>
    void Fields(V& v) {
        v.I32(online);
        v.I32(inRooms);
        v.I32(rooms);
    }
};
struct RoomList {
    DEMOLAB_MSG(RoomList);
    std::vector<RoomInfo> rooms;
    template <class V>
    void Fields(V& v) {
        v.List(rooms, limits::kMaxListedRooms);
    }
};
struct Created {
    DEMOLAB_MSG(Created);
    template <class V>
    void Fields(V&) {}
};
struct CreateFailed {
    DEMOLAB_MSG(CreateFailed);
    int32_t code = 0;
    std::string message;
    template <class V>
    void Fields(V& v) {
        v.I32(code);
        v.Text(message, limits::kMaxText);
    }
};
struct Joined {
    DEMOLAB_MSG(Joined);
    std::string name;
    int32_t selfId = 0;
    int32_t masterId = 0;
    int32_t maxPlayers = 0;
    bool open = true;
    bool visible = true;
    PropertyTable properties;
    std::vector<std::string> lobbyKeys;
    std::vector<PlayerInfo> players;
    std::vector<NetObject> objects;
    template <class V>
    void Fields(V& v) {
        v.Text(name, limits::kMaxRoomName);
        v.I32(selfId);
        v.I32(masterId);
        v.I32(maxPlayers);
        v.Bool(open);
        v.Bool(visible);
        v.Props(properties);
        v.Texts(lobbyKeys, limits::kMaxLobbyKeys, limits::kMaxPropertyKey);
        v.List(players, limits::kMaxRoomPlayers);
        v.List(objects, limits::kMaxRoomObjects);
    }
};
struct JoinFailed {
    DEMOLAB_MSG(JoinFailed);
    int32_t code = 0;
    std::string message;
    template <class V>
    void Fields(V& v) {
        v.I32(code);
        v.Text(message, limits::kMaxText);
    }
};
struct Left {
    DEMOLAB_MSG(Left);
    template <class V>
    void Fields(V&) {}
};
struct PlayerEntered {
    DEMOLAB_MSG(PlayerEntered);
    PlayerInfo player;
    template <class V>
    void Fields(V& v) {
        player.Fields(v);
    }
};
struct PlayerLeft {
    DEMOLAB_MSG(PlayerLeft);
    int32_t playerId = 0;
    template <class V>
    void Fields(V& v) {
        v.I32(playerId);
    }
};
struct MasterChanged {
    DEMOLAB_MSG(MasterChanged);
    int32_t masterId = 0;
    template <class V>
    void Fields(V& v) {
        v.I32(masterId);
    }
};
struct RoomPropsChanged {
    DEMOLAB_MSG(RoomPropsChanged);
    int32_t senderId = 0;
    PropertyTable properties;  // the changed keys only
    template <class V>
    void Fields(V& v) {
        v.I32(senderId);
        v.Props(properties);
    }
};
struct RoomFlagsChanged {
    DEMOLAB_MSG(RoomFlagsChanged);
    int32_t senderId = 0;
    bool open = true;
    bool visible = true;
    template <class V>
    void Fields(V& v) {
        v.I32(senderId);
        v.Bool(open);
        v.Bool(visible);
    }
};
struct PlayerPropsChanged {
    DEMOLAB_MSG(PlayerPropsChanged);
    int32_t playerId = 0;
    PropertyTable properties;  // the changed keys only
    template <class V>
    void Fields(V& v) {
        v.I32(playerId);
        v.Props(properties);
    }
};
struct Event {
    DEMOLAB_MSG(Event);
    int32_t senderId = 0;
    uint8_t code = 0;
    Payload payload;
    template <class V>
    void Fields(V& v) {
        v.I32(senderId);
        v.U8(code);
        v.Values(payload);
    }
};
struct RpcCall {
    DEMOLAB_MSG(RpcCall);
    int32_t senderId = 0;
    std::string method;
    Payload args;
    template <class V>
    void Fields(V& v) {
        v.I32(senderId);
        v.Text(method, limits::kMaxMethodName);
        v.Values(args);
    }
};
struct Spawned {
    DEMOLAB_MSG(Spawned);
    NetObject object;
    template <class V>
    void Fields(V& v) {
        object.Fields(v);
    }
};
struct Removed {
    DEMOLAB_MSG(Removed);
    int32_t objectId = 0;
    template <class V>
    void Fields(V& v) {
        v.I32(objectId);
    }
};
// A request the server turned down without ending the connection (a forged master-only event).
struct Refused {
    DEMOLAB_MSG(Refused);
    uint8_t request = 0;  // the MsgType refused
    std::string reason;
    template <class V>
    void Fields(V& v) {
        v.U8(request);
        v.Text(reason, limits::kMaxText);
    }
};
// The room asked for lives on another server: connect there and join it.
struct Redirect {
    DEMOLAB_MSG(Redirect);
    std::string roomName;
    std::string host;
    int32_t port = 0;
    template <class V>
    void Fields(V& v) {
        v.Text(roomName, limits::kMaxRoomName);
        v.Text(host, limits::kMaxServerAddress);
        v.I32(port);
    }
};
struct Stats {
    DEMOLAB_MSG(Stats);
    std::map<std::string, int64_t> counters;
    template <class V>
    void Fields(V& v) {
        v.Counters(counters, limits::kMaxStats);
    }
};

#undef DEMOLAB_MSG

}  // namespace msg

using Message =
    std::variant<msg::Hello, msg::JoinLobby, msg::CreateRoom, msg::JoinRoom, msg::LeaveRoom,
                 msg::SetRoomProps, msg::SetRoomFlags, msg::SetPlayerProps, msg::RaiseEvent, msg::CallMaster,
                 msg::Spawn, msg::Despawn, msg::Pose, msg::StatsRequest, msg::Welcome, msg::Counts,
                 msg::RoomList, msg::Created, msg::CreateFailed, msg::Joined, msg::JoinFailed, msg::Left,
                 msg::PlayerEntered, msg::PlayerLeft, msg::MasterChanged, msg::RoomPropsChanged,
                 msg::RoomFlagsChanged, msg::PlayerPropsChanged, msg::Event, msg::RpcCall, msg::Spawned,
                 msg::Removed, msg::Refused, msg::Redirect, msg::Stats>;

// Which side sent the bytes: a server accepts only client types under the client's limits.
enum class Sender { Client, Server };

struct Decoded {
    std::optional<Message> message;  // empty when refused
    std::string error;               // why, e.g. "Hello field 3: text longer than 32 bytes"
    bool tooLarge = false;           // refused for its size before parsing
};

// Checks everything before anything is used; never throws.
Decoded Decode(const uint8_t* data, size_t size, Sender from);
std::vector<uint8_t> Encode(const Message& message);
MsgType TypeOf(const Message& message);
const char* TypeName(MsgType type);

// A property table within the limits: key lengths, text lengths and the key count.
bool PropertiesValid(const PropertyTable& table, std::string* why);
// A nickname or room name: non-empty, within its length, no control characters.
bool NameValid(const std::string& name, size_t maxBytes);

}  // namespace demolab::net
