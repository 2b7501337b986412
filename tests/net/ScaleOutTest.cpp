// Two servers sharing one lobby through a real redis-server, all started here on loopback: a room
// made on server A is listed on server B, and joining it from B hands the client over to A.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestPeer.h"

namespace demolab::net::test {
namespace {

struct Redis {
    std::unique_ptr<ChildProcess> process;
    uint16_t port = 0;

    bool Start() {
        for (int attempt = 0; attempt < 3 && !process; ++attempt) {
            port = FreeTcpPort();
            process =
                ChildProcess::Start({REDIS_SERVER_PATH, "--port", std::to_string(port), "--bind", "127.0.0.1",
                                     "--save", "", "--appendonly", "no", "--daemonize", "no"});
            if (process && !process->WaitForLine(std::regex("Ready to accept connections"), 10.0))
                process.reset();
        }
        return process != nullptr;
    }
    std::string url() const { return "redis://127.0.0.1:" + std::to_string(port); }
};

TEST(ScaleOut, RoomOnOneServerIsListedAndJoinedFromAnother) {
    if (!std::filesystem::exists(REDIS_SERVER_PATH)) GTEST_SKIP() << "redis-server not installed";
    Redis redis;
    ASSERT_TRUE(redis.Start());
    auto serverA = ServerProcess::Start({"--directory", redis.url(), "--region", "a"});
    auto serverB = ServerProcess::Start({"--directory", redis.url(), "--region", "b"});
    ASSERT_TRUE(serverA && serverB);

    TestPeer host, guest, rival;
    ASSERT_TRUE(host.Enter(serverA->address(), "Ann"));
    ASSERT_TRUE(guest.Enter(serverB->address(), "Bob"));
    RoomOptions options;
    options.properties = {{"mk", std::string("0/0/0")}};
    options.lobbyKeys = {"mk"};
    ASSERT_TRUE(host.client.CreateRoom("Far", options));
    ASSERT_TRUE(PumpUntil({&host.client}, [&] { return host.joined; }));

    // B's lobby lists A's room, within a couple of publication rounds.
    ASSERT_TRUE(PumpUntil(
        {&host.client, &guest.client}, [&] { return guest.ListsRoom("Far"); }, 6.0));
    EXPECT_EQ(guest.client.rooms()[0].server, "127.0.0.1:" + std::to_string(serverA->port));
    EXPECT_EQ(guest.client.rooms()[0].properties, options.properties);

    // Names stay unique across the servers.
    ASSERT_TRUE(rival.Enter(serverB->address(), "Cid"));
    ASSERT_TRUE(rival.client.CreateRoom("Far", {}));
    ASSERT_TRUE(PumpUntil({&rival.client}, [&] { return !rival.createFailures.empty(); }));

    // Joining from B: the client is sent on to A and lands in the room there.
    ASSERT_TRUE(guest.client.JoinRoom("Far"));
    ASSERT_TRUE(PumpUntil(
        {&host.client, &guest.client}, [&] { return guest.joined && !host.entered.empty(); }, 6.0));
    EXPECT_EQ(guest.client.server().port, serverA->port);
    EXPECT_EQ(guest.client.region(), "a");
    EXPECT_EQ(guest.client.masterId(), host.client.localId());
    EXPECT_FALSE(guest.disconnected.has_value());  // the hop is not a disconnect to the game
    ASSERT_TRUE(guest.client.RaiseEvent(3, {int32_t{1}}));
    ASSERT_TRUE(PumpUntil({&host.client, &guest.client}, [&] { return !host.events.empty(); }));

    // The counts add up over both servers (rival is alone on B, in its lobby).
    ASSERT_TRUE(PumpUntil(
        {&host.client, &guest.client, &rival.client},
        [&] { return rival.client.countOnline() == 3 && rival.client.countInRooms() == 2; }, 6.0));
    EXPECT_TRUE(serverB->process->HasLine("redirect #"));
}

// Without Redis the servers still run their own rooms, and say why the lobby is not shared.
TEST(ScaleOut, AServerWithAnUnreachableDirectoryRefusesToStart) {
    const uint16_t port = FreeTcpPort();
    auto process = ChildProcess::Start({DEMOLAB_SERVER_PATH, "--bind", "127.0.0.1", "--port", "0",
                                        "--directory", "redis://127.0.0.1:" + std::to_string(port)});
    ASSERT_TRUE(process);
    EXPECT_TRUE(process->WaitForLine(std::regex("cannot reach redis"), 5.0));
    EXPECT_EQ(process->Stop(SIGTERM, 5.0), 1);
}

}  // namespace
}  // namespace demolab::net::test
