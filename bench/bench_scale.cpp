// Collapses of the catalogue's wooden, stone and largest levels, played in the game itself, timed
// frame by frame. Each case selects and starts its level at time scale 1 (freezing and combining
// on, as authored), breaks blocks or sets off blasts at 4 s of clock and plays 20 s more:
//
//   farmhouse-100    Farmhouse, its 100 lowest blocks broken
//   farmhouse-all    Farmhouse, every block broken
//   castle-500       Castle Keep, its 500 lowest blocks broken
//   castle-all       Castle Keep, every block broken
//   citadel-blasts   Citadel, four blasts (3 m) at mid-height, on the blocks nearest to
//                    halfway out from the centre towards each corner
//   citadel-all      Citadel, every block broken
//
// Per case: the real-time factor (game seconds of the collapse per wall second, and per CPU
// second of the game), the whole frame's median, p95 and max (everything a frame does, not only
// the physics step), the peak contact manifolds, the peak moving (awake dynamic) bodies, manifolds
// per moving body over the collapse, and at the end the moving, frozen and combined fragments.
//
//   bench_scale [--runs N] [--case NAME]... [--base OTHER_BENCH_SCALE] [--set NAME=VALUE]...
//
// --set passes a runner setting to this build's runs (not the base's), e.g.
// --set DebriManager.stepBudgetMs=0 plays without the debris frame budget.
//
// Every case runs in a process of its own (`--child NAME`), so no case inherits another's heap.
// With --base, each case is played by this build and by the other one in turn, run after run, so
// load from other work on the machine falls on both alike; a table per build gives the min and
// the median of the runs.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "destruction/Debri.h"
#include "destruction/DebriManager.h"
#include "destruction/Destructable.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"
#include "runner/GameSession.h"
#include "runner/RunnerOptions.h"
#include "common/RunnerHooks.h"
#include "common/ScenarioStep.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using demolab::DebriManager;
using demolab::Destructable;
using nlohmann::json;

constexpr double kFirstBreak = 4.0;        // clock seconds: the level is armed well before
constexpr double kCollapseSeconds = 20.0;  // played after the breaks
constexpr double kBlastRadius = 3.0;       // metres: a bomb's blast

struct Case {
    const char* name;
    int pack, level;
    int breaks;  // lowest blocks broken; -1 every block; 0 none (blasts instead)
    int blasts;  // blasts at mid-height
};
constexpr Case kCases[] = {
    {"farmhouse-100", 0, 6, 100, 0}, {"farmhouse-all", 0, 6, -1, 0}, {"castle-500", 1, 7, 500, 0},
    {"castle-all", 1, 7, -1, 0},     {"citadel-blasts", 2, 7, 0, 4}, {"citadel-all", 2, 7, -1, 0},
};

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

double At(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
}

std::vector<Destructable*> IntactBlocks() {
    std::vector<Destructable*> out;
    for (const auto& ref : DebriManager::instance->destructableList)
        if (Destructable* d = ref.get()) out.push_back(d);
    return out;
}

// Breaks the case's blocks (lowest first) or sets off its blasts; returns what it did.
std::string Demolish(const Case& c) {
    std::vector<Destructable*> blocks = IntactBlocks();
    if (c.blasts > 0) {
        demolab::Vector3 lo(1e9f), hi(-1e9f);
        for (Destructable* d : blocks) {
            lo = glm::min(lo, d->transform()->position());
            hi = glm::max(hi, d->transform()->position());
        }
        const demolab::Vector3 mid = (lo + hi) * 0.5f, half = (hi - lo) * 0.25f;
        const demolab::ScenarioAction* explode = demolab::FindScenarioAction("explode");
        for (int i = 0; i < c.blasts && explode; ++i) {
            const float sx = (i & 1) ? 1.f : -1.f, sz = (i & 2) ? 1.f : -1.f;
            // On the block nearest to that point: a structure may be hollow there.
            const demolab::Vector3 want(mid.x + sx * half.x, mid.y, mid.z + sz * half.z);
            demolab::Vector3 at = want;
            float best = 1e9f;
            for (Destructable* d : blocks)
                if (float dist = glm::length(d->transform()->position() - want); dist < best) {
                    best = dist;
                    at = d->transform()->position();
                }
            const json step = {{"point", {at.x, at.y, at.z}}, {"radius", kBlastRadius}};
            if (!explode->run(demolab::ScenarioStep::Parse(step.dump()).value())) return "blast failed";
        }
        return std::to_string(c.blasts) + " blasts";
    }
    std::stable_sort(blocks.begin(), blocks.end(), [](Destructable* a, Destructable* b) {
        return a->transform()->position().y < b->transform()->position().y;
    });
    const size_t n = c.breaks < 0 ? blocks.size() : std::min(blocks.size(), static_cast<size_t>(c.breaks));
    size_t broken = 0;
    for (size_t i = 0; i < n; ++i)
        if (blocks[i]->destroyable) {
            blocks[i]->BreakApart();
            ++broken;
        }
    return std::to_string(broken) + " of " + std::to_string(blocks.size()) + " blocks";
}

// One case in this process; prints its figures as one JSON line.
int Child(const Case& c, const fs::path& dir, const std::vector<std::pair<std::string, std::string>>& sets) {
    demolab::Application::isHeadless = true;
    demolab::Log::SetEcho(false);
    const fs::path scenario = dir / (std::string(c.name) + ".json");
    json s = json::array();
    s.push_back(
        {{"at", 0.0}, {"do", "sandbox"}, {"on", true}});        // every level open, as a new player's is not
    s.push_back({{"at", 0.1}, {"do", "speed"}, {"level", 5}});  // time scale 1
    s.push_back({{"at", 0.5}, {"do", "select_level"}, {"pack", c.pack}, {"level", c.level}});
    s.push_back({{"at", 1.0}, {"do", "start_level"}});
    std::ofstream(scenario) << s.dump(1);
    demolab::RunnerOptions o;
    o.headless = true;
    o.scenarioPath = scenario.string();
    o.prefsPath = (dir / (std::string(c.name) + "-prefs.sqlite")).string();
    o.settings = sets;
    auto created = demolab::GameSession::Create(o);
    if (!created) {
        std::cerr << "bench_scale: " << created.message() << "\n";
        return 1;
    }
    std::unique_ptr<demolab::GameSession> session = std::move(created).value();
    using Clock = std::chrono::steady_clock;
    while (demolab::Time::unscaledTime < kFirstBreak)
        if (!session->Tick(demolab::kHeadlessFrameSeconds)) break;
    if (!DebriManager::instance) {
        std::cerr << "bench_scale: no debris manager\n";
        return 1;
    }
    const std::string what = Demolish(c);
    const double game0 = demolab::Time::time, cpu0 = CpuSeconds();
    const auto wall0 = Clock::now();
    std::vector<double> frames;
    long long manifolds = 0, moving = 0;
    int peakManifolds = 0, peakMoving = 0;
    while (demolab::Time::unscaledTime < kFirstBreak + kCollapseSeconds) {
        const auto a = Clock::now();
        if (!session->Tick(demolab::kHeadlessFrameSeconds)) break;
        frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
        const demolab::PhysicsStats st = demolab::Physics::stats();
        const int awake = st.dynamicBodies - st.sleepingBodies;
        manifolds += st.manifolds;
        moving += awake;
        peakManifolds = std::max(peakManifolds, st.manifolds);
        peakMoving = std::max(peakMoving, awake);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    const double cpu = CpuSeconds() - cpu0, game = demolab::Time::time - game0;
    const demolab::PhysicsStats end = demolab::Physics::stats();
    DebriManager* dm = DebriManager::instance;
    // Fragments still on the active list at the end, and how many of them lie above the height
    // below which the freezer looks.
    int active = 0, high = 0;
    if (dm)
        for (const auto& ref : dm->debrisActiveList)
            if (const demolab::Debri* d = ref.get()) {
                ++active;
                high += d->transform()->position().y >= dm->freezeY ? 1 : 0;
            }
    json r = {{"case", c.name},
              {"did", what},
              {"factor", wall > 0 ? game / wall : 0.0},
              {"cpu_factor", cpu > 0 ? game / cpu : 0.0},
              {"frame_median", At(frames, 0.5)},
              {"frame_p95", At(frames, 0.95)},
              {"frame_max", At(frames, 1.0)},
              {"manifolds", peakManifolds},
              {"moving", peakMoving},
              {"per_moving", moving > 0 ? static_cast<double>(manifolds) / static_cast<double>(moving) : 0.0},
              {"end_moving", end.dynamicBodies - end.sleepingBodies},
              {"end_frozen", dm ? static_cast<int>(dm->debrisFrozenList.size()) : 0},
              {"end_combined", dm ? static_cast<int>(dm->debrisCombinedList.size()) : 0},
              {"end_active", active},
              {"end_active_high", high},
              {"given_up_lean", dm ? dm->budgetStats.givenUpLean : 0},
              {"dissolved", dm ? dm->budgetStats.dissolved : 0},
              {"frozen_sooner", dm ? dm->budgetStats.frozenSooner : 0},
              {"steps_over", dm ? dm->budgetStats.stepsOver : 0}};
    std::cout << r.dump() << std::endl;
    return 0;
}

std::optional<json> Spawn(const std::string& exe, const std::string& name, const fs::path& dir,
                          const std::vector<std::string>& sets) {
    std::vector<std::string> args = {exe, "--child", name, "--dir", dir.string()};
    for (const std::string& kv : sets) args.insert(args.end(), {"--set", kv});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path out = dir / (name + ".out");
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&io);
    if (spawned != 0) {
        std::cerr << "bench_scale: cannot start " << exe << "\n";
        return std::nullopt;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "bench_scale: " << exe << " --child " << name << " failed\n";
        return std::nullopt;
    }
    std::ifstream in(out);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty() && line[0] == '{') last = line;
    json j = json::parse(last, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

void Table(const std::string& title, const std::vector<std::string>& names,
           const std::map<std::string, std::vector<json>>& runs) {
    std::printf("\n== %s (min / median of %zu runs)\n", title.c_str(),
                runs.empty() ? size_t{0} : runs.begin()->second.size());
    std::printf("%-15s %-18s %-13s %-13s %-13s %-13s %-13s %-15s %-13s %-11s %-28s %s\n", "case", "did",
                "factor wall", "factor cpu", "frame med ms", "frame p95 ms", "frame max ms", "manifolds",
                "moving", "mf/moving", "end: moving/frozen/combined", "budget: lean/dissolved/sooner");
    for (const std::string& n : names) {
        auto it = runs.find(n);
        if (it == runs.end() || it->second.empty()) continue;
        const std::vector<json>& rs = it->second;
        auto col = [&](const char* k, const char* fmt) {
            std::vector<double> v;
            for (const json& r : rs) v.push_back(r.value(k, 0.0));
            char buf[64];
            std::snprintf(buf, sizeof buf, fmt, At(v, 0.0), At(v, 0.5));
            return std::string(buf);
        };
        const json& last = rs.back();
        char ends[64];
        std::snprintf(ends, sizeof ends, "%d/%d/%d", last.value("end_moving", 0), last.value("end_frozen", 0),
                      last.value("end_combined", 0));
        std::printf("%-15s %-18s %-13s %-13s %-13s %-13s %-13s %-15s %-13s %-11s %-28s %d/%d/%d\n", n.c_str(),
                    last.value("did", "").c_str(), col("factor", "%.2f / %.2f").c_str(),
                    col("cpu_factor", "%.2f / %.2f").c_str(), col("frame_median", "%.1f / %.1f").c_str(),
                    col("frame_p95", "%.1f / %.1f").c_str(), col("frame_max", "%.0f / %.0f").c_str(),
                    col("manifolds", "%.0f / %.0f").c_str(), col("moving", "%.0f / %.0f").c_str(),
                    col("per_moving", "%.1f / %.1f").c_str(), ends, last.value("given_up_lean", 0),
                    last.value("dissolved", 0), last.value("frozen_sooner", 0));
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    std::string base, child;
    fs::path dir;
    std::vector<std::string> sets;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--runs" && more) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--case" && more) {
            names.push_back(argv[++i]);
        } else if (a == "--base" && more) {
            base = argv[++i];
        } else if (a == "--child" && more) {
            child = argv[++i];
        } else if (a == "--dir" && more) {
            dir = argv[++i];
        } else if (a == "--set" && more) {
            sets.push_back(argv[++i]);
        } else {
            std::cerr << "usage: bench_scale [--runs N] [--case NAME]... [--base OTHER_BENCH_SCALE] "
                         "[--set NAME=VALUE]...\n";
            return 2;
        }
    }
    auto find = [](const std::string& n) -> const Case* {
        for (const Case& c : kCases)
            if (n == c.name) return &c;
        return nullptr;
    };
    if (!child.empty()) {
        const Case* c = find(child);
        if (!c || dir.empty()) return 2;
        std::vector<std::pair<std::string, std::string>> kv;
        for (const std::string& a : sets)
            if (const size_t eq = a.find('='); eq != std::string::npos)
                kv.push_back({a.substr(0, eq), a.substr(eq + 1)});
        return Child(*c, dir, kv);
    }
    if (names.empty())
        for (const Case& c : kCases) names.push_back(c.name);
    for (const std::string& n : names)
        if (!find(n)) {
            std::cerr << "bench_scale: no case " << n << "\n";
            return 2;
        }
    char tmpl[] = "/tmp/bench_scale.XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::cerr << "bench_scale: no temporary folder\n";
        return 1;
    }
    dir = tmpl;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string thisLabel = "this build";
    for (const std::string& kv : sets) thisLabel += " --set " + kv;
    std::vector<std::pair<std::string, std::string>> builds = {{thisLabel, self}};
    if (!base.empty()) builds.push_back({"base: " + base, fs::absolute(base).string()});
    std::map<std::string, std::map<std::string, std::vector<json>>> results;
    for (int r = 0; r < runs; ++r)
        for (const std::string& n : names)
            for (const auto& [label, exe] : builds) {
                auto j = Spawn(exe, n, dir, exe == self ? sets : std::vector<std::string>{});
                if (!j) return 1;
                std::fprintf(stderr, "run %d %s %s: factor %.2f, p95 %.1f ms\n", r + 1, n.c_str(),
                             label.c_str(), j->value("factor", 0.0), j->value("frame_p95", 0.0));
                results[label][n].push_back(*j);
            }
    for (const auto& [label, exe] : builds) Table(label, names, results[label]);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
