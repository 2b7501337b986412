#pragma once
// What the level benchmarks share: a 1,000-block level, a woken scene with the level systems, the
// frame clock and a percentile of timings. Header-only: it is compiled into each benchmark.
#include <algorithm>
#include <chrono>
#include <vector>

#include "destruction/DebriManager.h"
#include "explosives/ExplosivesSystems.h"
#include "game/Catalogue.h"
#include "game/GameManager.h"
#include "game/MapManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "scene/LevelSystems.h"

namespace demolab::bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The value at fraction q (0 the least, 0.5 the median, 1 the most) of `v`; 0 for none.
inline double At(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
}

// A 10 x 10 x 10 cube of concrete blocks standing on the ground, as the only level.
inline CatalogueData ThousandBlocks() {
    constexpr int kConcrete = 4;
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
            for (int z = 0; z < 10; ++z) level.blocks.push_back({x - 5, y, z - 5, kConcrete, 0});
    pack.levels.push_back(level);
    data.packs.push_back(pack);
    return data;
}

// A scene with the level systems (and, when asked, the explosives' systems), woken, on a fixed
// seed and a fresh clock.
struct Level {
    explicit Level(const CatalogueData& data, bool withExplosives = false) {
        Time::Reset();
        Random::InitState(11);
        GameObject* gm = GameObject::Create("GameManager");
        gm->AddComponent<GameManager>();
        GameObject* explosives = withExplosives ? AddExplosivesSystems() : nullptr;
        objects = AddLevelSystems(data);
        if (explosives) explosives->SetActive(true);
        for (GameObject* r : objects.roots) r->SetActive(true);
    }
    void Frame(float dt = 1.f / 60.f) { scene.Tick(dt); }
    // Frames until the level is built and its blocks armed (at most `maxFrames`).
    void Settle(int maxFrames = 400) {
        for (int i = 0; i < maxFrames &&
                        (MapManager::instance->recreating() || DebriManager::instance->buildingTemplates() ||
                         DebriManager::instance->reqDestrutableUpd);
             ++i)
            Frame();
    }
    Scene scene;
    LevelSystemsObjects objects;
};

}  // namespace demolab::bench
