// SIGTERM and SIGINT end a running game the way its own quit does: a real process is started,
// signalled while it plays, and must exit promptly with status 0, through the quit path (the
// report says it ended by quit) with the stored balance kept.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/MoneyManager.h"
#include "platform/prefs/PreferenceStore.h"

namespace demolab {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Signalled {
    int status = -1;     // exit status, -1 when killed by a signal or never ended
    double waitedS = 0;  // from the signal to the exit
    std::string err;
};

// Starts the game headless on `scenario`, waits until its stderr shows `ready`, sends `sig`, and
// waits (at most 60 s) for it to end.
Signalled RunAndSignal(const fs::path& dir, int sig, const std::string& ready) {
    Signalled r;
    int errPipe[2];
    if (pipe(errPipe) != 0) return r;
    const std::vector<std::string> args{DEMOLAB_BIN,  "--headless",
                                        "--prefs",    (dir / "prefs.sqlite").string(),
                                        "--scenario", (dir / "play.json").string(),
                                        "--seconds",  "100000",
                                        "--report",   (dir / "report.json").string()};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(errPipe[1], 2);
        close(errPipe[0]);
        close(errPipe[1]);
        setenv("DEMOLAB_AUDIO", "silent", 1);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(DEMOLAB_BIN, argv.data());
        _exit(127);
    }
    close(errPipe[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    char buf[4096];
    while (r.err.find(ready) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        const ssize_t n = read(errPipe[0], buf, sizeof buf);
        if (n <= 0) break;
        r.err.append(buf, static_cast<size_t>(n));
    }
    const auto sent = std::chrono::steady_clock::now();
    kill(pid, sig);
    for (ssize_t n; (n = read(errPipe[0], buf, sizeof buf)) > 0;) r.err.append(buf, static_cast<size_t>(n));
    close(errPipe[0]);
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() - sent < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return r;
    }
    r.waitedS = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(QuitSignalTest, TermAndIntEndTheGameCleanly) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        const fs::path dir = fs::temp_directory_path() /
                             ("demolab-signal-" + std::to_string(getpid()) + "-" + std::to_string(sig));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Cash credited (and stored at once), then a step that logs a line: the run is in play.
        std::ofstream(dir / "play.json") << R"([{"at": 0.05, "do": "add_money", "cash": 15},
                                               {"at": 0.1, "do": "screenshot", "file": "x.png"}])";
        const Signalled r = RunAndSignal(dir, sig, "Screenshot step");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_LT(r.waitedS, 10.0) << "the game took long to end after the signal";
        const nlohmann::json report = nlohmann::json::parse(ReadFile(dir / "report.json"), nullptr, false);
        ASSERT_TRUE(report.is_object()) << "no report written";
        EXPECT_EQ(report["ended_by"], "quit");
        EXPECT_EQ(report["money"]["balance"], 15);
        PreferenceStore::Open((dir / "prefs.sqlite").string());
        EXPECT_EQ(PreferenceStore::GetInt(MoneyManager::kMoneyKey, -1), 15);
        PreferenceStore::Close();
        fs::remove_all(dir);
    }
}

}  // namespace
}  // namespace demolab
