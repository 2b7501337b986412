#pragma once
// The room server inside the game's own process, for a game with no server configured: it listens
// on loopback at a well-known port, so a second game window on the same machine finds it there and
// both meet in its rooms with no set-up. When the port is taken (another window holds the server),
// this game uses that one instead of starting its own.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/core/Result.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomServer.h"

namespace demolab::net {

constexpr uint16_t kDefaultLoopbackPort = 47810;

class EmbeddedServer {
  public:
    EmbeddedServer() = default;
    ~EmbeddedServer();  // stops the server thread
    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;

    // Starts the server on 127.0.0.1:port on a thread of its own (port 0: any free port). Fails
    // when the port is taken.
    Status Start(uint16_t port = kDefaultLoopbackPort, ServerConfig config = {});
    void Stop();
    bool running() const { return thread_.joinable(); }
    ServerAddress address() const { return {"127.0.0.1", port_}; }

  private:
    std::unique_ptr<RoomServer> server_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    uint16_t port_ = 0;
};

// Where the game connects: the configured "HOST:PORT" when there is one (a flag or setting, else the
// environment's DEMOLAB_SERVER), otherwise the loopback server, started in this process by `embedded` unless
// another process on this machine has it.
Result<ServerAddress> ResolveServer(const std::string& configured, EmbeddedServer& embedded);

}  // namespace demolab::net
