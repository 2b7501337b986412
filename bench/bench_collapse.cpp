// The largest catalogue level (the Citadel) demolished by a scripted set of breaks and pushes,
// simulated for 20 s of game time after the first break, freezing and combining on and off.
// Each configuration is a run of the game itself (./demolab next to this program): headless for
// the physics and the real-time factor, and, when there is a display (xvfb-run -a), in a window
// for draw calls and frame times once the debris has settled.
//
// The real-time factor is the game seconds of the collapse per wall second: the wall time of a
// run that stops at the first break is subtracted from the full run's, so loading the level and
// building its templates do not count. The same on the game's CPU time is printed beside it: on a
// machine shared with other work the wall time says more about the others than about the game.
//
// The window runs go on for a few quiet seconds after the collapse, so the draw calls and frame
// times are those of settled debris (the report's last seconds).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kPack = 2, kLevel = 7;  // the Citadel: 2,057 blocks
constexpr const char* kLevelName = "Citadel";
constexpr double kCollapseSeconds = 20.0;
constexpr double kFirstBreak = 4.0;
// Game seconds a window run goes on after the collapse without any action: the debris settles.
constexpr double kSettleSeconds = 6.0;

// Breaks across the base of the keep and its walls, then two pushes into the rubble. Freezing and
// combining are switched off as a player does, on the settings screen: the stored settings are
// applied when the scene starts and would undo an authored value.
json Script(double quitAt, bool off, bool window) {
    json s = json::array();
    s.push_back({{"at", 0.0}, {"do", "sandbox"}, {"on", true}});  // a new player's campaign locks it
    s.push_back({{"at", 0.1}, {"do", "speed"}, {"level", 5}});    // time scale 1: game s = clock s
    if (off)
        for (const char* toggle : {"freezeDebris", "combineDebris"})
            s.push_back({{"at", 0.2}, {"do", "set_setting"}, {"name", toggle}, {"value", false}});
    s.push_back({{"at", 0.5}, {"do", "select_level"}, {"pack", kPack}, {"level", kLevel}});
    s.push_back({{"at", 1.0}, {"do", "start_level"}});
    if (window) s.push_back({{"at", 1.5}, {"do", "aim"}, {"from", {42, 26, 42}}, {"look_at", {0, 4, 0}}});
    double at = kFirstBreak;
    for (int x = -12; x <= 12; x += 3)
        for (int z = -12; z <= 12; z += 3) {
            if (at < quitAt) s.push_back({{"at", at}, {"do", "break_block"}, {"point", {x, 1, z}}});
            at += 0.03;
        }
    for (int y : {4, 8, 12})
        for (int x : {-6, 0, 6}) {
            if (at < quitAt) s.push_back({{"at", at}, {"do", "break_block"}, {"point", {x, y, 0}}});
            at += 0.03;
        }
    for (const auto& [t, p, r, v] : {std::tuple{12.0, json{0, 3, 0}, 12, json{0, 14, 0}},
                                     std::tuple{20.0, json{4, 1, 4}, 8, json{6, 8, -6}}})
        if (t < quitAt)
            s.push_back({{"at", t}, {"do", "impulse"}, {"point", p}, {"radius", r}, {"velocity", v}});
    s.push_back({{"at", quitAt}, {"do", "quit"}});
    return s;
}

struct Run {
    json report;
    double wallSeconds = 0;
    double cpuSeconds = 0;  // user + system time of the game
};

std::optional<Run> Play(const fs::path& game, const fs::path& dir, const std::string& name, double quitAt,
                        bool off, bool window) {
    const fs::path scenario = dir / (name + ".json");
    const fs::path report = dir / (name + "-report.json");
    std::ofstream(scenario) << Script(quitAt, off, window).dump(1);
    // A store of its own per run: the player's settings and progress stay untouched, and no run
    // inherits what an earlier one switched off.
    const fs::path prefs = dir / (name + "-prefs.sqlite");
    std::vector<std::string> args = {game.string(),   "--scenario", scenario.string(), "--report",
                                     report.string(), "--prefs",    prefs.string()};
    if (window) {
        args.insert(args.end(), {"--window", "640x400"});
    } else {
        args.insert(args.begin() + 1, "--headless");
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    const std::string log = (dir / (name + ".log")).string();
    posix_spawn_file_actions_addopen(&io, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&io);
    if (spawned != 0) {
        std::cerr << "bench_collapse: cannot start " << game << "\n";
        return std::nullopt;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Run run;
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "bench_collapse: run " << name << " failed (see " << (dir / (name + ".log")) << ")\n";
        return std::nullopt;
    }
    std::ifstream in(report);
    run.report = json::parse(in, nullptr, false);
    if (run.report.is_discarded()) {
        std::cerr << "bench_collapse: run " << name << " wrote no readable report\n";
        return std::nullopt;
    }
    return run;
}

double Num(const json& j, std::initializer_list<const char*> path) {
    const json* at = &j;
    for (const char* k : path) {
        if (!at->is_object() || !at->contains(k)) return 0;
        at = &(*at)[k];
    }
    return at->is_number() ? at->get<double>() : 0;
}

struct Figures {
    double factor = 0, cpuFactor = 0, stepMedian = 0, stepP95 = 0, stepMax = 0, peakMoving = 0, frozen = 0,
           combined = 0, combiners = 0, drawCalls = -1, triangles = 0, frameMedian = 0, frameP95 = 0;
};

}  // namespace

int main() {
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path game = self.parent_path() / "demolab";
    if (!fs::exists(game)) {
        std::cerr << "bench_collapse: " << game << " not found; build the game first\n";
        return 1;
    }
    char tmpl[] = "/tmp/bench_collapse.XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::cerr << "bench_collapse: no temporary folder\n";
        return 1;
    }
    const fs::path dir = tmpl;
    const char* display = std::getenv("DISPLAY");
    const bool window = display && display[0];
    const double end = kFirstBreak + kCollapseSeconds;

    Figures fig[2];
    for (int off = 0; off < 2; ++off) {
        const std::string mode = off ? "off" : "on";
        std::printf("== freezing and combining %s\n", mode.c_str());
        std::fflush(stdout);
        auto base = Play(game, dir, "base-" + mode, kFirstBreak, off, false);
        auto full = Play(game, dir, "full-" + mode, end, off, false);
        if (!base || !full) return 1;
        const json& r = full->report;
        if (r["level"].value("name", "") != kLevelName)
            std::cerr << "bench_collapse: expected the " << kLevelName << ", played "
                      << r["level"].value("name", "?") << "\n";
        Figures& f = fig[off];
        const double game_s = Num(r, {"game_seconds"}) - Num(base->report, {"game_seconds"});
        const double wall_s = full->wallSeconds - base->wallSeconds;
        f.factor = wall_s > 0 ? game_s / wall_s : 0;
        const double cpu_s = full->cpuSeconds - base->cpuSeconds;
        f.cpuFactor = cpu_s > 0 ? game_s / cpu_s : 0;
        f.stepMedian = Num(r, {"physics", "step_ms_median"});
        f.stepP95 = Num(r, {"physics", "step_ms_p95"});
        f.stepMax = Num(r, {"physics", "step_ms_max"});
        f.peakMoving = Num(r, {"fragments", "active_max"});
        f.frozen = Num(r, {"debris", "frozen"});
        f.combined = Num(r, {"debris", "combined"});
        f.combiners = Num(r, {"debris", "combiners"}) + Num(r, {"debris", "supercombiners"});
        std::printf("collapse: %.1f game s in %.1f wall s (%.1f s total, %.1f s to the first break)\n",
                    game_s, wall_s, full->wallSeconds, base->wallSeconds);
        std::printf("physics ms per step: median %.2f, p95 %.2f, max %.2f (%d steps)\n", f.stepMedian,
                    f.stepP95, f.stepMax, static_cast<int>(Num(r, {"physics", "steps"})));
        std::printf("peak moving fragments: %d; at the end frozen %d, combined %d in %d combiners\n",
                    static_cast<int>(f.peakMoving), static_cast<int>(f.frozen), static_cast<int>(f.combined),
                    static_cast<int>(f.combiners));
        std::printf("real-time factor: %.2f (%.2f on the game's CPU time: %.1f s)\n", f.factor, f.cpuFactor,
                    cpu_s);
        if (window) {
            auto drawn = Play(game, dir, "window-" + mode, end + kSettleSeconds, off, true);
            if (!drawn) return 1;
            const json& w = drawn->report;
            f.drawCalls = Num(w, {"render", "draw_calls"});
            f.triangles = Num(w, {"render", "triangles"});
            f.frameMedian = Num(w, {"render", "late_frame_ms_median"});
            f.frameP95 = Num(w, {"render", "late_frame_ms_p95"});
            std::printf(
                "settled frame (640x400, %.0f s after the collapse): %d draw calls, %d triangles; frame ms "
                "median %.1f, p95 %.1f (whole run: median %.1f, p95 %.1f)\n",
                kSettleSeconds, static_cast<int>(f.drawCalls), static_cast<int>(f.triangles), f.frameMedian,
                f.frameP95, Num(w, {"render", "frame_ms_median"}), Num(w, {"render", "frame_ms_p95"}));
        }
        // Each configuration shows as soon as it is done: the window runs take minutes.
        std::fflush(stdout);
    }
    auto ratio = [](double on, double off) { return off > 0 ? on / off : 0.0; };
    std::printf("== on / off\n");
    std::printf("real-time factor x%.2f (CPU time x%.2f), physics median step x%.2f, p95 x%.2f, max x%.2f\n",
                ratio(fig[0].factor, fig[1].factor), ratio(fig[0].cpuFactor, fig[1].cpuFactor),
                ratio(fig[0].stepMedian, fig[1].stepMedian), ratio(fig[0].stepP95, fig[1].stepP95),
                ratio(fig[0].stepMax, fig[1].stepMax));
    std::printf("peak moving fragments x%.2f\n", ratio(fig[0].peakMoving, fig[1].peakMoving));
    if (window)
        std::printf("draw calls x%.2f, frame ms median x%.2f\n", ratio(fig[0].drawCalls, fig[1].drawCalls),
                    ratio(fig[0].frameMedian, fig[1].frameMedian));
    std::error_code ec;
    fs::remove_all(dir, ec);
    std::printf("realtime factor: %.2f\n", fig[0].factor);
    if (window)
        std::printf("settled draw calls: %d\n", static_cast<int>(fig[0].drawCalls));
    else
        std::printf("settled draw calls: n/a (no display: run under xvfb-run -a)\n");
    return 0;
}
