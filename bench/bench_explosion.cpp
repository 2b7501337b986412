// The cost of one explosion on a 1,000-block level: wall time of every frame that runs a physics
// step while the blast pushes, the physics step alone, and how many bodies it pushes. Prints
// figures; asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "destruction/DebriManager.h"
#include "explosives/Breaker.h"
#include "explosives/Explosion.h"
#include "explosives/ExplosivesSystems.h"
#include "game/Catalogue.h"
#include "game/GameManager.h"
#include "game/MapManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/prefs/PreferenceStore.h"
#include "scene/LevelSystems.h"

using namespace demolab;

namespace {

using Clock = std::chrono::steady_clock;

CatalogueData ThousandBlocks() {
    CatalogueData data;
    data.materials = DefaultMaterials();
    data.shapes = DefaultShapes();
    data.levelBox.center = Vector3(0, 20, 0);
    data.levelBox.extents = Vector3(40, 30, 40);
    PackDef pack;
    LevelDef level;
    level.name = "Thousand";
    for (int x = 0; x < 10; ++x)
        for (int y = 1; y <= 10; ++y)
            for (int z = 0; z < 10; ++z) level.blocks.push_back({x - 5, y, z - 5, 4, 0});  // concrete
    pack.levels.push_back(level);
    data.packs.push_back(pack);
    return data;
}

struct Figures {
    std::vector<double> frameMs, physicsMs;
    size_t maxPushed = 0;
    long long steps = 0;
};

double At(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
}

Figures OneBlast(const Vector3& at) {
    Figures f;
    Time::Reset();
    Random::InitState(11);
    Scene scene;
    GameObject* gm = GameObject::Create("GameManager");
    gm->AddComponent<GameManager>();
    GameObject* explosives = AddExplosivesSystems();
    LevelSystemsObjects objects = AddLevelSystems(ThousandBlocks());
    explosives->SetActive(true);
    for (GameObject* r : objects.roots) r->SetActive(true);
    MapManager::instance->StartSelectedLevel();
    for (int i = 0;
         i < 600 && (MapManager::instance->recreating() || DebriManager::instance->buildingTemplates() ||
                     DebriManager::instance->reqDestrutableUpd);
         ++i)
        scene.Tick(1.f / 60.f);
    for (int i = 0; i < 120; ++i) scene.Tick(1.f / 60.f);  // settled and asleep

    GameObject* go = GameObject::Create("Breaker", MapManager::instance->GetMapTransform());
    go->transform()->SetPosition(at);
    go->AddComponent<Breaker>()->SetStats(3.f, 250.f, 0.5f, 4000.f);  // a bomb's blast
    bool seen = false;
    for (int i = 0; i < 600; ++i) {
        const uint64_t before = Physics::stats().steps;
        Explosion* e = scene.FindObjectOfType<Explosion>();
        const size_t pushed = e ? e->_objects.size() : 0;
        const auto t0 = Clock::now();
        scene.Tick(1.f / 60.f);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        const PhysicsStats s = Physics::stats();
        if (e) seen = true;
        if (e && pushed > 0 && s.steps != before) {
            f.frameMs.push_back(ms);
            f.physicsMs.push_back(s.lastStepMs);
            f.maxPushed = std::max(f.maxPushed, pushed);
            ++f.steps;
        }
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
