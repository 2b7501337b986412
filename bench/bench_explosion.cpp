// The cost of one explosion on a 1,000-block level: wall time of every frame that runs a physics
// step while the blast pushes, the physics step alone, and how many bodies it pushes. Prints
// figures; asserts nothing.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchLevel.h"
#include "explosives/Breaker.h"
#include "explosives/Explosion.h"
#include "game/MapManager.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/prefs/PreferenceStore.h"

using namespace demolab;

namespace {

using bench::At;
using bench::Clock;

// frameMs and physicsMs gain one entry together for each counted frame, so both stay as long as
// steps says.
struct Figures {
    std::vector<double> frameMs, physicsMs;
    size_t maxPushed = 0;
    long long steps = 0;
};

// Builds a new level for each blast, so no blast meets a cube that an earlier one has damaged.
Figures OneBlast(const Vector3& at) {
    Figures f;
    bench::Level level(bench::ThousandBlocks(), true);
    Scene& scene = level.scene;
    MapManager::instance->StartSelectedLevel();
    level.Settle(600);
    // 120 ticks of 1/60 s are two more seconds of game time after Settle.
    for (int i = 0; i < 120; ++i) scene.Tick(1.f / 60.f);  // settled and asleep

    GameObject* go = GameObject::Create("Breaker", MapManager::instance->GetMapTransform());
    go->transform()->SetPosition(at);
    go->AddComponent<Breaker>()->SetStats(3.f, 250.f, 0.5f, 4000.f);  // a bomb's blast
    bool seen = false;
    for (int i = 0; i < 600; ++i) {
        // Read before the tick and compared after it: a frame in which the count stays the same
        // ran no physics step and is left out.
        const uint64_t before = Physics::stats().steps;
        // Looked up before the tick, so pushed is the number of bodies the blast holds as the
        // timed frame begins. An explosion created during one tick is first seen on the next.
        Explosion* e = scene.FindObjectOfType<Explosion>();
        const size_t pushed = e ? e->_objects.size() : 0;
        const auto t0 = Clock::now();
        scene.Tick(1.f / 60.f);
        const double ms = bench::Ms(t0, Clock::now());
        const PhysicsStats s = Physics::stats();
        if (e) seen = true;
        if (e && pushed > 0 && s.steps != before) {
            f.frameMs.push_back(ms);
            f.physicsMs.push_back(s.lastStepMs);
            f.maxPushed = std::max(f.maxPushed, pushed);
            ++f.steps;
        }
        // Before the blast exists the search finds nothing either, so seen is needed to tell "not
        // yet" from "over". Without a blast the loop ends after 600 ticks, ten seconds of game
        // time.
        if (seen && !scene.FindObjectOfType<Explosion>()) break;
    }
    return f;
}

}  // namespace

int main() {
    Log::SetEcho(false);
    PreferenceStore::OpenInMemory();
    std::printf(
        "One explosion (radius 3, force 250, duration 0.5 s, stock 4000) on a 10 x 10 x 10 concrete cube\n");
    std::printf("%-22s %6s %8s %10s %10s %10s %10s\n", "blast at", "steps", "pushed", "frame med",
                "frame max", "phys med", "phys max");
    const Vector3 spots[] = {{-5.6f, 1.f, 0.f}, {0.f, 11.f, 0.f}, {-5.6f, 6.f, -5.6f}};
    const char* names[] = {"base of a side", "top centre", "corner, half height"};
    for (int i = 0; i < 3; ++i) {
        const Figures f = OneBlast(spots[i]);
        std::printf("%-22s %6lld %8zu %8.2fms %8.2fms %8.2fms %8.2fms\n", names[i], f.steps, f.maxPushed,
                    At(f.frameMs, 0.5), At(f.frameMs, 1.0), At(f.physicsMs, 0.5), At(f.physicsMs, 1.0));
    }
    return 0;
}
