/*
 * Runs the game's end of a room-service connection over ENet and keeps a local copy of the lobby,
 * the room, its players and its objects. Requests are sent as messages and return at once; answers
 * arrive in Poll, which decodes packets and passes them to Handle, which updates the copy and then
 * fires callbacks. Poll therefore has to be called regularly, also after Disconnect, since the
 * goodbye and the disconnected callback are finished there. The connection state gates the
 * requests: it goes from Disconnected to Connecting, to Connected on Welcome, and to InRoom on
 * Joined.
 */
#include "platform/net/RoomClient.h"

#include <algorithm>
#include <chrono>

#include "platform/net/EnetSupport.h"

namespace demolab::net {

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kConnectTimeoutMs = 5000;   // an unreachable server is reported within this
constexpr int kPeerTimeoutMs = 8000;      // a server that stops answering
constexpr int kGoodbyeMs = 500;           // a clean disconnect waits this long for the server's ack
constexpr int kMaxEventsPerPoll = 10000;  // one frame's share, whatever the server sends
}  // namespace

// Splits at the last colon, so "::1:7777" gives host "::1" and port 7777. Failures come back as an
// error result that quotes the input.
Result<ServerAddress> ParseServerAddress(const std::string& text) {
    const size_t colon = text.rfind(':');
    // Rules out an empty host and an empty port; the digit check below would accept an empty port,
    // and std::stoi would then throw.
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
        return Fail("server must be HOST:PORT, not \"" + text + "\"");
    ServerAddress a;
    a.host = text.substr(0, colon);
    const std::string port = text.substr(colon + 1);
    // Five digits at most keep std::stoi within int: "99999" still converts and is turned down by
    // the range check, while a longer number could overflow and throw.
    if (port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return Fail("server port must be a number in \"" + text + "\"");
    const int n = std::stoi(port);
    if (n < 1 || n > 65535) return Fail("server port must be 1 to 65535 in \"" + text + "\"");
    a.port = static_cast<uint16_t>(n);
    return a;
}

// Owns the ENet host; the peer lives inside that host and is only borrowed.
struct RoomClient::Impl {
    EnetLibrary enet;
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    bool handshaken = false;           // ENet connected (hello sent)
    bool leaving = false;              // our disconnect is on its way
    Clock::time_point leavingUntil{};  // when to stop waiting for its ack
    bool reportDisconnect = false;     // the disconnected callback is due at the next Poll
    DisconnectCause pendingCause = DisconnectCause::None;

    // Drops the connection without telling the server and may be called repeatedly. The peer is
    // reset first because destroying the host frees its memory. reportDisconnect and pendingCause
    // are left alone, so a report that is due survives the close.
    void Close() {
        if (peer) enet_peer_reset(peer);
        if (host) enet_host_destroy(host);
        peer = nullptr;
        host = nullptr;
        handshaken = false;
        leaving = false;
    }
};

RoomClient::RoomClient() : impl_(std::make_unique<Impl>()) {}

RoomClient::~RoomClient() {
    // No Poll will follow, so the goodbye is sent at once and no ack is awaited. If Disconnect was
    // already called, its own goodbye is under way and none is added.
    if (impl_->peer && !impl_->leaving) {
        enet_peer_disconnect_now(impl_->peer, 0);
        enet_host_flush(impl_->host);
    }
    impl_->Close();
}

// Starts an attempt and returns before it is settled. False means nothing was started; a true
// result is followed through Poll by the connected callback or a disconnected one.
bool RoomClient::Connect(const ServerAddress& server, const std::string& gameVersion,
                         const std::string& nickname) {
    if (state_ != ClientState::Disconnected || !impl_->enet.ok()) return false;
    impl_->Close();
    ENetAddress address{};
    if (enet_address_set_host(&address, server.host.c_str()) != 0) {
        // A host name that does not resolve is treated like an unreachable server: the call
        // returns true, the state stays Disconnected and the next Poll reports ConnectFailed.
        impl_->reportDisconnect = true;
        impl_->pendingCause = DisconnectCause::ConnectFailed;
        return true;
    }
    address.port = server.port;
    // A null address makes a client-only host that accepts no incoming connections; it has one
    // peer slot and no bandwidth limits.
    impl_->host = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    if (!impl_->host) return false;
    impl_->host->maximumPacketSize = kEnetMaxPacketBytes;
    impl_->peer = enet_host_connect(impl_->host, &address, kChannelCount, 0);
    if (!impl_->peer) {
        impl_->Close();
        return false;
    }
    // ENet drops the peer when a reliable packet has gone unacknowledged for 8 seconds, or for 5
    // seconds once its resend backoff has reached the limit. The 0 keeps ENet's default limit.
    enet_peer_timeout(impl_->peer, 0, kConnectTimeoutMs, kPeerTimeoutMs);
    server_ = server;
    gameVersion_ = gameVersion;
    nickname_ = nickname;
    // Stays Connecting through ENet's own handshake; only the server's Welcome makes it Connected.
    state_ = ClientState::Connecting;
    return true;
}

// The state becomes Disconnected right away, but the disconnected callback waits until Poll has
// closed the host, after the server's ack or kGoodbyeMs at the latest.
void RoomClient::Disconnect() {
    if (state_ == ClientState::Disconnected) return;
    if (impl_->peer && impl_->handshaken) {
        // Unlike an immediate disconnect, this lets packets already queued go out first, so a
        // message sent just before leaving is not lost.
        enet_peer_disconnect_later(impl_->peer, 0);
        impl_->leaving = true;
        impl_->leavingUntil = Clock::now() + std::chrono::milliseconds(kGoodbyeMs);
    } else {
        impl_->Close();
    }
    // Otherwise the Welcome of a later, unrelated connection would join the old redirect's room.
    redirectRoom_.clear();
    Lost(DisconnectCause::None);
}

// The connection is over: forget the room and the lobby, and report it at the next Poll.
void RoomClient::Lost(DisconnectCause cause) {
    // Must come before the state is set: ResetRoom turns InRoom into Connected, which would
    // overwrite Disconnected.
    ResetRoom();
    state_ = ClientState::Disconnected;
    inLobby_ = false;
    rooms_.clear();
    impl_->reportDisconnect = true;
    impl_->pendingCause = cause;
}

// Clears what belongs to the room and steps back from InRoom to Connected; any other state is
// kept. localProperties_ is not cleared.
void RoomClient::ResetRoom() {
    roomName_.clear();
    roomProperties_.clear();
    players_.clear();
    objects_.clear();
    masterId_ = 0;
    if (state_ == ClientState::InRoom) state_ = ClientState::Connected;
}

void RoomClient::Poll() {
    Impl& s = *impl_;
    // Delivers a report raised between polls. It comes before the host check because a failed
    // lookup or an early Disconnect leaves no host. The flag is cleared before the callback, so a
    // callback that raises a new report does not lose it.
    if (s.reportDisconnect && (!s.leaving || !s.host)) {
        s.reportDisconnect = false;
        if (callbacks.disconnected) callbacks.disconnected(s.pendingCause);
    }
    if (!s.host) return;
    ENetEvent e;
    int handled = 0;
    // The host is tested on each pass because an event or a callback may close it. A zero timeout
    // never blocks the frame, and events beyond the cap wait for the next Poll.
    while (s.host && handled++ < kMaxEventsPerPoll && enet_host_service(s.host, &e, 0) > 0) {
        switch (e.type) {
            case ENET_EVENT_TYPE_CONNECT:
                // Set before the hello, since Send refuses while it is false.
                s.handshaken = true;
                Send(msg::Hello{kProtocolVersion, gameVersion_, nickname_});
                break;
            case ENET_EVENT_TYPE_DISCONNECT: {
                // Both flags are read before Close resets them.
                const bool ours = s.leaving;
                const bool wasConnecting = !s.handshaken || state_ == ClientState::Connecting;
                s.Close();
                if (ours) break;
                // The data is the cause the server gave, for example 5 for OldProtocol. ENet
                // reports 0 when the peer merely stopped answering, so a zero means ConnectFailed
                // before Welcome and Timeout after it.
                auto cause = static_cast<DisconnectCause>(e.data);
                if (e.data == 0)
                    cause = wasConnecting ? DisconnectCause::ConnectFailed : DisconnectCause::Timeout;
                Lost(cause);
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                // The decoded message holds its own strings and tables, so the packet can be
                // destroyed before the message is handled.
                Decoded d = Decode(e.packet->data, e.packet->dataLength, Sender::Server);
                enet_packet_destroy(e.packet);
                // While leaving, packets are still drained so the ack can be reached, but they no
                // longer change any state.
                if (s.leaving) break;
                if (!d.message) {
                    ++stats_.malformed;
                    break;
                }
                Handle(*d.message);
                break;
            }
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
    // The server never acknowledged the goodbye in time; closing here releases the pending report
    // just below.
    if (s.host && s.leaving && Clock::now() > s.leavingUntil) s.Close();
    // Sends what this poll and earlier calls queued now instead of at the next service call.
    if (s.host) enet_host_flush(s.host);
    // Reports a loss found during this poll without waiting another frame.
    if (s.reportDisconnect && !s.leaving) {
        s.reportDisconnect = false;
        if (callbacks.disconnected) callbacks.disconnected(s.pendingCause);
    }
}

// The pointer leads into players_ and is valid only until that list changes.
const Player* RoomClient::FindPlayer(int32_t id) const {
    for (const Player& p : players_)
        if (p.id == id) return &p;
    return nullptr;
}

// Picks the branch by message type at compile time. A return inside the lambda ends the handling
// of this message only.
void RoomClient::Handle(const Message& message) {
    std::visit(
        [&](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, msg::Welcome>) {
                localId_ = m.playerId;
                region_ = m.region;
                state_ = ClientState::Connected;
                if (!redirectRoom_.empty()) {
                    // A hop to the server that holds the room: the game only sees the join.
                    Send(msg::JoinRoom{redirectRoom_});
                    // Used once. The connected callback is skipped for a hop, so the game next
                    // hears of the join or its failure.
                    redirectRoom_.clear();
                } else if (callbacks.connected) {
                    callbacks.connected();
                }
            } else if constexpr (std::is_same_v<T, msg::Counts>) {
                counts_ = m;
            } else if constexpr (std::is_same_v<T, msg::RoomList>) {
                // Taken before inLobby_ is set, so joinedLobby fires only for the first list.
                // Joined clears inLobby_, so the first list after a room counts as an entry again.
                const bool first = !inLobby_;
                rooms_ = m.rooms;
                // A list that arrives late, inside a room, refreshes rooms_ without moving the
                // client back into the lobby.
                if (state_ == ClientState::InRoom) return;
                inLobby_ = true;
                if (first && callbacks.joinedLobby) callbacks.joinedLobby();
                if (callbacks.roomListChanged) callbacks.roomListChanged(rooms_);
            } else if constexpr (std::is_same_v<T, msg::Created>) {
                if (callbacks.roomCreated) callbacks.roomCreated();
            } else if constexpr (std::is_same_v<T, msg::CreateFailed>) {
                if (callbacks.createRoomFailed) callbacks.createRoomFailed(m.code, m.message);
            } else if constexpr (std::is_same_v<T, msg::JoinFailed>) {
                if (callbacks.joinRoomFailed) callbacks.joinRoomFailed(m.code, m.message);
            } else if constexpr (std::is_same_v<T, msg::Joined>) {
                // A full snapshot of the room: everything is stored before joinedRoom fires, so
                // the callback sees the complete room.
                state_ = ClientState::InRoom;
                inLobby_ = false;
                roomName_ = m.name;
                localId_ = m.selfId;
                masterId_ = m.masterId;
                roomMaxPlayers_ = m.maxPlayers;
                roomOpen_ = m.open;
                roomVisible_ = m.visible;
                roomProperties_ = m.properties;
                players_.clear();
                for (const PlayerInfo& p : m.players) players_.push_back({p.id, p.nickname, p.properties});
                objects_ = m.objects;
                if (const Player* self = FindPlayer(localId_)) localProperties_ = self->properties;
                if (callbacks.joinedRoom) callbacks.joinedRoom();
            } else if constexpr (std::is_same_v<T, msg::Left>) {
                ResetRoom();
                if (callbacks.leftRoom) callbacks.leftRoom();
            } else if constexpr (std::is_same_v<T, msg::PlayerEntered>) {
                // A player already listed is ignored, which keeps ids unique in players_.
                if (!inRoom() || FindPlayer(m.player.id)) return;
                players_.push_back({m.player.id, m.player.nickname, m.player.properties});
                if (callbacks.playerEntered) callbacks.playerEntered(players_.back());
            } else if constexpr (std::is_same_v<T, msg::PlayerLeft>) {
                auto it = std::find_if(players_.begin(), players_.end(),
                                       [&](const Player& p) { return p.id == m.playerId; });
                if (it == players_.end()) return;
                // Copied because erasing invalidates the iterator; the callback then sees a list
                // without this player.
                const Player gone = *it;
                players_.erase(it);
                if (callbacks.playerLeft) callbacks.playerLeft(gone);
            } else if constexpr (std::is_same_v<T, msg::MasterChanged>) {
                const Player* p = FindPlayer(m.masterId);
                if (!p) return;
                masterId_ = m.masterId;
                if (callbacks.masterChanged) callbacks.masterChanged(*p);
            } else if constexpr (std::is_same_v<T, msg::RoomPropsChanged>) {
                if (!inRoom()) return;
                // The client checks the writer itself: with master 3, a change sent by 5 is
                // counted and dropped.
                if (m.senderId != masterId_) {
                    ++stats_.refusedRoomWrites;
                    return;
                }
                // Merges instead of replacing: {a:1, b:2} with change {b:3} becomes {a:1, b:3}.
                // Keys are never removed this way.
                for (const auto& [k, v] : m.properties) roomProperties_[k] = v;
                if (callbacks.roomPropertiesChanged) callbacks.roomPropertiesChanged(m.properties);
            } else if constexpr (std::is_same_v<T, msg::RoomFlagsChanged>) {
                if (!inRoom()) return;
                if (m.senderId != masterId_) {
                    ++stats_.refusedRoomWrites;
                    return;
                }
                roomOpen_ = m.open;
                roomVisible_ = m.visible;
            } else if constexpr (std::is_same_v<T, msg::PlayerPropsChanged>) {
                auto it = std::find_if(players_.begin(), players_.end(),
                                       [&](const Player& p) { return p.id == m.playerId; });
                if (it == players_.end()) return;
                for (const auto& [k, v] : m.properties) it->properties[k] = v;
                // Keeps the local copy equal to the player's entry in the list.
                if (m.playerId == localId_) localProperties_ = it->properties;
                if (callbacks.playerPropertiesChanged) callbacks.playerPropertiesChanged(*it, m.properties);
            } else if constexpr (std::is_same_v<T, msg::Event>) {
                if (!inRoom() || !FindPlayer(m.senderId)) return;
                // Codes reserved for the master are dropped and counted when anyone else raised
                // them; other codes need only a sender who is in the room.
                if (IsMasterOnlyEvent(m.code) && m.senderId != masterId_) {
                    ++stats_.refusedMasterEvents;
                    return;
                }
                if (callbacks.eventReceived)
                    callbacks.eventReceived(EventData{m.code, m.senderId, m.payload});
            } else if constexpr (std::is_same_v<T, msg::RpcCall>) {
                if (!isMaster()) return;
                if (callbacks.remoteCall) callbacks.remoteCall(RemoteCall{m.senderId, m.method, m.args});
            } else if constexpr (std::is_same_v<T, msg::Spawned>) {
                if (!inRoom()) return;
                objects_.push_back(m.object);
                if (callbacks.objectSpawned) callbacks.objectSpawned(m.object);
            } else if constexpr (std::is_same_v<T, msg::Removed>) {
                std::erase_if(objects_, [&](const NetObject& o) { return o.id == m.objectId; });
                if (callbacks.objectRemoved) callbacks.objectRemoved(m.objectId);
            } else if constexpr (std::is_same_v<T, msg::Pose>) {
                // Poses travel unreliably, so one may arrive for an object that is not in the
                // list; it matches nothing and is ignored.
                for (NetObject& o : objects_)
                    if (o.id == m.objectId) {
                        o.position = m.position;
                        o.rotation = m.rotation;
                        if (callbacks.poseReceived) callbacks.poseReceived(m);
                    }
            } else if constexpr (std::is_same_v<T, msg::Refused>) {
                ++stats_.refusals;
                if (callbacks.refused) callbacks.refused(static_cast<MsgType>(m.request), m.reason);
            } else if constexpr (std::is_same_v<T, msg::Redirect>) {
                const std::string room = m.roomName;
                // Clamped because a bare cast would wrap: 70000 would become port 4464 instead of
                // 65535.
                ServerAddress next{m.host, static_cast<uint16_t>(std::clamp(m.port, 0, 65535))};
                // The host is destroyed two lines below, so the goodbye goes out immediately with
                // no wait for an ack.
                enet_peer_disconnect_now(impl_->peer, 0);
                enet_host_flush(impl_->host);
                impl_->Close();
                // Connect refuses any other state. It is set directly rather than through Lost, so
                // the game gets no disconnected callback for the hop.
                state_ = ClientState::Disconnected;
                inLobby_ = false;
                if (!Connect(next, gameVersion_, nickname_)) {
                    Lost(DisconnectCause::ConnectFailed);
                    return;
                }
                redirectRoom_ = room;
            } else if constexpr (std::is_same_v<T, msg::Stats>) {
                if (callbacks.statsReceived) callbacks.statsReceived(m.counters);
            } else {
                ++stats_.malformed;  // a client-to-server type: the decoder already refuses these
            }
        },
        message);
}

// True means the message was handed to ENet support, not that it arrived. It is false before the
// handshake and during a goodbye.
bool RoomClient::Send(const Message& m) {
    Impl& s = *impl_;
    if (!s.peer || !s.handshaken || s.leaving) return false;
    SendTo(s.peer, m);
    return true;
}

// Sends bytes as given, without building a Message; the caller chooses reliability.
bool RoomClient::SendRaw(const std::vector<uint8_t>& bytes, bool reliable) {
    if (!impl_->peer || !impl_->handshaken) return false;
    SendBytes(impl_->peer, bytes.data(), bytes.size(), reliable);
    return true;
}

bool RoomClient::JoinLobby() {
    return state_ == ClientState::Connected && Send(msg::JoinLobby{});
}

bool RoomClient::CreateRoom(const std::string& name, const RoomOptions& options) {
    return state_ == ClientState::Connected && Send(msg::CreateRoom{name, options});
}

// The answer comes through Handle as Joined, JoinFailed or a Redirect to another server.
bool RoomClient::JoinRoom(const std::string& name) {
    return state_ == ClientState::Connected && Send(msg::JoinRoom{name});
}

// The client stays InRoom until the server's Left message arrives.
bool RoomClient::LeaveRoom() {
    return inRoom() && Send(msg::LeaveRoom{});
}

// Changes nothing locally; roomProperties_ is updated only when RoomPropsChanged comes back.
bool RoomClient::SetRoomProperties(const PropertyTable& changes) {
    return inRoom() && Send(msg::SetRoomProps{changes});
}

bool RoomClient::SetRoomFlags(bool open, bool visible) {
    return inRoom() && Send(msg::SetRoomFlags{open, visible});
}

// Works outside a room too. localProperties_ changes at once, while the entry in players_ waits
// for PlayerPropsChanged.
bool RoomClient::SetLocalPlayerProperties(const PropertyTable& changes) {
    if (!isConnected()) return false;
    for (const auto& [k, v] : changes) localProperties_[k] = v;
    return Send(msg::SetPlayerProps{changes});
}

bool RoomClient::RaiseEvent(uint8_t code, const Payload& payload, EventTarget target) {
    return inRoom() && Send(msg::RaiseEvent{code, static_cast<uint8_t>(target), payload});
}

bool RoomClient::CallMaster(const std::string& method, const Payload& args) {
    return inRoom() && Send(msg::CallMaster{method, args});
}

// Gives no object id; the object enters objects_ when the Spawned message arrives.
bool RoomClient::Spawn(const std::string& templatePath, const Vec3& position, const Quat& rotation) {
    return inRoom() && Send(msg::Spawn{templatePath, position, rotation});
}

bool RoomClient::Despawn(int32_t objectId) {
    return inRoom() && Send(msg::Despawn{objectId});
}

// Leaves the local entry in objects_ as it is; only a received Pose moves it.
bool RoomClient::SendPose(int32_t objectId, const Vec3& position, const Quat& rotation) {
    return inRoom() && Send(msg::Pose{objectId, position, rotation});
}

bool RoomClient::RequestStats() {
    return isConnected() && Send(msg::StatsRequest{});
}

}  // namespace demolab::net
