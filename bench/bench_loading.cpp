// Selecting and starting every catalogue level in the game itself, timed frame by frame: the
// longest frame a player meets while a level is recreated as the menu's preview, and while it is
// started and armed for play.
//
//   bench_loading [--runs N] [--pack P]
//
// Per level: blocks, the longest frame of the selection (from the select until the preview
// stands, then 10 frames more), the longest frame of the start (from START until every block is
// armed, then 10 frames more), and the frames the start took until play was ready. With --runs N
// each level is loaded N times and the min and median of its longest frames are printed. Uses
// only what every build of the game has, so it can be built against an older tree beside it.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/RunnerHooks.h"
#include "common/ScenarioStep.h"
#include "destruction/DebriManager.h"
#include "destruction/Destructable.h"
#include "game/MapManager.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "runner/GameSession.h"
#include "runner/RunnerOptions.h"

namespace {

using demolab::DebriManager;
using demolab::MapManager;
using Clock = std::chrono::steady_clock;

constexpr int kTail = 10;          // frames timed after the work looks done
constexpr int kMaxFrames = 3000;   // a load that takes longer is reported as not ready
constexpr double kHitchMs = 33.0;  // two frames at 60 Hz

double At(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
}

// Every block of the live structure is registered and has its fragments.
bool Armed() {
    DebriManager* dm = DebriManager::instance;
    MapManager* mm = MapManager::instance;
    if (!dm || !mm || mm->recreating() || dm->reqDestrutableUpd || dm->destructableList.empty()) return false;
    for (const auto& ref : dm->destructableList)
        if (const demolab::Destructable* d = ref.get(); d && !d->destroyable) return false;
    return true;
}

struct Timed {
    double maxMs = 0;
    int frames = 0;  // until `done` held
    bool ready = false;
};

template <class Done>
Timed Play(demolab::GameSession& session, Done done) {
    Timed t;
    int tail = -1;
    for (int i = 0; i < kMaxFrames && tail != 0; ++i) {
        const auto a = Clock::now();
        if (!session.Tick(demolab::kHeadlessFrameSeconds)) break;
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - a).count();
        if (std::getenv("FRAMES")) std::fprintf(stderr, "  frame %d: %.1f ms\n", i, ms);
        t.maxMs = std::max(t.maxMs, ms);
        if (tail > 0) {
            --tail;
        } else if (tail < 0 && done()) {
            t.frames = i + 1;
            t.ready = true;
            tail = kTail;
        }
    }
    return t;
}

bool Run(const char* action, nlohmann::json step) {
    const demolab::ScenarioAction* a = demolab::FindScenarioAction(action);
    if (!a) return false;
    step["at"] = 0;
    step["do"] = action;
    auto parsed = demolab::ScenarioStep::Parse(step.dump());
    if (!parsed) return false;
    const demolab::Status s = a->run(parsed.value());
    if (!s)
        std::fprintf(stderr, "bench_loading: %s %s: %s\n", action, step.dump().c_str(), s.message().c_str());
    return static_cast<bool>(s);
}

bool Run(const char* action, int pack, int level) {
    return Run(action, nlohmann::json{{"pack", pack}, {"level", level}});
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3, onlyPack = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--pack")) onlyPack = std::atoi(argv[i + 1]);
    }
    demolab::Application::isHeadless = true;
    demolab::Log::SetEcho(false);
    char prefs[] = "/tmp/bench_loading_XXXXXX";
    const int fd = mkstemp(prefs);
    if (fd >= 0) close(fd);
    demolab::RunnerOptions o;
    o.headless = true;
    o.prefsPath = prefs;
    auto created = demolab::GameSession::Create(o);
    if (!created) {
        std::fprintf(stderr, "bench_loading: %s\n", created.message().c_str());
        return 1;
    }
    std::unique_ptr<demolab::GameSession> session = std::move(created).value();
    // The scene's own start: the first structure, the fragment templates.
    Play(*session, [] { return Armed(); });
    // Every level, the ones the campaign still locks too: played free.
    if (!Run("sandbox", nlohmann::json{{"on", true}})) return 1;

    MapManager* mm = MapManager::instance;
    if (!mm) return 1;
    std::printf("%-4s %-24s %6s | %9s %9s | %9s %9s | %6s\n", "lvl", "name", "blocks", "select.min",
                "select.med", "start.min", "start.med", "frames");
    double worst = 0;
    int over = 0, notReady = 0;
    for (int p = 0; p < static_cast<int>(mm->mappacks.size()); ++p) {
        if (onlyPack >= 0 && p != onlyPack) continue;
        for (int l = 0; l < mm->LevelCount(p); ++l) {
            std::vector<double> sel, start;
            std::vector<double> frames;
            size_t blocks = 0;
            bool ready = true;
            for (int r = 0; r < runs; ++r) {
                if (!Run("select_level", p, l)) return 1;
                const Timed s = Play(*session, [mm] { return !mm->recreating(); });
                if (!Run("start_level", p, l)) return 1;
                const Timed t = Play(*session, [] { return Armed(); });
                sel.push_back(s.maxMs);
                start.push_back(t.maxMs);
                frames.push_back(t.frames);
                ready = ready && s.ready && t.ready;
                blocks = DebriManager::instance ? DebriManager::instance->destructableList.size() : 0;
            }
            const double hi = std::max(At(sel, 0.5), At(start, 0.5));
            worst = std::max(worst, hi);
            over += hi > kHitchMs ? 1 : 0;
            notReady += ready ? 0 : 1;
            std::string name = mm->mappacks[static_cast<size_t>(p)]->maps[static_cast<size_t>(l)]->name();
            if (name.size() > 24) name.resize(24);
            std::printf("%d/%-2d %-24s %6zu | %9.1f %9.1f | %9.1f %9.1f | %6.0f%s\n", p, l, name.c_str(),
                        blocks, At(sel, 0), At(sel, 0.5), At(start, 0), At(start, 0.5), At(frames, 0.5),
                        ready ? "" : "  NOT READY");
            std::fflush(stdout);
        }
    }
    std::printf("longest frame (median of %d runs) %.1f ms; levels over %.0f ms: %d; not ready: %d\n", runs,
                worst, kHitchMs, over, notReady);
    std::remove(prefs);
    return 0;
}
