// The debris manager's frame budget: what the physics step costs is watched every fixed step, and
// past `stepBudgetMs` the debris gives way, cheapest look first:
//
//   1. freeze sooner: every moving fragment, at any height, that stays put over a short look
//      (0.1 m in 0.2 s of game time, where the freezer waits 0.58 s and looks below freezeY only),
//      once a second has passed since its block broke;
//   2. lean breaks: a block that breaks keeps its largest fragments and lets the others dissolve
//      at once, so new breaks add fewer bodies; also while one frame's breaks alone would admit
//      more than a step can carry, before any step has shown the cost;
//   3. dissolve: resting fragments (slow or frozen, not combined), smallest and farthest from the
//      camera first, shrink away with their colliders off, as many as the overshoot asks.
//
// A step within budget for a while ends the lean mode. What was given up, and how, is counted for
// the report (`debris.budget`).
#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "destruction/Debri.h"
#include "destruction/DebriManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace demolab {

namespace {
// Seconds of game time the lean mode lasts after the last step over budget: a collapse's steps
// swing, and switching lean breaks on and off every other step would give a block four fragments
// and its neighbour two at random.
constexpr float kLeanHold_s = 1.5f;
// Seconds of game time between two looks of the soon freezer, and between two dissolving rounds.
constexpr float kSoonLook_s = 0.2f;
// Seconds of game time a fragment is left alone by the sooner look after its block broke: a piece
// just revealed has not moved yet, and the rubble of a house frozen in its first moments stood
// on in the house's shape.
constexpr float kNewbornGrace_s = 1.f;
constexpr float kDissolvePause_s = 0.2f;
// Seconds of game time over budget before resting fragments are dissolved: the sooner freezing
// takes the cost down first, and a single dear step (a break's first) gives nothing up.
constexpr float kDissolveAfter_s = 1.0f;
// m/s: a fragment slower than this counts as resting for the dissolving round.
constexpr float kRestingSpeed = 0.5f;
// Share of the loose fragments a round may dissolve at most, however far over the step is: the
// rest of the overshoot is left to the freezer and the next round.
constexpr float kMaxDissolveShare = 0.05f;
// Fragments one frame's breaks may admit before the rest of the frame's breaks go lean: about what
// a step carries within budget on the wooden levels (the Farmhouse's 100 lowest blocks, 400
// fragments, stepped at 4 ms).
constexpr int kBurstFragments = 400;

float Volume(const Debri* d) {
    const MeshRenderer* r = d->GetComponent<MeshRenderer>();
    const Vector3 e = r ? r->bounds().extents : Vector3(0.5f);
    return 8.f * e.x * e.y * e.z;
}
}  // namespace

bool DebriManager::budgetLean() const {
    return stepBudgetMs > 0.f && (Time::time < leanUntil_ || burst_ > kBurstFragments);
}

void DebriManager::FixedUpdate() {
    burst_ = 0;
    const PhysicsStats s = Physics::stats();
    if (s.steps == budgetSeenStep_) return;
    budgetSeenStep_ = s.steps;
    if (!(stepBudgetMs > 0.f) || s.lastStepMs <= stepBudgetMs) return;
    ++budgetStats.stepsOver;
    budgetStats.msOver += s.lastStepMs - stepBudgetMs;
    budgetStats.secondsOver += Time::fixedDeltaTime;
    if (Time::time >= leanUntil_) overSince_ = Time::time;
    leanUntil_ = Time::time + kLeanHold_s;
    if (freezeBodies && !soonFreezerRoutine_.IsRunning()) soonFreezerRoutine_ = StartRoutine(FreezeSooner());
    if (Time::time - overSince_ >= kDissolveAfter_s && Time::time >= nextDissolve_) {
        nextDissolve_ = Time::time + kDissolvePause_s;
        DissolveResting(s.lastStepMs);
    }
}

int DebriManager::BreakShare(int fragments) {
    if (fragments <= 1 || !budgetLean()) {
        burst_ += fragments;
        return fragments;
    }
    // Half, or a single piece once the moving fragments near their cap or a burst runs three
    // times past what a step carries: what the cap would take away again anyway.
    const bool deep = burst_ > 3 * kBurstFragments || activeCount() >= maxDebris * 4 / 5;
    const int keep = deep ? 1 : (fragments + 1) / 2;
    burst_ += keep;
    budgetStats.leanBreaks += 1;
    budgetStats.givenUpLean += fragments - keep;
    return keep;
}

Routine DebriManager::FreezeSooner() {
    struct Sample {
        Ref<Debri> debri;
        Vector3 position;
    };
    std::vector<Sample> samples;
    samples.reserve(debrisActiveList.size());
    for (const Ref<Debri>& ref : debrisActiveList)
        if (Debri* d = ref.get();
            d && !d->frozen && !d->dissolving() && Time::time - d->brokeAt >= kNewbornGrace_s)
            samples.push_back({ref, d->transform()->position()});
    co_await WaitForSeconds(kSoonLook_s);
    if (!freezeBodies) co_return;
    for (const Sample& s : samples)
        if (Debri* d = s.debri.get();
            d && !d->frozen && !d->dissolving() && d->listID != -1 &&
            glm::length(d->transform()->position() - s.position) < freezeSleepOffset) {
            d->Freeze();
            debrisFrozenList.emplace_back(d);
            ++budgetStats.frozenSooner;
        }
}

void DebriManager::DissolveResting(float stepMs) {
    // How many to give up: the overshoot's share of the loose fragments (moving or frozen, not
    // combined), within a round's bound.
    const float over = std::clamp((stepMs - stepBudgetMs) / stepMs, 0.f, kMaxDissolveShare);
    const size_t loose = debrisActiveList.size() + debrisFrozenList.size();
    const int want = static_cast<int>(std::ceil(over * static_cast<float>(loose)));
    if (want <= 0) return;
    const Camera* cam = Camera::main();
    const Vector3 eye = cam ? cam->transform()->position() : Vector3(0.f);
    struct Candidate {
        Debri* debri;
        float score;  // smaller goes first: small and far
    };
    std::vector<Candidate> found;
    auto consider = [&](Debri* d) {
        if (!d || d->dissolving()) return;
        if (!d->frozen) {
            if (Time::time - d->brokeAt < kNewbornGrace_s) return;  // not come to rest: just revealed
            const Rigidbody* rb = d->myrigidbody.get();
            if (rb && glm::length(rb->velocity()) > kRestingSpeed) return;
        }
        const float dist = glm::length(d->transform()->position() - eye);
        found.push_back({d, Volume(d) / (1.f + dist)});
    };
    for (const Ref<Debri>& r : debrisActiveList) consider(r.get());
    for (const Ref<Debri>& r : debrisFrozenList) consider(r.get());
    const size_t n = std::min(found.size(), static_cast<size_t>(want));
    if (n == 0) return;
    std::partial_sort(found.begin(), found.begin() + static_cast<long>(n), found.end(),
                      [](const Candidate& a, const Candidate& b) { return a.score < b.score; });
    for (size_t i = 0; i < n; ++i) {
        Debri* d = found[i].debri;
        if (d->frozen) std::erase_if(debrisFrozenList, [d](const Ref<Debri>& r) { return r.get() == d; });
        d->GiveUp();
        ++budgetStats.dissolved;
    }
}

}  // namespace demolab
