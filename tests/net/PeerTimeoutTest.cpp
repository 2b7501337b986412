// A client killed without a goodbye: the server drops it within its peer timeout and the room sees
// it leave. The short case uses a 2 s timeout; the default case (8 s) is run as its own test entry.
#include <gtest/gtest.h>

#include <cstdlib>

#include "TestPeer.h"

namespace demolab::net::test {
namespace {

// A client in its own process that enters room "R1" and then only polls, until it is killed.
pid_t StartDoomedClient(const ServerAddress& server) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    {
        TestPeer doomed;
        if (doomed.Enter(server, "Doomed") && doomed.client.JoinRoom("R1"))
            PumpFor({&doomed.client}, 30.0);  // bounded in case the parent never kills it
    }
    _exit(0);
}

double SecondsToSeeAKilledClientLeave(const std::vector<std::string>& serverArgs) {
    auto server = ServerProcess::Start(serverArgs);
    EXPECT_TRUE(server);
    if (!server) return 1e9;
    TestPeer host;
    EXPECT_TRUE(host.Enter(server->address(), "Host"));
    EXPECT_TRUE(host.client.CreateRoom("R1", {}));
    EXPECT_TRUE(PumpUntil({&host.client}, [&] { return host.joined; }));
    const pid_t child = StartDoomedClient(server->address());
    EXPECT_TRUE(PumpUntil(
        {&host.client}, [&] { return !host.entered.empty(); }, 10.0));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const auto killedAt = Clock::now();
    EXPECT_TRUE(PumpUntil(
        {&host.client}, [&] { return !host.gone.empty(); }, 15.0));
    const double seconds = std::chrono::duration<double>(Clock::now() - killedAt).count();
    EXPECT_EQ(host.gone, std::vector<std::string>{"Doomed"});
    EXPECT_TRUE(host.client.isMaster());
    return seconds;
}

TEST(PeerTimeout, KilledClientLeavesWithinTheConfiguredTimeout) {
    const double s = SecondsToSeeAKilledClientLeave({"--peer-timeout-ms", "2000"});
    EXPECT_LT(s, 4.0);
}

TEST(PeerTimeout, KilledClientLeavesWithinTenSecondsByDefault) {
    const double s = SecondsToSeeAKilledClientLeave({});
    EXPECT_LT(s, 10.0);
}

}  // namespace
}  // namespace demolab::net::test
