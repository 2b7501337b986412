#pragma once
// Blast tests run on the destruction fixture with the game's physics step at a chosen time scale.
#include "../destruction/DestructionTestSupport.h"
#include "explosives/SoundManager.h"
#include "explosives/VFXManager.h"
#include "common/RunStats.h"
#include "explosives/SoundManager.h"
#include "explosives/VFXManager.h"
#include "platform/core/Time.h"

namespace demolab::test {

constexpr float kGameStep = 0.045f;  // physics step at time scale 1

struct BlastFixture : DestructionFixture {
    BlastFixture() {
        SetTimeScale(1.f);
        stats = GameObject::Create("RunStats")->AddComponent<RunStats>();
    }

    static void SetTimeScale(float s) {
        Time::timeScale = s;
        Time::fixedDeltaTime = s * kGameStep;
    }

    // Scene singletons of the limiters, awake.
    void Limiters() {
        GameObject* go = GameObject::Create("Limiters");
        sounds = go->AddComponent<SoundManager>();
        effects = go->AddComponent<VFXManager>();
    }

    // Frames of exactly one physics step each.
    void Steps(int n) { Frames(n, kGameStep); }

    RunStats* stats = nullptr;  // this test's counters
    SoundManager* sounds = nullptr;
    VFXManager* effects = nullptr;
};

}  // namespace demolab::test
