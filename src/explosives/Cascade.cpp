/*
 * Runs a blast in up to two timed stages. InitializeSplitter picks the stage and starts the timer,
 * which ends in Detonate. A splitter is replaced by a broken shell and scattered bomblets; each
 * bomblet with a Cascade is started with splitting off, so its own Detonate makes a Breaker and
 * the chain stops there.
 */
#include "explosives/Cascade.h"

#include <vector>

#include "common/MapRoot.h"
#include "common/RunStats.h"
#include "explosives/BlastStats.h"
#include "explosives/Breaker.h"
#include "explosives/ExplosionVisualization.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace demolab {

void Cascade::InitializeSplitter(bool _canSplit, float detTime) {
    canSplit = _canSplit;
    // For a bomblet's 0.85 s this gives 0.8075 to 0.8925 s, so bomblets released together go off
    // slightly apart.
    detonationTime = detTime * Random::Range(1.f - kTimeJitter, 1.f + kTimeJitter);
    // A second call replaces the pending countdown instead of leaving two running.
    StopRoutine(timer_);
    timer_ = StartRoutine(DetonationTimer());
}

Routine Cascade::DetonationTimer() {
    co_await WaitForSeconds(detonationTime);
    Detonate();
}

namespace {
std::vector<Collider*> CollidersOf(GameObject* go) {
    return go ? go->GetComponentsInChildren<Collider>(true) : std::vector<Collider*>{};
}
}  // namespace

void Cascade::Detonate() {
    // Detonate is public, so a direct call and the timer can both arrive; the first one counts.
    if (done_) return;
    done_ = true;
    Transform* parent = BlastParent();
    const Vector3 p = transform()->position();
    const Quaternion rot = transform()->rotation();
    if (!canSplit) {
        GameObject* go = GameObject::Create("Breaker", parent);
        go->transform()->SetPosition(p);
        go->AddComponent<Breaker>()->SetGun(gun);
        if (gun)
            if (GameObject* tmpl = gun->explosionTemplate.get())
                if (GameObject* fx = Instantiate(tmpl, p, kIdentityRotation, parent))
                    if (auto* vis = fx->GetComponent<ExplosionVisualization>())
                        vis->SetExplosion(gun->getRadius(), gun->getDuration() * 0.2f + 0.5f);
    }
    Destroy(gameObject());  // at the end of the frame: the split below still reads this place
    // A splitter without a gun has no templates and releases nothing.
    if (!canSplit || !gun) return;

    GameObject* shell = nullptr;
    if (GameObject* tmpl = gun->brokenTemplate.get()) shell = Instantiate(tmpl, p, rot, parent);
    GameObject* bombletTemplate = gun->splitExplosionTemplate.get();
    if (!bombletTemplate) return;
    // Starts with the shell's colliders, or empty without a shell, and grows by each bomblet, so
    // every new one is paired with all that came before it.
    std::vector<Collider*> earlier = CollidersOf(shell);
    for (int i = 0; i < splitAmount; ++i) {
        GameObject* b = Instantiate(bombletTemplate, p, kIdentityRotation, parent);
        if (!b) continue;
        if (BlastStats* s = RunStats::Find<BlastStats>()) ++s->bombletsReleased;
        const std::vector<Collider*> own = CollidersOf(b);
        // The bomblets start at one point: they pass through each other and the shell.
        for (Collider* c : own)
            for (Collider* e : earlier) Physics::IgnoreCollision(c, e);
        // Added after the pairing, so a bomblet's colliders are not paired with each other.
        earlier.insert(earlier.end(), own.begin(), own.end());
        // A velocity change does not depend on mass. Each axis gets -10 to 10, so the speed can
        // reach about 17.3 when all three are at their limit.
        if (Rigidbody* rb = b->GetComponent<Rigidbody>())
            rb->AddForce(
                Vector3(Random::Range(-1.f, 1.f), Random::Range(-1.f, 1.f), Random::Range(-1.f, 1.f)) *
                    kScatterSpeed,
                ForceMode::VelocityChange);
        if (Cascade* c = b->GetComponent<Cascade>()) c->InitializeSplitter(false, kBombletTime);
    }
}

}  // namespace demolab
