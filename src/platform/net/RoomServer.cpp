/*
 * Runs the authoritative side of the room service on one ENet host, on the thread that calls
 * Service(). Each call takes network events, turns packets into typed messages, dispatches them to
 * the matching Handle overload, then lets Tick do the timed work: hello timeouts, directory
 * publication, lobby and count pushes. Peers and rooms refer to each other by id and name, not by
 * pointer, and are looked up again on use. Breaking the protocol or the message rate ends the
 * connection, while a request that breaks a room rule is refused and the connection stays. Start()
 * must succeed before Service() does anything.
 */
#include "platform/net/RoomServer.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <vector>

#include "platform/net/Directory.h"
#include "platform/net/EnetSupport.h"

namespace demolab::net {

namespace {

using Clock = std::chrono::steady_clock;

// Request failure codes carried in CreateFailed and JoinFailed.
constexpr int32_t kNoSuchRoom = 1;
constexpr int32_t kNameTaken = 2;
constexpr int32_t kRoomFull = 3;
constexpr int32_t kRoomClosed = 4;
constexpr int32_t kBadRequest = 5;
constexpr int32_t kRoomLimit = 6;
constexpr int32_t kAlreadyInRoom = 7;

constexpr int kObjectsPerPlayer = 8;        // networked copies one player may own
constexpr double kLobbyListInterval = 0.2;  // s between room-list pushes while rooms change
constexpr double kCountsInterval = 2.0;     // s between count pushes to the lobby
constexpr double kPublishInterval = 1.0;    // s between directory publications
constexpr int kExtraPeers = 64;             // ENet slots beyond maxUsers, to refuse with a cause
constexpr int kMaxEventsPerService = 4096;  // bounds one Service() call under a flood

// Steady-clock time as plain seconds. Only differences between two values mean anything, and a
// change of the system's wall clock does not disturb them.
double Seconds(Clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

// One connected client. It exists from the ENet connect until the disconnect event, so a peer may
// be present before its hello and, with closing set, after it was dropped.
struct Peer {
    ENetPeer* enet = nullptr;
    int32_t id = 0;
    std::string address;
    bool hello = false;
    bool closing = false;  // disconnected by us; what it still sends is ignored
    bool inLobby = false;
    std::string nickname;
    std::string gameVersion;
    std::string room;  // empty: not in a room
    PropertyTable properties;
    double connectedAt = 0;
    // Each message costs one token; OnReceive refills by elapsed time and drops the peer when less
    // than one is left.
    double tokens = 0;  // rate bucket
    double refilledAt = 0;
};

// A room lives as long as it has players: LeaveRoom erases it when the last one goes. The master
// is one of the players, and leaving hands the role on in the same step.
struct Room {
    std::string name;
    std::string gameVersion;
    int maxPlayers = limits::kMaxPlayersPerRoom;
    bool open = true;
    bool visible = true;
    PropertyTable properties;
    // Names of the properties that are copied into the lobby's room list; the others are seen by
    // the room's players only.
    std::vector<std::string> lobbyKeys;
    std::vector<int32_t> players;  // in order of joining: the next master is the longest there
    int32_t master = 0;
    std::map<int32_t, NetObject> objects;
};

}  // namespace

// State and logic behind RoomServer. There is no locking, so the public methods have to be called
// from one thread at a time.
struct RoomServer::Impl {
    ServerConfig config;
    EnetLibrary enet;
    ENetHost* host = nullptr;
    std::unique_ptr<Directory> directory;
    std::string self;  // advertised "host:port"
    // Keyed by Peer::id. Entries are erased only in OnDisconnect and Shutdown, which lets Tick
    // call Drop while it walks this map.
    std::unordered_map<int32_t, Peer> peers;
    std::map<std::string, Room> rooms;
    std::map<std::string, int64_t> stats;
    // Ids start at 1 because 0 has meanings of its own: no peer in ENetPeer::data, and nobody to
    // leave out in SendRoom.
    int32_t nextPeerId = 1;
    int32_t nextObjectId = 1;
    bool lobbyDirty = false;
    double lastLobbyPush = 0;
    double lastCountsPush = 0;
    // Far enough in the past that the first Tick publishes at once instead of waiting an interval.
    double lastPublish = -1e9;
    // No real count is -1, so the first count push is never taken for unchanged.
    int lastCountsOnline = -1, lastCountsInRooms = -1;

    void Log(const std::string& line) {
        if (config.log) config.log(line);
    }
    void Count(const char* what, int64_t n = 1) { stats[what] += n; }

    Peer* Find(int32_t id) {
        auto it = peers.find(id);
        return it == peers.end() ? nullptr : &it->second;
    }
    std::string Who(const Peer& p) const {
        std::string who = "#" + std::to_string(p.id);
        if (!p.nickname.empty()) who += " \"" + p.nickname + "\"";
        who += " ";
        who += p.address;
        return who;
    }
    // A closing peer gets nothing more, so handlers can send without checking for it.
    void Send(Peer& p, const Message& m) {
        if (!p.closing) SendTo(p.enet, m);
    }
    // Encodes once and sends the same bytes to each player except the one given; 0 leaves nobody
    // out. Poses go unreliably, since a newer one soon replaces a lost one and resending would
    // only deliver old positions late.
    void SendRoom(const Room& room, const Message& m, int32_t except = 0) {
        const std::vector<uint8_t> bytes = Encode(m);
        const bool reliable = TypeOf(m) != MsgType::Pose;
        for (int32_t id : room.players) {
            if (id == except) continue;
            if (Peer* p = Find(id); p && !p->closing)
                SendBytes(p->enet, bytes.data(), bytes.size(), reliable);
        }
    }

    // Counts entries in the map, including peers that have not said hello and dropped ones whose
    // disconnect event is still to come. OnConnect holds this number against maxUsers.
    int Online() const { return static_cast<int>(peers.size()); }
    int InRooms() const {
        int n = 0;
        for (const auto& [id, p] : peers) n += p.room.empty() ? 0 : 1;
        return n;
    }

    // ---- lifecycle of a peer

    void Drop(Peer& p, DisconnectCause cause, const std::string& why) {
        // A second drop does nothing, so the first cause is the one the client gets.
        if (p.closing) return;
        Log("drop " + Who(p) + ": " + CauseText(cause) + (why.empty() ? "" : " (" + why + ")"));
        // Leaving comes first so that the room hears of it and passes on the master role now, not
        // when ENet reports the disconnect. The Peer itself stays in the map until then, so the
        // caller's reference remains valid.
        LeaveRoom(p, false);
        p.closing = true;
        p.inLobby = false;
        // The "later" form lets packets already queued for this peer go out first; the cause
        // travels as the disconnect's data value.
        enet_peer_disconnect_later(p.enet, static_cast<enet_uint32>(cause));
    }

    void OnConnect(ENetPeer* e) {
        // The 0 keeps ENet's default retry limit. The minimum is half the maximum but at most 5 s:
        // a peerTimeoutMs of 8000 gives 4000, and 20000 gives 5000.
        enet_peer_timeout(e, 0, std::min(5000, config.peerTimeoutMs / 2), config.peerTimeoutMs);
        const std::string address = AddressText(e->address);
        // The extra ENet slots let a client over the limit connect just long enough to be told why
        // it is refused. It gets no Peer, and its null data makes OnReceive and OnDisconnect pass
        // over it.
        if (Online() >= config.maxUsers) {
            Count("refused_server_full");
            Log("refuse " + address + ": " + CauseText(DisconnectCause::ServerLimitReached));
            enet_peer_disconnect_later(e, static_cast<enet_uint32>(DisconnectCause::ServerLimitReached));
            e->data = nullptr;
            return;
        }
        Peer p;
        p.enet = e;
        p.id = nextPeerId++;
        p.address = address;
        p.connectedAt = p.refilledAt = Seconds(Clock::now());
        // The bucket starts full, at two seconds' worth of messages, so the burst of requests
        // after connecting does not count as flooding.
        p.tokens = 2.0 * config.maxMessagesPerSecond;
        // ENet keeps the id rather than a pointer to the Peer, so an event for an erased peer ends
        // in a failed lookup and not in a dangling pointer.
        e->data = reinterpret_cast<void*>(static_cast<intptr_t>(p.id));
        Count("connections");
        Log("connect #" + std::to_string(p.id) + " " + address);
        peers.emplace(p.id, std::move(p));
    }

    void OnDisconnect(ENetPeer* e) {
        // Null data reads as id 0, which no peer has, so a connection refused in OnConnect stops
        // at the lookup below.
        const auto id = static_cast<int32_t>(reinterpret_cast<intptr_t>(e->data));
        e->data = nullptr;
        Peer* p = Find(id);
        if (!p) return;
        // A peer closed by Drop has already left its room and been logged; only one that went away
        // by itself still needs both.
        if (!p->closing) {
            Log("disconnect " + Who(*p));
            LeaveRoom(*p, false);
        }
        peers.erase(id);
    }

    // ---- requests

    void OnReceive(ENetPeer* e, const ENetPacket* packet) {
        if (!e->data) return;  // refused at connect
        Peer* p = Find(static_cast<int32_t>(reinterpret_cast<intptr_t>(e->data)));
        if (!p || p->closing) return;
        Count("messages");
        const double now = Seconds(Clock::now());
        const double rate = config.maxMessagesPerSecond;
        // Refills for the time since the last message, capped at two seconds' worth. At a rate of
        // 50 the bucket holds 100: after 0.1 s of silence 5 tokens come back, so a client can
        // burst 100 messages but keep up only 50 a second.
        p->tokens = std::min(2.0 * rate, p->tokens + (now - p->refilledAt) * rate);
        p->refilledAt = now;
        if (p->tokens < 1.0) {
            Count("refused_rate");
            return Drop(*p, DisconnectCause::RateLimited, "");
        }
        p->tokens -= 1.0;
        Decoded d = Decode(packet->data, packet->dataLength, Sender::Client);
        if (!d.message) {
            Count(d.tooLarge ? "refused_oversized" : "refused_malformed");
            return Drop(*p, d.tooLarge ? DisconnectCause::MessageTooLarge : DisconnectCause::ProtocolError,
                        d.error);
        }
        // Later handlers rely on this: once they run, the nickname and game version have been set
        // and checked.
        if (!p->hello && !std::holds_alternative<msg::Hello>(*d.message)) {
            Count("refused_malformed");
            return Drop(*p, DisconnectCause::ProtocolError, "first message must be hello");
        }
        // Overload resolution picks the handler from the message type, and a Handle written for
        // that type wins over the template. Messages are passed as non-const references so that
        // handlers can move their contents out.
        std::visit([&](auto& m) { Handle(*p, m); }, *d.message);
    }

    // Answers a request that is not allowed right now: counted, logged and reported to the client,
    // which stays connected. Drop is for clients that break the protocol itself.
    void Refuse(Peer& p, MsgType what, const char* counter, const std::string& reason) {
        Count(counter);
        Log("refuse " + std::string(TypeName(what)) + " from " + Who(p) + ": " + reason);
        Send(p, msg::Refused{static_cast<uint8_t>(what), reason});
    }

    Room* RoomOf(Peer& p) {
        if (p.room.empty()) return nullptr;
        auto it = rooms.find(p.room);
        return it == rooms.end() ? nullptr : &it->second;
    }

    // Server-to-client types never arrive here (the decoder refuses them); Pose is handled below.
    template <class T>
    void Handle(Peer& p, T&) {
        Count("refused_malformed");
        Drop(p, DisconnectCause::ProtocolError, "unexpected message");
    }

    void Handle(Peer& p, msg::Hello& m) {
        if (p.hello) {
            Count("refused_malformed");
            return Drop(p, DisconnectCause::ProtocolError, "second hello");
        }
        // Checked before the names so that an outdated client learns the real cause and not a
        // general protocol error.
        if (m.protocol != kProtocolVersion) {
            Count("refused_protocol");
            return Drop(p, DisconnectCause::OldProtocol, "protocol " + std::to_string(m.protocol));
        }
        if (!NameValid(m.nickname, limits::kMaxNickname) ||
            !NameValid(m.gameVersion, limits::kMaxGameVersion)) {
            Count("refused_malformed");
            return Drop(p, DisconnectCause::ProtocolError, "bad nickname or game version");
        }
        // Set only after every check has passed, so a failed hello leaves the peer without a name
        // or version.
        p.hello = true;
        p.nickname = m.nickname;
        p.gameVersion = m.gameVersion;
        Log("hello " + Who(p) + " version " + p.gameVersion);
        Send(p, msg::Welcome{p.id, config.region});
        SendCounts(p);
    }

    // Marks the peer for the list pushes in Tick and sends the present list at once, so the client
    // need not wait for the next change.
    void Handle(Peer& p, msg::JoinLobby&) {
        p.inLobby = true;
        SendRoomList(p);
    }

    void Handle(Peer& p, msg::CreateRoom& m) {
        // The handler returns void, so "return fail(...)" sends the answer and stops in one
        // statement.
        auto fail = [&](int32_t code, const std::string& why) {
            Count("refused_create");
            Send(p, msg::CreateFailed{code, why});
        };
        if (!p.room.empty()) return fail(kAlreadyInRoom, "already in a room");
        if (!NameValid(m.name, limits::kMaxRoomName)) return fail(kBadRequest, "bad room name");
        if (m.options.maxPlayers < 1 || m.options.maxPlayers > limits::kMaxPlayersPerRoom)
            return fail(kBadRequest,
                        "players per room must be 1 to " + std::to_string(limits::kMaxPlayersPerRoom));
        std::string why;
        if (!PropertiesValid(m.options.properties, &why)) return fail(kBadRequest, why);
        if (static_cast<int>(rooms.size()) >= config.maxRooms) return fail(kRoomLimit, "room limit reached");
        // Kept as the last check because ClaimName reserves the name beyond this server: a request
        // that failed after it would leave the name taken with no room to release it. The local
        // lookup runs first and spares the directory a call.
        if (rooms.count(m.name) || (directory && !directory->ClaimName(m.name)))
            return fail(kNameTaken, "a room of that name exists");
        Room room;
        room.name = m.name;
        room.gameVersion = p.gameVersion;
        room.maxPlayers = m.options.maxPlayers;
        room.open = m.options.open;
        room.visible = m.options.visible;
        room.properties = std::move(m.options.properties);
        room.lobbyKeys = std::move(m.options.lobbyKeys);
        room.master = p.id;
        // The map's key is copied from room.name before the room is moved in. From here on the
        // local room is empty, so the code below uses m.name and looks the room up again.
        rooms.emplace(room.name, std::move(room));
        Count("rooms_created");
        Log("room \"" + m.name + "\" created by " + Who(p));
        // Sent before Enter so that the client hears Created first and then Joined.
        Send(p, msg::Created{});
        Enter(p, rooms.at(m.name));
    }

    void Handle(Peer& p, msg::JoinRoom& m) {
        auto fail = [&](int32_t code, const std::string& why) {
            Count("refused_join");
            Send(p, msg::JoinFailed{code, why});
        };
        if (!p.room.empty()) return fail(kAlreadyInRoom, "already in a room");
        auto it = rooms.find(m.name);
        // A room of another game version is treated like a missing one, so such players cannot
        // meet and the client is not told that the name is in use.
        if (it == rooms.end() || it->second.gameVersion != p.gameVersion) {
            if (directory)
                for (const RoomInfo& r : directory->OtherRooms())
                    if (r.name == m.name && r.gameVersion == p.gameVersion) {
                        // Splits at the last colon: "game1:7777" gives host "game1" and port 7777.
                        // Without a colon, or with a port outside 1 to 65535, the break leads to
                        // the ordinary "room not found".
                        const size_t colon = r.server.rfind(':');
                        int port = colon == std::string::npos ? 0 : std::atoi(r.server.c_str() + colon + 1);
                        if (port <= 0 || port > 65535) break;
                        Count("redirects");
                        Log("redirect " + Who(p) + " to " + r.server + " for \"" + m.name + "\"");
                        // The peer stays connected here; following the redirect is up to the
                        // client.
                        return Send(p, msg::Redirect{m.name, r.server.substr(0, colon), port});
                    }
            return fail(kNoSuchRoom, "room not found");
        }
        Room& room = it->second;
        if (!room.open) return fail(kRoomClosed, "room closed");
        if (static_cast<int>(room.players.size()) >= room.maxPlayers) return fail(kRoomFull, "room full");
        Enter(p, room);
    }

    // Puts a peer into a room whose limits the caller has already checked, for the creator as well
    // as for those who join later.
    void Enter(Peer& p, Room& room) {
        const PlayerInfo info{p.id, p.nickname, p.properties};
        // Announced before the newcomer is added to players, so it goes to the others only. The
        // newcomer finds itself in the player list of Joined instead.
        SendRoom(room, msg::PlayerEntered{info});
        room.players.push_back(p.id);
        p.room = room.name;
        p.inLobby = false;
        msg::Joined j;
        j.name = room.name;
        j.selfId = p.id;
        j.masterId = room.master;
        j.maxPlayers = room.maxPlayers;
        j.open = room.open;
        j.visible = room.visible;
        j.properties = room.properties;
        j.lobbyKeys = room.lobbyKeys;
        for (int32_t id : room.players)
            if (Peer* q = Find(id)) j.players.push_back({q->id, q->nickname, q->properties});
        // Objects spawned earlier are sent along, in their latest pose, since the newcomer missed
        // their Spawned messages.
        for (const auto& [id, o] : room.objects) j.objects.push_back(o);
        Send(p, j);
        lobbyDirty = true;
        Log("join \"" + room.name + "\" " + Who(p) + " (" + std::to_string(room.players.size()) +
            " players)");
    }

    void Handle(Peer& p, msg::LeaveRoom&) {
        if (p.room.empty()) return Refuse(p, MsgType::LeaveRoom, "refused_state", "not in a room");
        LeaveRoom(p, true);
        // Leaving on request returns the player to the lobby, so the list pushes resume without
        // another JoinLobby.
        p.inLobby = true;
        Send(p, msg::Left{});
        SendRoomList(p);
    }

    // Shared by the leave request, Drop and OnDisconnect. The told flag changes only the wording
    // of the log; sending Left is the caller's job.
    void LeaveRoom(Peer& p, bool told) {
        Room* room = RoomOf(p);
        // Cleared after the lookup, because RoomOf finds the room by this very name.
        p.room.clear();
        if (!room) return;
        // Removed before the messages below, so they reach only those who stay.
        std::erase(room->players, p.id);
        // A player's objects go with it. The others get each Removed before PlayerLeft, while they
        // still know the owner.
        for (auto it = room->objects.begin(); it != room->objects.end();) {
            if (it->second.owner == p.id) {
                SendRoom(*room, msg::Removed{it->first});
                it = room->objects.erase(it);
            } else {
                ++it;
            }
        }
        SendRoom(*room, msg::PlayerLeft{p.id});
        Log(std::string(told ? "leave" : "gone from") + " \"" + room->name + "\" " + Who(p));
        lobbyDirty = true;
        // The room is gone after the erase, so the return must come before anything touches the
        // pointer again. Releasing the name lets it be claimed anew.
        if (room->players.empty()) {
            Log("room \"" + room->name + "\" closed");
            if (directory) directory->ReleaseName(room->name);
            rooms.erase(room->name);
            return;
        }
        // With players 3, 5, 8 and master 3 leaving, 5 takes over. If 8 leaves, the master stays
        // as it is and nothing is sent.
        if (room->master == p.id) {
            room->master = room->players.front();
            Count("master_switches");
            SendRoom(*room, msg::MasterChanged{room->master});
        }
    }

    void Handle(Peer& p, msg::SetRoomProps& m) {
        Room* room = RoomOf(p);
        if (!room) return Refuse(p, MsgType::SetRoomProps, "refused_state", "not in a room");
        if (room->master != p.id)
            return Refuse(p, MsgType::SetRoomProps, "refused_master_only",
                          "only the room's master writes room properties");
        // The changes are merged into a copy and the result is checked as a whole, so many small
        // writes cannot add up past the limits and a refused write changes nothing. Keys that are
        // not named keep their values: {a:1, b:2} with {b:3} becomes {a:1, b:3}.
        PropertyTable merged = room->properties;
        for (const auto& [k, v] : m.properties) merged[k] = v;
        std::string why;
        if (!PropertiesValid(merged, &why)) return Refuse(p, MsgType::SetRoomProps, "refused_limits", why);
        room->properties = std::move(merged);
        // Only properties listed in lobbyKeys show in the room list; other changes need no push.
        for (const auto& [k, v] : m.properties)
            if (std::find(room->lobbyKeys.begin(), room->lobbyKeys.end(), k) != room->lobbyKeys.end())
                lobbyDirty = true;
        // Carries just the changed keys, and goes to the master too, so each player applies the
        // change from the same message.
        SendRoom(*room, msg::RoomPropsChanged{p.id, std::move(m.properties)});
    }

    void Handle(Peer& p, msg::SetRoomFlags& m) {
        Room* room = RoomOf(p);
        if (!room) return Refuse(p, MsgType::SetRoomFlags, "refused_state", "not in a room");
        if (room->master != p.id)
            return Refuse(p, MsgType::SetRoomFlags, "refused_master_only",
                          "only the room's master opens or hides it");
        room->open = m.open;
        // Hiding takes the room out of LocalRooms, but JoinRoom on this server still finds it by
        // name.
        room->visible = m.visible;
        lobbyDirty = true;
        SendRoom(*room, msg::RoomFlagsChanged{p.id, m.open, m.visible});
    }

    void Handle(Peer& p, msg::SetPlayerProps& m) {
        // Allowed outside a room as well: the properties belong to the connection, and Enter hands
        // them to the next room. The merge and check work as for room properties.
        PropertyTable merged = p.properties;
        for (const auto& [k, v] : m.properties) merged[k] = v;
        std::string why;
        if (!PropertiesValid(merged, &why)) return Refuse(p, MsgType::SetPlayerProps, "refused_limits", why);
        p.properties = std::move(merged);
        if (Room* room = RoomOf(p)) SendRoom(*room, msg::PlayerPropsChanged{p.id, std::move(m.properties)});
    }

    void Handle(Peer& p, msg::RaiseEvent& m) {
        Room* room = RoomOf(p);
        if (!room) return Refuse(p, MsgType::RaiseEvent, "refused_state", "not in a room");
        if (IsMasterOnlyEvent(m.code) && room->master != p.id)
            return Refuse(p, MsgType::RaiseEvent, "refused_master_only",
                          "event " + std::to_string(m.code) + " is the room master's");
        Count("events_relayed");
        // Excluding id 0 excludes nobody, so with All the sender gets its own event back. Any
        // other target value means everyone but the sender.
        const bool all = m.target == static_cast<uint8_t>(EventTarget::All);
        SendRoom(*room, msg::Event{p.id, m.code, std::move(m.payload)}, all ? 0 : p.id);
    }

    void Handle(Peer& p, msg::CallMaster& m) {
        Room* room = RoomOf(p);
        if (!room) return Refuse(p, MsgType::CallMaster, "refused_state", "not in a room");
        // The caller's id is filled in from the connection, not from the message, so a client
        // cannot speak for another. The master may call itself this way.
        if (Peer* master = Find(room->master))
            Send(*master, msg::RpcCall{p.id, std::move(m.method), std::move(m.args)});
    }

    void Handle(Peer& p, msg::Spawn& m) {
        Room* room = RoomOf(p);
        if (!room) return Refuse(p, MsgType::Spawn, "refused_state", "not in a room");
        // Counted afresh from the room's objects, so there is no separate counter to keep in step
        // with despawns. A player owning 8 is refused the ninth.
        const auto owned = std::count_if(room->objects.begin(), room->objects.end(),
                                         [&](const auto& o) { return o.second.owner == p.id; });
        if (owned >= kObjectsPerPlayer || m.path.empty())
            return Refuse(p, MsgType::Spawn, "refused_limits", "object limit reached or no template");
        const NetObject o{nextObjectId++, p.id, std::move(m.path), m.position, m.rotation};
        room->objects.emplace(o.id, o);
        // The spawner gets this too, and learns from it the id that Despawn and Pose need.
        SendRoom(*room, msg::Spawned{o});
    }

    void Handle(Peer& p, msg::Despawn& m) {
        Room* room = RoomOf(p);
        // Without a room the iterator is only a placeholder; the test below checks the room first
        // and so never compares it.
        auto it = room ? room->objects.find(m.objectId) : decltype(room->objects.end()){};
        if (!room || it == room->objects.end() || it->second.owner != p.id)
            return Refuse(p, MsgType::Despawn, "refused_owner", "not the object's owner");
        room->objects.erase(it);
        SendRoom(*room, msg::Removed{m.objectId});
    }

    void Handle(Peer& p, msg::Pose& m) {
        Room* room = RoomOf(p);
        auto it = room ? room->objects.find(m.objectId) : decltype(room->objects.end()){};
        // Poses come 20 times a second: a stray one is counted, never answered.
        if (!room || it == room->objects.end() || it->second.owner != p.id) return Count("refused_owner");
        // Kept so that a player who joins later gets the object where it is now, not where it was
        // spawned.
        it->second.position = m.position;
        it->second.rotation = m.rotation;
        Count("poses_relayed");
        SendRoom(*room, m, p.id);
    }

    void Handle(Peer& p, msg::StatsRequest&) { Send(p, msg::Stats{CurrentStats()}); }

    // ---- lobby

    std::vector<RoomInfo> LocalRooms() const {
        // Builds the list used both for this server's lobby and for publication in the directory.
        std::vector<RoomInfo> list;
        for (const auto& [name, room] : rooms) {
            if (!room.visible) continue;
            RoomInfo info;
            info.name = name;
            info.gameVersion = room.gameVersion;
            info.players = static_cast<int32_t>(room.players.size());
            info.maxPlayers = room.maxPlayers;
            info.open = room.open;
            // A lobby key with no such property is left out, and appears once the master sets it.
            for (const std::string& key : room.lobbyKeys)
                if (auto v = room.properties.find(key); v != room.properties.end())
                    info.properties.insert(*v);
            info.server = self;
            list.push_back(std::move(info));
        }
        return list;
    }

    void SendRoomList(Peer& p) {
        msg::RoomList list;
        for (RoomInfo& r : LocalRooms())
            if (r.gameVersion == p.gameVersion) list.rooms.push_back(std::move(r));
        if (directory)
            for (const RoomInfo& r : directory->OtherRooms())
                if (r.gameVersion == p.gameVersion) list.rooms.push_back(r);
        // Rooms of this server were added first, so a list that is too long loses those of other
        // servers first.
        if (list.rooms.size() > limits::kMaxListedRooms) list.rooms.resize(limits::kMaxListedRooms);
        Send(p, list);
    }

    // Figures for the whole service: this server's own plus, with a directory, the totals of the
    // others.
    void SendCounts(Peer& p) {
        msg::Counts c{Online(), InRooms(), static_cast<int32_t>(rooms.size())};
        if (directory) {
            const DirectoryTotals t = directory->OtherTotals();
            c.online += t.online;
            c.inRooms += t.inRooms;
            c.rooms += static_cast<int32_t>(directory->OtherRooms().size());
        }
        Send(p, c);
    }

    void Tick() {
        const double now = Seconds(Clock::now());
        // Drop only marks the peer and leaves the map alone, so calling it inside this loop does
        // not invalidate the iteration.
        for (auto& [id, p] : peers)
            if (!p.hello && !p.closing && now - p.connectedAt > config.helloTimeoutMs / 1000.0) {
                Count("refused_no_hello");
                Drop(p, DisconnectCause::NoHello, "");
            }
        if (directory && now - lastPublish >= kPublishInterval) {
            lastPublish = now;
            // Noted before publishing so that the lobby is also refreshed when the last foreign
            // room has just vanished.
            const size_t before = directory->OtherRooms().size();
            directory->Publish(LocalRooms(), Online(), InRooms());
            // Rooms of others change without our knowing which: refresh the lobby on every read
            // that found any (the push is throttled and small).
            if (before || !directory->OtherRooms().empty()) lobbyDirty = true;
        }
        // Changes in between collect in one flag: ten joins within 0.2 s cause a single push, and
        // a change after a quiet spell goes out in the same Tick.
        if (lobbyDirty && now - lastLobbyPush >= kLobbyListInterval) {
            lobbyDirty = false;
            lastLobbyPush = now;
            for (auto& [id, p] : peers)
                if (p.inLobby && !p.closing) SendRoomList(p);
        }
        if (now - lastCountsPush >= kCountsInterval) {
            lastCountsPush = now;
            // Without a directory, unchanged numbers are not sent again. With one they always are,
            // since the totals of other servers may have moved while ours stood still.
            if (Online() != lastCountsOnline || InRooms() != lastCountsInRooms || directory) {
                lastCountsOnline = Online();
                lastCountsInRooms = InRooms();
                for (auto& [id, p] : peers)
                    if (p.hello && p.room.empty() && !p.closing) SendCounts(p);
            }
        }
    }

    std::map<std::string, int64_t> CurrentStats() const {
        // Works on a copy: the counters accumulate in stats, while these three are momentary
        // values that must not be stored there.
        std::map<std::string, int64_t> s = stats;
        s["online"] = Online();
        s["in_rooms"] = InRooms();
        s["rooms"] = static_cast<int64_t>(rooms.size());
        return s;
    }
};

RoomServer::RoomServer(ServerConfig config) : impl_(std::make_unique<Impl>()) {
    impl_->config = std::move(config);
}

RoomServer::~RoomServer() {
    // The host may be missing if Start was not called or failed early. Shutdown talks to the peers
    // through the host, so it has to run before the host is destroyed.
    if (impl_->host) {
        Shutdown();
        enet_host_destroy(impl_->host);
    }
}

Status RoomServer::Start() {
    Impl& s = *impl_;
    if (!s.enet.ok()) return Fail("cannot initialise ENet");
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, s.config.bindHost.c_str()) != 0)
        return Fail("bad bind address \"" + s.config.bindHost + "\"");
    address.port = s.config.port;
    // A maxUsers of 100 asks for 164 slots; ENet's own maximum caps the sum.
    const size_t peerSlots = std::min<size_t>(ENET_PROTOCOL_MAXIMUM_PEER_ID, s.config.maxUsers + kExtraPeers);
    s.host = enet_host_create(&address, peerSlots, kChannelCount, 0, 0);
    if (!s.host)
        return Fail("cannot listen on " + s.config.bindHost + ":" + std::to_string(s.config.port) +
                    " (port in use?)");
    s.host->maximumPacketSize = kEnetMaxPacketBytes;
    std::string advertise = s.config.advertiseHost;
    // The wildcard bind address is not one a client can connect to, so without a configured name
    // the server advertises the loopback address, which works only on the same machine.
    if (advertise.empty()) advertise = s.config.bindHost == "0.0.0.0" ? "127.0.0.1" : s.config.bindHost;
    s.self = advertise + ":" + std::to_string(port());
    if (!s.config.directoryUrl.empty()) {
        auto dir = ConnectRedisDirectory(s.config.directoryUrl, s.self, s.config.log);
        // The host is already open at this point; the destructor closes it.
        if (!dir) return Fail(dir.message());
        s.directory = std::move(dir).value();
    }
    s.Log("listening on " + s.config.bindHost + ":" + std::to_string(port()) + " region " + s.config.region +
          " max users " + std::to_string(s.config.maxUsers) +
          (s.directory ? " directory " + s.config.directoryUrl : ""));
    return Status::Ok();
}

uint16_t RoomServer::port() const {
    return impl_->host ? impl_->host->address.port : 0;
}

void RoomServer::Service(int timeoutMs) {
    Impl& s = *impl_;
    if (!s.host) return;
    ENetEvent e;
    int handled = 0;
    // Waits at most timeoutMs for the first event. A negative value is raised to 0, because the
    // unsigned cast would turn it into a very long wait.
    int r = enet_host_service(s.host, &e, static_cast<enet_uint32>(std::max(0, timeoutMs)));
    while (r > 0 && handled++ < kMaxEventsPerService) {
        switch (e.type) {
            case ENET_EVENT_TYPE_CONNECT:
                s.OnConnect(e.peer);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                s.OnDisconnect(e.peer);
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                s.OnReceive(e.peer, e.packet);
                // ENet hands ownership of a received packet to the application. OnReceive only
                // reads it, so it is released here whichever way the handler returned.
                enet_packet_destroy(e.packet);
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
        // Takes events ENet has already queued without waiting again, so only the first call can
        // block.
        r = enet_host_check_events(s.host, &e);
    }
    // Runs after the events, so pushes include what this call has just changed; the flush then
    // sends them now and not at the next call.
    s.Tick();
    enet_host_flush(s.host);
}

void RoomServer::Run(const std::atomic<bool>& stop) {
    while (!stop.load()) Service(5);
    // Here on the same thread, after the last Service has returned, so nothing else is using the
    // host.
    Shutdown();
}

void RoomServer::Shutdown() {
    Impl& s = *impl_;
    // A second call finds no peers and returns, so the destructor may follow Run without repeating
    // the goodbye.
    if (!s.host || s.peers.empty()) return;
    for (auto& [id, p] : s.peers) {
        // Peers dropped earlier already have a disconnect under way with its own cause. Marking
        // the rest as closing makes OnDisconnect erase them without room messages or log lines.
        if (!p.closing)
            enet_peer_disconnect(p.enet, static_cast<enet_uint32>(DisconnectCause::ServerShutdown));
        p.closing = true;
    }
    // Up to half a second for the goodbyes to be acknowledged; the rest time out on their side.
    const auto until = Clock::now() + std::chrono::milliseconds(500);
    ENetEvent e;
    while (!s.peers.empty() && Clock::now() < until) {
        if (enet_host_service(s.host, &e, 20) <= 0) continue;
        if (e.type == ENET_EVENT_TYPE_DISCONNECT) s.OnDisconnect(e.peer);
        // Requests that still arrive are not handled, but their packets must be freed all the
        // same.
        if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
    }
    // Frees the slots of those who did not answer in time, without another message to them.
    for (auto& [id, p] : s.peers) enet_peer_reset(p.enet);
    s.peers.clear();
    s.rooms.clear();
    s.Log("stopped");
}

std::map<std::string, int64_t> RoomServer::Stats() const {
    return impl_->CurrentStats();
}

}  // namespace demolab::net
