#pragma once
// What the toppling benchmarks share: a headless run of the game on a scenario, read back as its
// report. Header-only: it is compiled into each benchmark.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace demolab::bench {

inline nlohmann::json ReadJson(const std::filesystem::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in, nullptr, false);
}

// Plays `scenario` headless with `game` (its output dropped), the report and preferences in `dir`
// under `tag`; the report, or nothing when the run failed.
inline std::optional<nlohmann::json> PlayGame(const std::filesystem::path& game,
                                              const std::filesystem::path& scenario,
                                              const std::filesystem::path& dir, const std::string& tag) {
    const std::filesystem::path report = dir / (tag + "-report.json");
    const std::filesystem::path prefs = dir / (tag + "-prefs.sqlite");
    std::filesystem::remove(prefs);
    std::vector<std::string> args = {game.string(), "--headless",    "--scenario", scenario.string(),
                                     "--report",    report.string(), "--prefs",    prefs.string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&io);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    nlohmann::json r = ReadJson(report);
    if (r.is_discarded()) return std::nullopt;
    return r;
}

}  // namespace demolab::bench
