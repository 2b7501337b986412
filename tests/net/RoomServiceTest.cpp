// Two (or three) clients and a real demolab-server on loopback: rooms, properties, events, the remote
// call, the master switch, version separation, the user limit, and the checks on a hostile client.
#include <gtest/gtest.h>

#include <msgpack.hpp>

#include "TestPeer.h"

namespace demolab::net::test {
namespace {

RoomOptions GameRoom() {
    RoomOptions o;
    o.properties = {{"mk", std::string("0/0/0")},
                    {"gm", std::string("Coop")},
                    {"sb", true},
                    {"ek", std::string("50/40")}};
    o.lobbyKeys = {"mk", "gm"};
    return o;
}

class RoomService : public ::testing::Test {
  protected:
    void StartServer(std::vector<std::string> extra = {}) {
        extra.insert(extra.end(), {"--region", "test-region"});
        server = ServerProcess::Start(extra);
        ASSERT_TRUE(server) << "demolab-server did not start";
    }
    void SetUp() override { StartServer(); }
    // Whatever a test did to it, the server stops cleanly, and under the sanitizers without a report.
    void TearDown() override {
        if (!server) return;
        EXPECT_EQ(server->process->Stop(SIGTERM, 5.0), 0);
        for (const std::string& line : server->process->lines()) {
            EXPECT_EQ(line.find("Sanitizer"), std::string::npos) << line;
            EXPECT_EQ(line.find("runtime error"), std::string::npos) << line;
        }
    }

    // `host` creates "R1" and `guest` joins it from the lobby.
    void MeetInRoom(TestPeer& host, TestPeer& guest) {
        ASSERT_TRUE(host.Enter(server->address(), "Ann"));
        ASSERT_TRUE(guest.Enter(server->address(), "Bob"));
        ASSERT_TRUE(host.client.CreateRoom("R1", GameRoom()));
        ASSERT_TRUE(
            PumpUntil({&host.client, &guest.client}, [&] { return host.joined && guest.ListsRoom("R1"); }));
        ASSERT_TRUE(guest.client.JoinRoom("R1"));
        ASSERT_TRUE(
            PumpUntil({&host.client, &guest.client}, [&] { return guest.joined && !host.entered.empty(); }));
    }

    std::unique_ptr<ServerProcess> server;
};

TEST_F(RoomService, CreateListJoinAndProperties) {
    TestPeer a, b;
    ASSERT_TRUE(a.Enter(server->address(), "Ann"));
    ASSERT_TRUE(b.Enter(server->address(), "Bob"));
    EXPECT_EQ(a.client.region(), "test-region");
    ASSERT_TRUE(a.client.CreateRoom("R1", GameRoom()));
    ASSERT_TRUE(PumpUntil({&a.client, &b.client}, [&] { return a.joined && b.ListsRoom("R1"); }));
    EXPECT_TRUE(a.created);
    EXPECT_TRUE(a.client.isMaster());

    // The lobby shows the name, the counts and only the lobby-visible properties.
    const RoomInfo& listed = b.client.rooms().front();
    EXPECT_EQ(listed.players, 1);
    EXPECT_EQ(listed.maxPlayers, 4);
    EXPECT_EQ(listed.properties, (PropertyTable{{"mk", std::string("0/0/0")}, {"gm", std::string("Coop")}}));

    ASSERT_TRUE(b.client.JoinRoom("R1"));
    ASSERT_TRUE(PumpUntil({&a.client, &b.client}, [&] { return b.joined && !a.entered.empty(); }));
    EXPECT_EQ(a.entered, std::vector<std::string>{"Bob"});
    ASSERT_EQ(b.client.players().size(), 2u);
    EXPECT_EQ(b.client.players()[0].nickname, "Ann");
    EXPECT_EQ(b.client.masterId(), a.client.localId());
    EXPECT_FALSE(b.client.isMaster());
    EXPECT_EQ(b.client.roomProperties(), GameRoom().properties);

    // Room properties: the master's write reaches everybody, itself included.
    ASSERT_TRUE(a.client.SetRoomProperties({{"mk", std::string("0/1/2")}}));
    ASSERT_TRUE(
        PumpUntil({&a.client, &b.client}, [&] { return !a.roomChanges.empty() && !b.roomChanges.empty(); }));
    EXPECT_EQ(std::get<std::string>(b.client.roomProperties().at("mk")), "0/1/2");

    // Player properties: broadcast to the room.
    ASSERT_TRUE(b.client.SetLocalPlayerProperties({{"Weaponry", std::string("1,2,3")}}));
    ASSERT_TRUE(PumpUntil({&a.client, &b.client}, [&] { return !a.playerChanges.empty(); }));
    EXPECT_EQ(a.playerChanges[0].first, b.client.localId());
    EXPECT_EQ(std::get<std::string>(a.client.FindPlayer(b.client.localId())->properties.at("Weaponry")),
              "1,2,3");

    // Closing and hiding the room takes it off a lobby's list.
    TestPeer c;
    ASSERT_TRUE(c.Enter(server->address(), "Cid"));
    EXPECT_TRUE(c.ListsRoom("R1"));
    ASSERT_TRUE(a.client.SetRoomFlags(false, false));
    ASSERT_TRUE(PumpUntil({&a.client, &b.client, &c.client},
                          [&] { return !c.ListsRoom("R1") && !b.client.roomOpen(); }));
    ASSERT_TRUE(c.client.JoinRoom("R1"));
    ASSERT_TRUE(PumpUntil({&c.client}, [&] { return !c.joinFailures.empty(); }));
    EXPECT_EQ(c.joinFailures[0], "room closed");

    // The counts: three online, two of them in a room (pushed to the lobby every two seconds).
    ASSERT_TRUE(PumpUntil(
        {&a.client, &b.client, &c.client},
        [&] { return c.client.countOnline() == 3 && c.client.countInRooms() == 2; }, 4.0));

    // Leaving: the other side sees it and the leaver is back in the lobby.
    ASSERT_TRUE(b.client.LeaveRoom());
    ASSERT_TRUE(
        PumpUntil({&a.client, &b.client}, [&] { return b.left && !a.gone.empty() && b.client.inLobby(); }));
    EXPECT_EQ(a.gone, std::vector<std::string>{"Bob"});
    EXPECT_FALSE(b.client.inRoom());
}

TEST_F(RoomService, EventsOfEveryPayloadTypeBothWaysAndTheRemoteCall) {
    TestPeer a, b;
    MeetInRoom(a, b);
    const Payload shot = {int32_t{2},
                          Vec3{1.5f, 20.f, -3.f},
                          Quat{0.f, 0.7071068f, 0.f, 0.7071068f},
                          int32_t{1},
                          int32_t{2},
                          int32_t{3},
                          int32_t{-4},
                          true,
                          std::string("text")};
    ASSERT_TRUE(a.client.RaiseEvent(3, shot));
    ASSERT_TRUE(b.client.RaiseEvent(4, {true}));
    ASSERT_TRUE(b.client.RaiseEvent(3, shot));
    ASSERT_TRUE(
        PumpUntil({&a.client, &b.client}, [&] { return a.events.size() == 2 && b.events.size() == 1; }));
    EXPECT_EQ(b.events[0].code, 3);
    EXPECT_EQ(b.events[0].senderId, a.client.localId());
    EXPECT_EQ(b.events[0].payload, shot);
    EXPECT_EQ(a.events[0].code, 4);  // in the order sent
    EXPECT_EQ(a.events[0].payload, Payload{true});
    EXPECT_EQ(a.events[1].payload, shot);

    // "All" reaches the sender too: the master's mode switch.
    ASSERT_TRUE(a.client.RaiseEvent(7, {std::string("Duel")}, EventTarget::All));
    ASSERT_TRUE(
        PumpUntil({&a.client, &b.client}, [&] { return a.events.size() == 3 && b.events.size() == 2; }));
    EXPECT_EQ(a.events[2].code, 7);
    EXPECT_EQ(b.events[1].payload, Payload{std::string("Duel")});

    // The remote call goes to the master only.
    ASSERT_TRUE(b.client.CallMaster("RPC_ReadyUp", {b.client.localId(), true}));
    ASSERT_TRUE(PumpUntil({&a.client, &b.client}, [&] { return !a.calls.empty(); }));
    EXPECT_EQ(a.calls[0].method, "RPC_ReadyUp");
    EXPECT_EQ(a.calls[0].senderId, b.client.localId());
    EXPECT_EQ(a.calls[0].args, (Payload{b.client.localId(), true}));
    PumpFor({&a.client, &b.client}, 0.1);
    EXPECT_TRUE(b.calls.empty());

    // A networked copy: everybody hears of it, and its owner's poses follow it.
    ASSERT_TRUE(b.client.Spawn("Player", {1, 2, 3}, {}));
    ASSERT_TRUE(PumpUntil({&a.client, &b.client}, [&] { return !a.spawned.empty() && !b.spawned.empty(); }));
    EXPECT_EQ(a.spawned[0].owner, b.client.localId());
    const int32_t id = a.spawned[0].id;
    ASSERT_TRUE(PumpUntil({&a.client, &b.client}, [&] {
        b.client.SendPose(id, {5, 6, 7}, {});
        return !a.poses.empty();
    }));
    EXPECT_EQ(a.client.objects()[0].position, (Vec3{5, 6, 7}));
    // Only the owner moves it: a stranger's poses are counted and go nowhere.
    a.client.SendPose(id, {9, 9, 9}, {});
    PumpFor({&a.client, &b.client}, 0.2);
    EXPECT_TRUE(b.poses.empty());
    EXPECT_GE(ServerStats(a)["refused_owner"], 1);
}

TEST_F(RoomService, MasterSwitchesWhenTheHostQuits) {
    TestPeer a, b, c;
    MeetInRoom(a, b);
    ASSERT_TRUE(c.Enter(server->address(), "Cid"));
    ASSERT_TRUE(c.client.JoinRoom("R1"));
    ASSERT_TRUE(
        PumpUntil({&a.client, &b.client, &c.client}, [&] { return c.joined && b.entered.size() == 1; }));
    a.client.Disconnect();
    ASSERT_TRUE(PumpUntil({&a.client, &b.client, &c.client},
                          [&] { return !b.masters.empty() && !c.masters.empty(); }));
    EXPECT_EQ(b.gone, std::vector<std::string>{"Ann"});
    EXPECT_TRUE(b.client.isMaster());  // the longest in the room
    EXPECT_EQ(c.client.masterId(), b.client.localId());
    // The new master's start event is accepted; the host's former privileges are gone with it.
    ASSERT_TRUE(b.client.RaiseEvent(1, {std::string("Start"), std::string("0/0/0")}));
    ASSERT_TRUE(PumpUntil({&b.client, &c.client}, [&] { return !c.events.empty(); }));
    EXPECT_EQ(c.events[0].code, 1);
}

TEST_F(RoomService, AnotherGameVersionSeesNoRooms) {
    TestPeer a, other;
    ASSERT_TRUE(a.Enter(server->address(), "Ann"));
    ASSERT_TRUE(a.client.CreateRoom("R1", GameRoom()));
    ASSERT_TRUE(PumpUntil({&a.client}, [&] { return a.joined; }));
    ASSERT_TRUE(other.Enter(server->address(), "Old", "0.3"));
    PumpFor({&a.client, &other.client}, 0.3);
    EXPECT_FALSE(other.ListsRoom("R1"));
    ASSERT_TRUE(other.client.JoinRoom("R1"));
    ASSERT_TRUE(PumpUntil({&other.client}, [&] { return !other.joinFailures.empty(); }));
    EXPECT_EQ(other.joinFailures[0], "room not found");
}

TEST_F(RoomService, UserLimitDisconnectsWithItsCause) {
    server.reset();
    StartServer({"--max-users", "2"});
    TestPeer a, b, c;
    ASSERT_TRUE(a.Enter(server->address(), "Ann"));
    ASSERT_TRUE(b.Enter(server->address(), "Bob"));
    ASSERT_TRUE(c.client.Connect(server->address(), kVersion, "Cid"));
    ASSERT_TRUE(PumpUntil({&a.client, &b.client, &c.client}, [&] { return c.disconnected.has_value(); }));
    EXPECT_EQ(*c.disconnected, DisconnectCause::ServerLimitReached);
    EXPECT_STREQ(CauseText(*c.disconnected), "server limit reached");
    EXPECT_FALSE(c.connected);
    EXPECT_TRUE(a.client.isConnected());
}

// A guest forging the host's events and room writes: refused at the server and counted, nothing
// reaches the host, and the guest's next ordinary event still arrives (so the forged ones, sent
// before it on the same ordered channel, were dropped, not late).
TEST_F(RoomService, ForgedMasterEventsAreRefusedAndCounted) {
    TestPeer a, b;
    MeetInRoom(a, b);
    for (uint8_t code : {1, 2, 5, 6, 7, 8})
        ASSERT_TRUE(b.client.RaiseEvent(code, {std::string("x")}, EventTarget::All));
    ASSERT_TRUE(b.client.SetRoomProperties({{"mk", std::string("1/evil")}}));
    ASSERT_TRUE(b.client.SetRoomFlags(false, false));
    ASSERT_TRUE(b.client.RaiseEvent(3, {int32_t{0}}));
    ASSERT_TRUE(
        PumpUntil({&a.client, &b.client}, [&] { return !a.events.empty() && b.refusals.size() == 8; }));
    ASSERT_EQ(a.events.size(), 1u);
    EXPECT_EQ(a.events[0].code, 3);
    EXPECT_TRUE(a.roomChanges.empty());
    EXPECT_EQ(std::get<std::string>(a.client.roomProperties().at("mk")), "0/0/0");
    EXPECT_TRUE(a.client.roomOpen());
    EXPECT_TRUE(b.events.empty());  // "All" did not bring them back to the forger either
    EXPECT_EQ(ServerStats(a)["refused_master_only"], 8);
    // The guest stays connected: a forged event can be a race with a master switch, not an attack.
    EXPECT_TRUE(b.client.inRoom());
}

// Breakers of the protocol are dropped with a cause; the room sees them leave and nothing else.
TEST_F(RoomService, MalformedOversizedAndFloodingClientsAreDropped) {
    server.reset();
    StartServer({"--rate", "50"});
    TestPeer a;
    ASSERT_TRUE(a.Enter(server->address(), "Ann"));
    ASSERT_TRUE(a.client.CreateRoom("R1", GameRoom()));
    ASSERT_TRUE(PumpUntil({&a.client}, [&] { return a.joined; }));

    msgpack::sbuffer wrongType;
    msgpack::packer<msgpack::sbuffer>(wrongType)
        .pack_array(4)
        .pack(int(MsgType::RaiseEvent))
        .pack("3")
        .pack(0)
        .pack_array(0);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int repeat;
        DisconnectCause cause;
        const char* counter;
    } cases[] = {
        {"garbage", {0xc1, 0x00, 0xff}, 1, DisconnectCause::ProtocolError, "refused_malformed"},
        {"a field of the wrong type",
         {reinterpret_cast<const uint8_t*>(wrongType.data()),
          reinterpret_cast<const uint8_t*>(wrongType.data()) + wrongType.size()},
         1,
         DisconnectCause::ProtocolError,
         "refused_malformed"},
        {"a server's message", Encode(msg::Event{1, 1, {}}), 1, DisconnectCause::ProtocolError,
         "refused_malformed"},
        {"oversized", std::vector<uint8_t>(limits::kMaxClientMessageBytes + 1, 0x90), 1,
         DisconnectCause::MessageTooLarge, "refused_oversized"},
        {"a flood", Encode(msg::StatsRequest{}), 400, DisconnectCause::RateLimited, "refused_rate"},
    };
    int expectedGone = 0;
    for (const auto& c : cases) {
        TestPeer breaker;
        ASSERT_TRUE(breaker.Enter(server->address(), "Mal")) << c.what;
        ASSERT_TRUE(breaker.client.JoinRoom("R1")) << c.what;
        ASSERT_TRUE(PumpUntil({&a.client, &breaker.client}, [&] { return breaker.joined; })) << c.what;
        for (int i = 0; i < c.repeat; ++i) ASSERT_TRUE(breaker.client.SendRaw(c.bytes)) << c.what;
        ASSERT_TRUE(PumpUntil({&a.client, &breaker.client}, [&] { return breaker.disconnected.has_value(); }))
            << c.what;
        EXPECT_EQ(*breaker.disconnected, c.cause) << c.what;
        ++expectedGone;
        ASSERT_TRUE(PumpUntil({&a.client}, [&] { return static_cast<int>(a.gone.size()) == expectedGone; }))
            << c.what;
        EXPECT_GE(ServerStats(a)[c.counter], 1) << c.what;
    }
    EXPECT_TRUE(a.events.empty());
    EXPECT_TRUE(a.roomChanges.empty());
    EXPECT_EQ(a.client.roomProperties(), GameRoom().properties);
    EXPECT_EQ(a.client.players().size(), 1u);
    EXPECT_TRUE(server->process->HasLine("drop #"));
}

TEST_F(RoomService, BadRequestsAreRefusedWithAReason) {
    TestPeer a, b;
    ASSERT_TRUE(a.Enter(server->address(), "Ann"));
    ASSERT_TRUE(b.Enter(server->address(), "Bob"));
    RoomOptions tooBig = GameRoom();
    tooBig.maxPlayers = 5;
    ASSERT_TRUE(a.client.CreateRoom("Big", tooBig));
    ASSERT_TRUE(a.client.CreateRoom("two\nlines", GameRoom()));
    ASSERT_TRUE(a.client.CreateRoom("R1", GameRoom()));
    ASSERT_TRUE(PumpUntil({&a.client}, [&] { return a.joined && a.createFailures.size() == 2; }));
    ASSERT_TRUE(b.client.CreateRoom("R1", GameRoom()));
    ASSERT_TRUE(PumpUntil({&b.client}, [&] { return b.createFailures.size() == 1; }));
    EXPECT_EQ(b.createFailures[0], "a room of that name exists");

    // A full room of four.
    TestPeer c, d;
    for (TestPeer* p : {&b, &c, &d}) {
        if (p != &b) {
            ASSERT_TRUE(p->Enter(server->address(), "P"));
        }
        ASSERT_TRUE(p->client.JoinRoom("R1"));
        ASSERT_TRUE(PumpUntil({&a.client, &p->client}, [&] { return p->joined; }));
    }
    TestPeer e;
    ASSERT_TRUE(e.Enter(server->address(), "Eve"));
    ASSERT_TRUE(e.client.JoinRoom("R1"));
    ASSERT_TRUE(PumpUntil({&e.client}, [&] { return !e.joinFailures.empty(); }));
    EXPECT_EQ(e.joinFailures[0], "room full");

    // A property table may not grow past its cap.
    PropertyTable many;
    for (size_t i = 0; i < limits::kMaxProperties; ++i) many["p" + std::to_string(i)] = int32_t(1);
    ASSERT_TRUE(a.client.SetRoomProperties(many));
    ASSERT_TRUE(PumpUntil({&a.client}, [&] { return !a.refusals.empty(); }));
    EXPECT_EQ(a.refusals[0].first, MsgType::SetRoomProps);
    EXPECT_EQ(a.client.roomProperties(), GameRoom().properties);
}

TEST_F(RoomService, StopsCleanlyOnSigterm) {
    TestPeer a;
    ASSERT_TRUE(a.Enter(server->address(), "Ann"));
    ASSERT_TRUE(a.client.CreateRoom("R1", GameRoom()));
    ASSERT_TRUE(PumpUntil({&a.client}, [&] { return a.joined; }));
    EXPECT_EQ(server->process->Stop(SIGTERM, 5.0), 0);
    ASSERT_TRUE(PumpUntil({&a.client}, [&] { return a.disconnected.has_value(); }));
    EXPECT_EQ(*a.disconnected, DisconnectCause::ServerShutdown);
    // One line per connection and room.
    EXPECT_TRUE(server->process->HasLine("connect #1 127.0.0.1:"));
    EXPECT_TRUE(server->process->HasLine("room \"R1\" created by #1 \"Ann\""));
    EXPECT_TRUE(server->process->HasLine("stopped"));
}

}  // namespace
}  // namespace demolab::net::test
