#pragma once
// The room server: lobby, rooms, properties, events, remote calls and networked objects for the
// players connected to it, with every request checked (see docs/net.md). One thread calls Service();
// the embedded server runs it on a thread of its own, demolab-server on its main thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/core/Result.h"

namespace demolab::net {

struct ServerConfig {
    std::string bindHost = "0.0.0.0";
    uint16_t port = 0;          // 0: any free port (see RoomServer::port())
    std::string advertiseHost;  // how clients reach us (redirects); empty: the bind host, or 127.0.0.1
    int maxUsers = 1000;        // connected players; the next one is told "server limit reached"
    int maxRooms = 1000;
    std::string region = "local";
    int peerTimeoutMs = 8000;        // a peer that stops answering is dropped after this
    int helloTimeoutMs = 5000;       // a peer must say hello within this
    int maxMessagesPerSecond = 100;  // per peer, with a burst of twice that
    std::string directoryUrl;        // "redis://HOST:PORT", or empty: this server is its own directory
    std::function<void(const std::string&)> log;  // one line per connection, room and refusal
};

class RoomServer {
  public:
    explicit RoomServer(ServerConfig config);
    ~RoomServer();
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    // Binds the socket and connects the directory.
    Status Start();
    uint16_t port() const;
    // Handles what arrived, for at most timeoutMs waiting for the first packet.
    void Service(int timeoutMs);
    // Services until stop is set, then shuts down.
    void Run(const std::atomic<bool>& stop);
    // Tells every peer the server is going away and waits briefly for them to hear it.
    void Shutdown();
    // Counters: connections, refusals by kind, events relayed, ...
    std::map<std::string, int64_t> Stats() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace demolab::net
