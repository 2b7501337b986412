// bench_rooms: load on one room server over loopback. N clients in rooms of four send a shot-sized
// event 5 times a second each (reliable) and a pose 20 times a second (unreliable) for S seconds;
// prints events sent, delivered, lost, p50/p99 latency, pose delivery, the server's CPU and peak
// memory. Without options it runs 200 clients in 50 rooms, then 1,000 clients in 250 rooms.
//
//   build/bench_rooms [--clients N] [--seconds S] [--threads T] [--server PATH]
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/RoomClient.h"

namespace {

using namespace demolab::net;
using Clock = std::chrono::steady_clock;

constexpr int kPlayersPerRoom = 4;
constexpr double kEventHz = 5;
constexpr double kPoseHz = 20;
constexpr double kDrainSeconds = 2;  // after sending stops, for the last events to arrive
constexpr uint8_t kShotCode = 3;

// One zero point for the whole process. Sender and receiver share this clock, so subtracting two
// stamps gives a latency with no clock offset in it. An int32_t of microseconds covers about 2,147
// s, or 35 minutes, from the start.
const Clock::time_point gStart = Clock::now();
int32_t NowMicros() {
    return static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - gStart).count());
}

// One simulated player. It has no lock: during a RunInThreads() call a bot belongs to one thread,
// and the main thread touches it only before the threads start or after they are joined.
struct Bot {
    RoomClient client;
    int room = 0;
    bool connected = false, joined = false, failed = false;
    DisconnectCause cause = DisconnectCause::None;
    // 0 means the avatar has not been reported yet; Drive() sends no poses until it is set.
    int32_t objectId = 0;
    int64_t eventsSent = 0, eventsReceived = 0, posesSent = 0, posesReceived = 0;
    std::vector<int32_t> latencies;  // microseconds
    double nextEvent = 0, nextPose = 0;
};

// The server as a child process; its port comes from its first line.
struct Server {
    pid_t pid = 0;
    uint16_t port = 0;
    // Forks the server with its output on a pipe and waits for the first line. Returns false if
    // the pipe fails, if no line comes or if the line holds no port.
    bool Start(const std::string& path, int maxUsers) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid = fork();
        if (pid == 0) {
            // Makes the pipe the child's standard output, so what the server prints reaches the
            // parent.
            dup2(fds[1], 1);
            close(fds[0]);
            const std::string users = std::to_string(maxUsers);
            // Port 0 lets the system pick a free port, which is why the real one has to be read
            // back from the output.
            execl(path.c_str(), path.c_str(), "--bind", "127.0.0.1", "--port", "0", "--max-users",
                  users.c_str(), "--max-rooms", "10000", static_cast<char*>(nullptr));
            // Reached only if execl() failed. _exit() skips the exit handlers and stdio buffers
            // copied from the parent, and the closed pipe then ends the parent's fgets() with no
            // line.
            _exit(127);
        }
        // The parent must drop its own copy of the write end; while it stayed open, the pipe would
        // never report end of file after the server exits.
        close(fds[1]);
        // The first line names the port; the rest (one per connection) is drained by a thread.
        FILE* out = fdopen(fds[0], "r");
        char line[512];
        if (!out || !std::fgets(line, sizeof line, out)) return false;
        if (const char* p = std::strstr(line, "127.0.0.1:")) port = static_cast<uint16_t>(std::atoi(p + 10));
        // Unread output would fill the pipe and block the server in its next print. The thread
        // owns out and ends by itself at end of file, when the server is gone, so it can be
        // detached.
        std::thread([out] {
            char sink[512];
            while (std::fgets(sink, sizeof sink, out)) {
            }
            std::fclose(out);
        }).detach();
        return port != 0;
    }
    // The check matters: kill() with pid 0 would signal this process's own group, and with -1,
    // fork's failure value, every process it may signal. waitpid() reaps the child, so one server
    // is gone before the next run starts.
    ~Server() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    // utime + stime in seconds.
    double CpuSeconds() const {
        std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
        std::string s((std::istreambuf_iterator<char>(f)), {});
        // The second field of the stat line is the program name in brackets and may hold spaces,
        // so splitting starts after the last bracket. What follows begins with field 3, hence the
        // loop's first index; 14 and 15 are utime and stime.
        const size_t close = s.rfind(')');
        if (close == std::string::npos) return 0;
        std::istringstream rest(s.substr(close + 2));
        std::string field;
        double utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::stod(field);
            if (i == 15) stime = std::stod(field);
        }
        // The kernel counts in clock ticks: at 100 ticks a second, 250 ticks are 2.5 s.
        return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    // Time the server was ready to run but waited for a core (a loaded machine), in seconds.
    double WaitSeconds() const {
        // The second number is the time spent waiting on a run queue, in nanoseconds, here for the
        // server's main thread only. If the file cannot be read the result is 0.
        std::ifstream f("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat");
        double run = 0, wait = 0;
        f >> run >> wait;
        return wait / 1e9;
    }
    // VmHWM is the highest resident memory so far, in kB. The entry exists only while the process
    // does, so this must be read before the Server is destroyed.
    long PeakKb() const {
        std::ifstream f("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(f, line))
            if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
        return 0;
    }
};

double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Polls a share of the bots until `until` (seconds on the run clock), sending their traffic when `send`.
void Drive(std::vector<Bot*> bots, Clock::time_point runStart, double until, bool send) {
    while (Since(runStart) < until) {
        const double now = Since(runStart);
        for (Bot* b : bots) {
            // Polled before the check on send, so set-up and draining can use the same loop
            // without traffic.
            b->client.Poll();
            if (!send || !b->joined) continue;
            if (now >= b->nextEvent) {
                // The next time is counted from the schedule and not from now, so a late pass does
                // not lower the rate: missed events go out one per pass until the bot has caught
                // up. It also advances when RaiseEvent() fails, so a failed event is neither
                // retried nor counted as sent.
                b->nextEvent += 1.0 / kEventHz;
                // The shot event's shape: gun, position, rotation, four levels (the last carries the time).
                if (b->client.RaiseEvent(kShotCode, {int32_t{1}, Vec3{1, 2, 3}, Quat{0, 0, 0, 1}, int32_t{1},
                                                     int32_t{2}, int32_t{3}, NowMicros()}))
                    ++b->eventsSent;
            }
            if (b->objectId && now >= b->nextPose) {
                b->nextPose += 1.0 / kPoseHz;
                if (b->client.SendPose(b->objectId, Vec3{float(now), 1, 2}, Quat{0, 0, 0, 1})) ++b->posesSent;
            }
        }
        // Keeps the threads from spinning. A message can wait this long, plus a pass over the
        // share, before it is polled, and that wait is part of the measured latency.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

// Deals the bots out in strides: with 16 threads, thread 2 gets bots 2, 18, 34 and so on, so no
// bot is in two shares. Returns only after joining all threads, which lets the caller read the
// bots again.
void RunInThreads(std::vector<std::unique_ptr<Bot>>& bots, int threads, Clock::time_point start, double until,
                  bool send) {
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        std::vector<Bot*> share;
        for (size_t i = t; i < bots.size(); i += threads) share.push_back(bots[i].get());
        pool.emplace_back(Drive, share, start, until, send);
    }
    for (std::thread& th : pool) th.join();
}

int Run(const std::string& serverPath, int clients, double seconds, int threads) {
    // Rounds up, so a remainder gets a room of its own: 10 clients make 3 rooms.
    const int rooms = (clients + kPlayersPerRoom - 1) / kPlayersPerRoom;
    std::printf("== %d clients in %d rooms, %.0f s, events %.0f/s and poses %.0f Hz per client\n", clients,
                rooms, seconds, kEventHz, kPoseHz);
    // Declared before the bots, so on return the clients are destroyed first and the server is
    // stopped after them.
    Server server;
    if (!server.Start(serverPath, clients + 16)) {
        std::fprintf(stderr, "bench_rooms: cannot start %s\n", serverPath.c_str());
        return 1;
    }
    std::vector<std::unique_ptr<Bot>> bots;
    for (int i = 0; i < clients; ++i) {
        auto b = std::make_unique<Bot>();
        b->room = i / kPlayersPerRoom;
        // The callbacks keep this pointer. It stays valid when the vector grows, because only the
        // unique_ptr moves and not the Bot.
        Bot* raw = b.get();
        b->client.callbacks.connected = [raw] { raw->connected = true; };
        b->client.callbacks.disconnected = [raw](DisconnectCause c) {
            raw->failed = true;
            raw->cause = c;
        };
        b->client.callbacks.joinedRoom = [raw] { raw->joined = true; };
        b->client.callbacks.joinRoomFailed = [raw](int32_t, const std::string&) { raw->failed = true; };
        b->client.callbacks.createRoomFailed = [raw](int32_t, const std::string&) { raw->failed = true; };
        // Other players' avatars are reported here too; only the bot's own is kept, as that is the
        // object it sends poses for.
        b->client.callbacks.objectSpawned = [raw](const NetObject& o) {
            if (o.owner == raw->client.localId()) raw->objectId = o.id;
        };
        b->client.callbacks.eventReceived = [raw](const EventData& e) {
            // Must match the seven values Drive() sends, with the time stamp last at index 6.
            // Anything else is left out of the counts, and std::get would throw on another type.
            if (e.code != kShotCode || e.payload.size() != 7) return;
            ++raw->eventsReceived;
            raw->latencies.push_back(NowMicros() - std::get<int32_t>(e.payload[6]));
        };
        b->client.callbacks.poseReceived = [raw](const msg::Pose&) { ++raw->posesReceived; };
        b->client.Connect({"127.0.0.1", server.port}, "bench", "bot" + std::to_string(i));
        bots.push_back(std::move(b));
    }
    // Set-up: connect, the first of each room creates it, the others join, each spawns its avatar.
    const auto setupStart = Clock::now();
    auto allOf = [&](auto pred) {
        return std::all_of(bots.begin(), bots.end(), [&](auto& b) { return pred(*b); });
    };
    // Polls in slices of 50 ms until each bot has connected or failed, for at most 30 s. Counting
    // a failure as finished keeps one refused client from holding up the rest.
    while (!allOf([](Bot& b) { return b.connected || b.failed; }) && Since(setupStart) < 30) {
        RunInThreads(bots, threads, setupStart, Since(setupStart) + 0.05, false);
    }
    for (size_t i = 0; i < bots.size(); i += kPlayersPerRoom)
        if (bots[i]->connected)
            bots[i]->client.CreateRoom("room" + std::to_string(bots[i]->room), RoomOptions{});
    // Joining takes several passes, so this remembers who has already asked and stops a second
    // request. The creators, at indices 0, 4, 8 and so on, are marked from the start.
    std::vector<bool> asked(bots.size(), false);
    for (size_t i = 0; i < bots.size(); i += kPlayersPerRoom) asked[i] = true;
    while (!allOf([](Bot& b) { return b.joined || b.failed; }) && Since(setupStart) < 45) {
        RunInThreads(bots, threads, setupStart, Since(setupStart) + 0.05, false);
        for (size_t i = 0; i < bots.size(); ++i) {
            Bot& b = *bots[i];
            // The room's first bot must be in before the others ask, or the room might not exist
            // yet. Its index is the room number times four.
            if (!asked[i] && b.connected && bots[b.room * kPlayersPerRoom]->joined) {
                b.client.JoinRoom("room" + std::to_string(b.room));
                asked[i] = true;
            }
        }
    }
    int inRooms = 0;
    for (auto& b : bots) {
        if (!b->joined) continue;
        ++inRooms;
        b->client.Spawn("Player", {}, {});
    }
    // One second of polling lets the spawned avatars be reported, so that poses can start with the
    // run.
    RunInThreads(bots, threads, setupStart, Since(setupStart) + 1.0, false);
    std::printf("set-up: %d of %d clients in rooms after %.1f s\n", inRooms, clients, Since(setupStart));

    // Taken after set-up and subtracted later, so connecting and joining do not count towards the
    // server's load.
    const double cpuBefore = server.CpuSeconds();
    const double waitBefore = server.WaitSeconds();
    const auto runStart = Clock::now();
    // The schedules count from runStart, so both begin at 0 and the first event and pose are due
    // at once.
    for (auto& b : bots) b->nextEvent = b->nextPose = 0;
    RunInThreads(bots, threads, runStart, seconds, true);
    // Same clock, later end and no sending: events still on their way get two more seconds before
    // they count as lost.
    RunInThreads(bots, threads, runStart, seconds + kDrainSeconds, false);
    const double cpu = server.CpuSeconds() - cpuBefore;
    const double waited = server.WaitSeconds() - waitBefore;
    int dropped = 0;
    std::map<std::string, int> causes;
    for (auto& b : bots)
        if (b->failed) {
            ++dropped;
            ++causes[CauseText(b->cause)];
        }
    const double wall = Since(runStart);

    int64_t sent = 0, received = 0, expected = 0, posesSent = 0, posesReceived = 0, posesExpected = 0;
    std::vector<int32_t> lat;
    std::vector<int> roomSize(rooms, 0);
    for (auto& b : bots)
        if (b->joined) ++roomSize[b->room];
    for (auto& b : bots) {
        sent += b->eventsSent;
        received += b->eventsReceived;
        // An event is due to the others in the room but not its sender: 300 events in a full room
        // of 4 make 900 deliveries. A bot that never joined has sent nothing and adds 0.
        expected += b->eventsSent * (roomSize[b->room] - 1);
        posesSent += b->posesSent;
        posesReceived += b->posesReceived;
        posesExpected += b->posesSent * (roomSize[b->room] - 1);
        lat.insert(lat.end(), b->latencies.begin(), b->latencies.end());
    }
    std::sort(lat.begin(), lat.end());
    // Expects lat to be sorted. With 1,000 samples p 0.99 reads index 990, and min() keeps p 1
    // inside the list. The division turns microseconds into milliseconds.
    auto pct = [&](double p) {
        return lat.empty() ? 0.0 : lat[std::min(lat.size() - 1, size_t(p * lat.size()))] / 1000.0;
    };
    // What the schedule called for: 200 clients at 5 events a second for 60 s make 60,000. A lower
    // sent count means that the clients fell behind or that sends failed.
    const double scheduled = double(inRooms) * kEventHz * seconds;
    std::printf("clients dropped during the run: %d", dropped);
    for (const auto& [cause, n] : causes) std::printf(", %d %s", n, cause.c_str());
    std::printf("\n");
    std::printf(
        "events: sent %lld (%.1f%% of those due), deliveries expected %lld, delivered %lld, lost %lld\n",
        (long long)sent, scheduled > 0 ? 100.0 * sent / scheduled : 0.0, (long long)expected,
        (long long)received, (long long)(expected - received));
    std::printf("event latency: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", pct(0.5), pct(0.99),
                lat.empty() ? 0.0 : lat.back() / 1000.0);
    std::printf("poses: sent %lld, deliveries expected %lld, delivered %lld (%.2f%%)\n", (long long)posesSent,
                (long long)posesExpected, (long long)posesReceived,
                posesExpected ? 100.0 * posesReceived / posesExpected : 0.0);
    // Both shares are of wall, which includes the two seconds of draining. CPU time is summed over
    // the server's threads, so it can pass 100%.
    std::printf("server: CPU %.1f%% of one core, waited for a core %.1f%% of the time, peak memory %.1f MB\n",
                100.0 * cpu / wall, 100.0 * waited / wall, server.PeakKb() / 1024.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string serverPath = (std::filesystem::path(argv[0]).parent_path() / "demolab-server").string();
    int clients = 0;
    // Enough polling threads that the clients, not the server, keep up.
    int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 4u, 16u));
    double seconds = 60;
    // Options are read in pairs, so a last one without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string f = argv[i];
        if (f == "--clients")
            clients = std::max(1, std::atoi(argv[i + 1]));
        else if (f == "--seconds")
            seconds = std::max(1.0, std::atof(argv[i + 1]));
        else if (f == "--threads")
            threads = std::clamp(std::atoi(argv[i + 1]), 1, 64);
        else if (f == "--server")
            serverPath = argv[i + 1];
        else {
            std::fprintf(stderr,
                         "usage: bench_rooms [--clients N] [--seconds S] [--threads T] [--server PATH]\n");
            return 2;
        }
    }
    // Every client is a socket of its own.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        // Raises the soft limit to the hard one, as far as a process may go without privileges.
        // The forked server inherits it and needs it as well, with a socket for each client on its
        // side.
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    // Writing to a connection the other side has closed then returns an error instead of ending
    // the benchmark.
    signal(SIGPIPE, SIG_IGN);
    if (clients > 0) return Run(serverPath, clients, seconds, threads);
    // A non-zero result, such as a server that cannot start, ends the program before the larger
    // run.
    if (int r = Run(serverPath, 200, seconds, threads)) return r;
    return Run(serverPath, 1000, seconds, threads);
}
