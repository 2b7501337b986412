// 500 burning objects with their fire triggers: milliseconds per frame of the fire work (frames
// of a burning field minus frames of the same field unlit), the overlap checks made, and the
// point lights the light budget lets shine. Prints figures; asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "common/RunStats.h"
#include "fire/FireContent.h"
#include "fire/FireBudget.h"
#include "fire/FireStats.h"
#include "fire/FireTrigger.h"
#include "fire/FlameEngine.h"
#include "fire/FlammableObject.h"
#include "fire/ShaderLookup.h"
#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/vfx/ParticleSystem.h"

using namespace demolab;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kObjects = 500;
// A physics step is 0.045 s and a frame about 0.0167 s, so a step falls due on roughly every third
// frame. Frame times are uneven for that reason, which is why percentiles are printed beside the
// mean.
constexpr float kStep = 0.045f;
constexpr float kFrame = 1.f / 60.f;

struct Field {
    std::vector<FlammableObject*> planks;
};

// 500 wooden planks in a 25 × 20 grid, a little apart so every fire has neighbours in reach.
Field BuildField(bool withEngine) {
    Field f;
    if (withEngine) {
        // Measure() asks for the engine in the unlit run too, so its idle cost is in both runs and
        // drops out of the difference.
        GameObject* root = GameObject::Create("FireEngine");
        auto* fe = root->AddComponent<FlameEngine>();
        root->AddComponent<FireBudget>();
        root->AddComponent<FireContent>()->Build(*fe);
        fe->fireParent = GameObject::Create("Flames", root->transform())->transform();
        fe->triggerParent = GameObject::Create("Triggers", root->transform())->transform();
        fe->modifyFlamesOnRuntime = false;
        fe->shaderAnimation = true;
    }
    GameObject* cam = GameObject::Create("Camera");
    cam->transform()->SetPosition({12.f, 12.f, -25.f});
    cam->transform()->LookAt({12.f, 0.f, 10.f});
    cam->AddComponent<Camera>();
    // One material and one mesh are shared by all the planks.
    auto wood = std::make_shared<Material>("Wood", kFlammableShaderName);
    const MeshPtr cube = MakeCubeMesh();
    for (int i = 0; i < kObjects; ++i) {
        GameObject* go = GameObject::Create("Plank");
        // The remainder gives the column and the quotient the row: plank 27 is column 2, row 1, at
        // x 2.1 and z 1.05. The last one, 499, lands at x 25.2 and z 19.95.
        go->transform()->SetPosition(
            {static_cast<float>(i % 25) * 1.05f, 0.5f, static_cast<float>(i / 25) * 1.05f});
        go->AddComponent<BoxCollider>();
        go->AddComponent<MeshFilter>()->mesh = cube;
        go->AddComponent<MeshRenderer>()->sharedMaterials = {wood};
        auto* fl = go->AddComponent<FlammableObject>();
        fl->burnOutStart_s = 1e6f;  // burning all through the measurement
        fl->ignitionTime = 0.4f;
        f.planks.push_back(fl);
    }
    return f;
}

// checks is the growth over the timed frames; the other counts are read once, after the last of
// them.
struct Run {
    std::vector<double> frameMs;
    long long checks = 0;
    int lights = 0, triggers = 0, effects = 0, particles = 0;
};

double Mean(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return v.empty() ? 0.0 : s / static_cast<double>(v.size());
}
// Nearest-rank quantile for q from 0 to 1, on a sorted copy. With 300 samples, q 0.95 gives 0.95 *
// 299 + 0.5 = 284.55, so index 284; q 1 gives index 299, the maximum.
double At(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
}

// Both runs use the same seed, time step and field, so whether the planks are lit is the only
// difference between them.
Run Measure(bool burning, int frames) {
    Time::Reset();
    Random::InitState(11);
    Scene scene;
    // Time's settings are static and outlive a Scene, so each run sets them again instead of
    // taking over what the previous one left.
    Time::timeScale = 1.f;
    Time::fixedDeltaTime = kStep;
    RunStats* stats = GameObject::Create("RunStats")->AddComponent<RunStats>();
    Field field = BuildField(true);
    // One frame passes before ignition, so the new components have been through a tick when
    // SetOnFireFromCenter() is called.
    scene.Tick(kFrame);
    if (burning)
        for (FlammableObject* f : field.planks) f->SetOnFireFromCenter();
    for (int i = 0; i < 60; ++i) scene.Tick(kFrame);  // settle: triggers scheduled, effects playing
    Run r;
    // The old counts are subtracted here and the new ones added after the timed loop, which leaves
    // the growth alone: a trigger going from 40 to 100 adds 60. A trigger created in between adds
    // its full count.
    for (FireTrigger* t : FireTrigger::all()) r.checks -= t->checkCount;
    for (int i = 0; i < frames; ++i) {
        const auto t0 = Clock::now();
        scene.Tick(kFrame);
        r.frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    for (FireTrigger* t : FireTrigger::all()) r.checks += t->checkCount;
    r.lights = stats->Get<FireStats>().lightsUsed;
    r.triggers = static_cast<int>(FireTrigger::all().size());
    for (FlammableObject* f : field.planks) r.effects += static_cast<int>(f->fires.size());
    for (ParticleSystem* ps : ParticleSystem::active()) r.particles += ps->particleCount();
    return r;
}

}  // namespace

int main() {
    Log::SetEcho(false);
    PreferenceStore::OpenInMemory();
    constexpr int kFrames = 300;  // five seconds at 60 frames a second
    const Run cold = Measure(false, kFrames);
    const Run hot = Measure(true, kFrames);
    // 300 frames of 1/60 s make 5 s of game time. The rates below are per second of that, not of
    // wall time.
    const double seconds = kFrames * kFrame;
    std::printf("fire: %d burning objects, %d fire triggers, %d flame effects, %d live particles\n", kObjects,
                hot.triggers, hot.effects, hot.particles);
    std::printf("frame ms unlit: mean %.3f  p50 %.3f  p95 %.3f\n", Mean(cold.frameMs), At(cold.frameMs, 0.5),
                At(cold.frameMs, 0.95));
    std::printf("frame ms burning: mean %.3f  p50 %.3f  p95 %.3f  max %.3f\n", Mean(hot.frameMs),
                At(hot.frameMs, 0.5), At(hot.frameMs, 0.95), At(hot.frameMs, 1.0));
    // The p95 figure is the difference between the two runs' p95 values, not the p95 of
    // differences between paired frames.
    std::printf("fire work ms per frame (burning - unlit): mean %.3f  p95 %.3f\n",
                Mean(hot.frameMs) - Mean(cold.frameMs), At(hot.frameMs, 0.95) - At(cold.frameMs, 0.95));
    // max(1, ...) keeps the division defined when there are no triggers.
    std::printf("trigger overlap checks: %.1f per second (%.2f per trigger per second)\n",
                static_cast<double>(hot.checks) / seconds,
                static_cast<double>(hot.checks) / seconds / std::max(1, hot.triggers));
    std::printf("point lights used by fire: %d (of %d flame lights)\n", hot.lights, hot.effects);
    return 0;
}
