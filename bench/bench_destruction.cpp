// Destruction costs: building the ten demolished templates, arming a large level, one block break.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "BenchLevel.h"
#include "destruction/DebriManager.h"
#include "destruction/Destructable.h"
#include "game/Catalogue.h"
#include "game/GameManager.h"
#include "game/MapManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/prefs/PreferenceStore.h"
#include "scene/LevelSystems.h"

namespace demolab {
namespace {

using bench::Clock;
using bench::Level;
using bench::Ms;
using bench::ThousandBlocks;

// Each iteration asks for a new fragment count, then ticks the scene until buildingTemplates()
// turns false, so the measured time covers the request and the frames it is spread over.
void BM_BuildTemplates(benchmark::State& state) {
    const int resolution = static_cast<int>(state.range(0));
    Time::Reset();
    Scene scene;
    GameObject* go = GameObject::Create("DebriManager");
    auto* dm = go->AddComponent<DebriManager>();
    dm->innerMat = std::make_shared<Material>("Inner");
    dm->emptyMat2 = std::make_shared<Material>("Empty");
    for (auto _ : state) {
        dm->SetNewDestructionResolution(resolution);
        while (dm->buildingTemplates()) scene.Tick(1.f / 60.f);
    }
    state.SetLabel("ten templates of " + std::to_string(resolution) + " fragments, one per frame");
}
BENCHMARK(BM_BuildTemplates)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

// Times single BreakApart calls taken from the back of the manager's list. Refilling the level and
// running frames both happen with the clock stopped.
void BM_BlockBreak(benchmark::State& state) {
    Level level(ThousandBlocks());
    MapManager::instance->StartSelectedLevel();
    level.Settle();
    DebriManager* dm = DebriManager::instance;
    size_t broken = 0;
    for (auto _ : state) {
        // A run may need more breaks than one level has blocks. Restarting here refills the list,
        // and the check keeps back() below off an empty one.
        if (dm->destructableList.empty()) {
            state.PauseTiming();
            MapManager::instance->StartSelectedLevel();
            level.Settle();
            state.ResumeTiming();
        }
        dm->destructableList.back()->BreakApart();
        ++broken;
        // Breaks 50, 100, 150 and so on are followed by one untimed frame, so the broken blocks
        // cannot pile up over a long run.
        if (broken % 50 == 0) {  // the frame end frees the broken blocks
            state.PauseTiming();
            level.Frame();
            state.ResumeTiming();
        }
    }
    state.SetLabel("one BreakApart on a 1,000-block level (4 fragments, admission, joints)");
}
BENCHMARK(BM_BlockBreak)->Unit(benchmark::kMicrosecond);

// Recreating and arming the largest catalogue level: the longest single frame is the stall a player sees.
void BM_LevelSetup(benchmark::State& state) {
    // DEMOLAB_CONTENT, when set, takes the place of the directory that FindContentDir() finds.
    const char* dir = std::getenv("DEMOLAB_CONTENT");
    const CatalogueData data = LoadCatalogue(dir ? dir : FindContentDir());
    Level level(data);
    level.Settle();
    // The comparison below is strict, so of two levels with equally many blocks the first one
    // found is kept.
    int bestPack = 0, bestLevel = 0;
    size_t most = 0;
    for (size_t p = 0; p < data.packs.size(); ++p)
        for (size_t l = 0; l < data.packs[p].levels.size(); ++l)
            if (data.packs[p].levels[l].blocks.size() > most) {
                most = data.packs[p].levels[l].blocks.size();
                bestPack = static_cast<int>(p);
                bestLevel = static_cast<int>(l);
            }
    // Declared outside the benchmark loop, so it ends as the maximum over all iterations and not
    // an average.
    double worstFrame = 0;
    for (auto _ : state) {
        // StartSelectedLevel() takes no arguments, so pack and level must be written before it is
        // called.
        MapManager::instance->cpackid = bestPack;
        MapManager::instance->cmapid = bestLevel;
        MapManager::instance->StartSelectedLevel();
        // Runs until recreation is over and no update of the destructables is pending; the cap of
        // 400 frames ends the wait for a level that never gets there.
        for (int i = 0;
             i < 400 && (MapManager::instance->recreating() || DebriManager::instance->reqDestrutableUpd);
             ++i) {
            const auto a = Clock::now();
            level.Frame();
            const double ms = Ms(a, Clock::now());
            // Printed after ms is taken, so the output does not enter worstFrame, though it does
            // enter the benchmark's own time.
            if (std::getenv("FRAMES")) std::fprintf(stderr, "frame %d: %.1f ms\n", i, ms);
            worstFrame = std::max(worstFrame, ms);
        }
    }
    state.counters["blocks"] = static_cast<double>(most);
    state.counters["worst_frame_ms"] = worstFrame;
    state.SetLabel("recreate and arm the largest level");
}
BENCHMARK(BM_LevelSetup)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace demolab

int main(int argc, char** argv) {
    // The store is opened in memory before a benchmark builds a level, so the runs do not depend
    // on preferences saved on disk.
    demolab::PreferenceStore::OpenInMemory();
    demolab::Log::SetEcho(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
