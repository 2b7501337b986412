// The server inside the game's process: two clients meet in it with no set-up, and a second game on
// the same machine uses the first one's server instead of starting its own.
#include <gtest/gtest.h>

#include "TestPeer.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/net/EmbeddedServer.h"

namespace demolab::net::test {
namespace {

TEST(EmbeddedServer, TwoClientsMeetInTheGamesOwnServer) {
    LogCapture log;
    EmbeddedServer embedded;
    ASSERT_TRUE(embedded.Start(0));
    TestPeer a, b;
    ASSERT_TRUE(a.Enter(embedded.address(), "Ann"));
    ASSERT_TRUE(b.Enter(embedded.address(), "Bob"));
    ASSERT_TRUE(a.client.CreateRoom("Local", {}));
    ASSERT_TRUE(PumpUntil({&a.client, &b.client}, [&] { return b.ListsRoom("Local"); }));
    ASSERT_TRUE(b.client.JoinRoom("Local"));
    ASSERT_TRUE(PumpUntil({&a.client, &b.client}, [&] { return b.joined && !a.entered.empty(); }));
    embedded.Stop();
    ASSERT_TRUE(PumpUntil({&a.client, &b.client}, [&] { return a.disconnected && b.disconnected; }));
    EXPECT_EQ(*a.disconnected, DisconnectCause::ServerShutdown);
    // The server thread's lines reach the log on the main thread's next frame.
    MainThread::RunPending();
    EXPECT_TRUE(log.ContainsSubstring("room server: room \"Local\" created by #1 \"Ann\""));
}

TEST(EmbeddedServer, ASecondGameUsesTheServerAlreadyOnThePort) {
    EmbeddedServer first, second;
    Result<ServerAddress> a = ResolveServer("", first);
    Result<ServerAddress> b = ResolveServer("", second);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->text(), b->text());
    EXPECT_FALSE(first.running() && second.running());
    Result<ServerAddress> configured = ResolveServer("192.0.2.1:5000", second);
    ASSERT_TRUE(configured);
    EXPECT_EQ(configured->port, 5000);
    EXPECT_FALSE(ResolveServer("nohost", second));
    EXPECT_FALSE(ResolveServer("host:99999", second));
    MainThread::RunPending();
}

}  // namespace
}  // namespace demolab::net::test
