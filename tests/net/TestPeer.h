/*
 * Turns a RoomClient's callbacks into plain fields that a test can poll inside a PumpUntil
 * condition. Enter brings a fresh peer as far as the lobby, and tests then call the client
 * directly to create, join or raise events. The lists only grow, so an index into one follows the
 * order of arrival. ServerStats sends its request through a peer and waits for the reply the same
 * way.
 */
#pragma once
// A client that records what its callbacks receive, for the process tests.
#include <map>
#include <string>
#include <vector>

#include "NetTestSupport.h"

namespace demolab::net::test {

// Peers left at this default can meet in a room; one that enters with "0.3" cannot see or join it.
constexpr const char* kVersion = "0.4";

struct TestPeer {
    RoomClient client;
    bool connected = false;
    std::optional<DisconnectCause> disconnected;
    bool joined = false, created = false, left = false;
    std::vector<std::string> joinFailures, createFailures;
    std::vector<EventData> events;
    std::vector<RemoteCall> calls;
    std::vector<std::string> entered, gone;
    std::vector<int32_t> masters;
    std::vector<PropertyTable> roomChanges;
    std::vector<std::pair<int32_t, PropertyTable>> playerChanges;
    std::vector<NetObject> spawned;
    std::vector<msg::Pose> poses;
    std::vector<std::pair<MsgType, std::string>> refusals;
    std::map<std::string, int64_t> stats;
    bool haveStats = false;

    TestPeer() {
        // The lambdas below hold this peer's address, so it must stay where it was constructed
        // while callbacks can still run.
        RoomCallbacks& c = client.callbacks;
        c.connected = [this] { connected = true; };
        c.disconnected = [this](DisconnectCause cause) { disconnected = cause; };
        c.joinedRoom = [this] { joined = true; };
        c.roomCreated = [this] { created = true; };
        c.leftRoom = [this] { left = true; };
        c.joinRoomFailed = [this](int32_t, const std::string& m) { joinFailures.push_back(m); };
        c.createRoomFailed = [this](int32_t, const std::string& m) { createFailures.push_back(m); };
        c.eventReceived = [this](const EventData& e) { events.push_back(e); };
        c.remoteCall = [this](const RemoteCall& r) { calls.push_back(r); };
        c.playerEntered = [this](const Player& p) { entered.push_back(p.nickname); };
        c.playerLeft = [this](const Player& p) { gone.push_back(p.nickname); };
        c.masterChanged = [this](const Player& p) { masters.push_back(p.id); };
        c.roomPropertiesChanged = [this](const PropertyTable& t) { roomChanges.push_back(t); };
        c.playerPropertiesChanged = [this](const Player& p, const PropertyTable& t) {
            playerChanges.emplace_back(p.id, t);
        };
        c.objectSpawned = [this](const NetObject& o) { spawned.push_back(o); };
        c.poseReceived = [this](const msg::Pose& p) { poses.push_back(p); };
        c.refused = [this](MsgType t, const std::string& why) { refusals.emplace_back(t, why); };
        c.statsReceived = [this](const std::map<std::string, int64_t>& s) {
            stats = s;
            haveStats = true;
        };
    }

    // Connects and joins the lobby; true once the lobby's list arrived.
    bool Enter(const ServerAddress& server, const std::string& nickname,
               const std::string& version = kVersion) {
        if (!client.Connect(server, version, nickname)) return false;
        // Either outcome ends the wait, so a refused client fails at once instead of running into
        // the timeout. The flag connected never goes back to false, so Enter expects an unused
        // peer.
        if (!PumpUntil({&client}, [&] { return connected || disconnected.has_value(); })) return false;
        if (!connected || !client.JoinLobby()) return false;
        return PumpUntil({&client}, [&] { return client.inLobby(); });
    }

    bool ListsRoom(const std::string& name) const {
        for (const RoomInfo& r : client.rooms())
            if (r.name == name) return true;
        return false;
    }
};

// Asks the server for its counters through `peer`.
inline std::map<std::string, int64_t> ServerStats(TestPeer& peer) {
    // Cleared before the request, or an earlier reply would end the wait and hand back old
    // counters.
    peer.haveStats = false;
    if (!peer.client.RequestStats()) return {};
    (void)PumpUntil({&peer.client}, [&] { return peer.haveStats; });
    // After a timeout this is still the previous reply, or an empty map if none came.
    return peer.stats;
}

}  // namespace demolab::net::test
