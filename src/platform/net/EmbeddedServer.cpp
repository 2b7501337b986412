#include "platform/net/EmbeddedServer.h"

#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/core/MainThread.h"

namespace demolab::net {

EmbeddedServer::~EmbeddedServer() {
    Stop();
}

Status EmbeddedServer::Start(uint16_t port, ServerConfig config) {
    if (running()) return Status::Ok();
    config.bindHost = "127.0.0.1";
    config.port = port;
    // The log is the main thread's: lines from the server thread wait for the next frame.
    if (!config.log)
        config.log = [](const std::string& line) {
            MainThread::Post([line] { Log::Info("room server: " + line); });
        };
    auto server = std::make_unique<RoomServer>(std::move(config));
    if (Status s = server->Start(); !s) return s;
    port_ = server->port();
    server_ = std::move(server);
    stop_ = false;
    // The server owns its ENet host; only this thread touches it from here on.
    thread_ = std::thread([this] { server_->Run(stop_); });
    return Status::Ok();
}

void EmbeddedServer::Stop() {
    if (!thread_.joinable()) return;
    stop_ = true;
    thread_.join();
    server_.reset();
}

Result<ServerAddress> ResolveServer(const std::string& configured, EmbeddedServer& embedded) {
    if (!configured.empty()) return ParseServerAddress(configured);
    if (const char* env = std::getenv("DEMOLAB_SERVER"); env && *env) return ParseServerAddress(env);
    if (!embedded.running() && !embedded.Start()) {
        // The port is held, most likely by another game window's server: use that one.
        Log::Info("room server: loopback port " + std::to_string(kDefaultLoopbackPort) +
                  " is in use; joining the server there");
        return ServerAddress{"127.0.0.1", kDefaultLoopbackPort};
    }
    return embedded.address();
}

}  // namespace demolab::net
