// demolab-server: the room server on its own (see docs/net.md). One line per connection, room and
// refusal on stdout; SIGINT or SIGTERM tells every player and stops.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/net/RoomServer.h"

namespace {

// Shared by the signal handler and main: OnSignal sets it, and Run is given it as the request to
// stop.
std::atomic<bool> gStop{false};

// Only stores a flag: a signal can interrupt the program inside printf or malloc, and calling
// those from here could deadlock.
void OnSignal(int) {
    gStop = true;
}

constexpr const char* kUsage =
    "usage: demolab-server --port N [--max-users N] [--region NAME] [--bind HOST] [--advertise HOST]\n"
    "                      [--max-rooms N] [--peer-timeout-ms N] [--rate N] [--directory redis://HOST:PORT]\n"
    "  --port N            UDP port to listen on (0: any free port, printed at start)\n"
    "  --max-users N       players connected at once (default 1000); the next is told \"server limit "
    "reached\"\n"
    "  --region NAME       region name given to clients (default local)\n"
    "  --bind HOST         address to listen on (default 0.0.0.0)\n"
    "  --advertise HOST    address other servers hand to clients for our rooms (default: the bind\n"
    "                      address, or 127.0.0.1)\n"
    "  --max-rooms N       rooms at once (default 1000)\n"
    "  --peer-timeout-ms N a silent player is dropped after this (default 8000, 1000 to 10000)\n"
    "  --rate N            messages a second one player may send (default 100)\n"
    "  --directory URL     share one lobby with other servers through Redis\n";

bool ReadInt(const std::string& flag, const char* text, int lo, int hi, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // An empty text needs its own test: strtol returns 0 and leaves end on the terminator, which
    // would pass as port 0. *end refuses trailing characters, as in "80x". A number too big for
    // long comes back as LONG_MAX and fails the range. On failure out keeps its value.
    if (!*text || *end || v < lo || v > hi) {
        std::cerr << "demolab-server: " << flag << " must be a number from " << lo << " to " << hi
                  << ", not \"" << text << "\"\n";
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    demolab::net::ServerConfig config;
    bool havePort = false;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            std::cout << kUsage;
            return 0;
        }
        // The options below all take a value, so --help is tested first. An unknown flag in last
        // place also ends here, hence the message.
        if (i + 1 >= argc) {
            std::cerr << "demolab-server: " << flag << " needs a value (or is unknown)\n" << kUsage;
            return 2;
        }
        // Takes the next argument whatever it looks like: "--region --port" names the region
        // "--port".
        const char* value = argv[++i];
        int n = 0;
        if (flag == "--port") {
            // 0 is a valid port, so havePort, not the number, records that the option was given.
            // The upper limit makes the 16-bit cast exact.
            if (!ReadInt(flag, value, 0, 65535, n)) return 2;
            config.port = static_cast<uint16_t>(n);
            havePort = true;
        } else if (flag == "--max-users") {
            if (!ReadInt(flag, value, 1, 4000, config.maxUsers)) return 2;
        } else if (flag == "--max-rooms") {
            if (!ReadInt(flag, value, 1, 100000, config.maxRooms)) return 2;
        } else if (flag == "--peer-timeout-ms") {
            if (!ReadInt(flag, value, 1000, 10000, config.peerTimeoutMs)) return 2;
        } else if (flag == "--rate") {
            if (!ReadInt(flag, value, 1, 100000, config.maxMessagesPerSecond)) return 2;
        } else if (flag == "--region") {
            config.region = value;
            if (config.region.empty() || config.region.size() > 32) {
                std::cerr << "demolab-server: --region must be 1 to 32 characters\n";
                return 2;
            }
        } else if (flag == "--bind") {
            config.bindHost = value;
        } else if (flag == "--advertise") {
            config.advertiseHost = value;
        } else if (flag == "--directory") {
            config.directoryUrl = value;
        } else {
            std::cerr << "demolab-server: unknown option " << flag << "\n" << kUsage;
            return 2;
        }
    }
    if (!havePort) {
        std::cerr << "demolab-server: --port is required\n" << kUsage;
        return 2;
    }
    config.log = [](const std::string& line) {
        std::fprintf(stdout, "%s\n", line.c_str());
        // Without the flush, stdout sent to a file or pipe is block buffered and would hold lines
        // back.
        std::fflush(stdout);
    };
    // Installed before Start, so a signal during start-up sets the flag and does not kill the
    // process.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // By default a write to a closed pipe or socket would end the process; with this the write
    // returns an error.
    std::signal(SIGPIPE, SIG_IGN);
    demolab::net::RoomServer server(std::move(config));
    // Exit status 1 means the server could not start; 2 means a bad command line.
    if (demolab::Status s = server.Start(); !s) {
        std::cerr << "demolab-server: " << s.message() << "\n";
        return 1;
    }
    server.Run(gStop);
    return 0;
}
