#pragma once
// Real processes for the room service tests: a demolab-server (or a redis-server) started by the test
// on a free loopback port, its stdout read line by line, and stopped at the end. Every wait is
// bounded in time.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/RoomClient.h"

namespace demolab::net::test {

using Clock = std::chrono::steady_clock;

class ChildProcess {
  public:
    // Starts `argv` with its stdout (and stderr) on a pipe; nullptr when it cannot be started.
    static std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& argv) {
        int fds[2];
        if (pipe(fds) != 0) return nullptr;
        const pid_t pid = fork();
        if (pid < 0) return nullptr;
        if (pid == 0) {
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        close(fds[1]);
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        auto p = std::unique_ptr<ChildProcess>(new ChildProcess);
        p->pid_ = pid;
        p->out_ = fds[0];
        return p;
    }

    ~ChildProcess() {
        Stop(SIGTERM, 3.0);
        if (out_ >= 0) close(out_);
    }

    // Sends the signal and waits up to `seconds` for the exit (then kills). The exit status, or -1.
    int Stop(int signal = SIGTERM, double seconds = 3.0) {
        if (pid_ <= 0) return status_;
        kill(pid_, signal);
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        while (Clock::now() < until) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                ReadAvailable();
                return status_;
            }
            ReadAvailable();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        pid_ = 0;
        status_ = -1;
        return status_;
    }

    // Waits for a line matching `pattern`; its match, or nothing after `seconds`.
    std::optional<std::smatch> WaitForLine(const std::regex& pattern, double seconds = 5.0) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        size_t checked = 0;
        while (true) {
            for (; checked < lines_.size(); ++checked) {
                std::smatch m;
                if (std::regex_search(lines_[checked], m, pattern)) return m;
            }
            if (Clock::now() >= until) return std::nullopt;
            pollfd p{out_, POLLIN, 0};
            poll(&p, 1, 10);
            ReadAvailable();
        }
    }

    bool HasLine(const std::string& part) {
        ReadAvailable();
        for (const std::string& l : lines_)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    const std::vector<std::string>& lines() {
        ReadAvailable();
        return lines_;
    }
    pid_t pid() const { return pid_; }

  private:
    ChildProcess() = default;
    void ReadAvailable() {
        char buf[4096];
        ssize_t n;
        while (out_ >= 0 && (n = read(out_, buf, sizeof buf)) > 0) {
            partial_.append(buf, static_cast<size_t>(n));
            size_t nl;
            while ((nl = partial_.find('\n')) != std::string::npos) {
                lines_.push_back(partial_.substr(0, nl));
                partial_.erase(0, nl + 1);
            }
        }
    }
    pid_t pid_ = 0;
    int out_ = -1;
    int status_ = -1;
    std::string partial_;
    std::vector<std::string> lines_;
};

// A demolab-server on 127.0.0.1 at a port it picks itself (reported on its first line).
struct ServerProcess {
    std::unique_ptr<ChildProcess> process;
    uint16_t port = 0;
    ServerAddress address() const { return {"127.0.0.1", port}; }

    static std::unique_ptr<ServerProcess> Start(std::vector<std::string> extra = {}) {
        std::vector<std::string> argv = {DEMOLAB_SERVER_PATH, "--bind", "127.0.0.1", "--port", "0"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        auto s = std::make_unique<ServerProcess>();
        s->process = ChildProcess::Start(argv);
        if (!s->process) return nullptr;
        auto m = s->process->WaitForLine(std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)"), 10.0);
        if (!m) return nullptr;
        s->port = static_cast<uint16_t>(std::stoi((*m)[1].str()));
        return s;
    }
};

// A TCP port free on loopback right now (for redis-server, which cannot pick its own and report it).
inline uint16_t FreeTcpPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    uint16_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

// Polls the clients (as the game's frame does) until `done` holds or `seconds` pass.
inline bool PumpUntil(std::initializer_list<RoomClient*> clients, const std::function<bool()>& done,
                      double seconds = 5.0) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        for (RoomClient* c : clients) c->Poll();
        if (done()) return true;
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Polls for a while whatever happens: for checking that something does not arrive.
inline void PumpFor(std::initializer_list<RoomClient*> clients, double seconds) {
    (void)PumpUntil(
        clients, [] { return false; }, seconds);
}

}  // namespace demolab::net::test
