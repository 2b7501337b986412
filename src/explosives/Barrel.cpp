#include "explosives/Barrel.h"

#include <glm/geometric.hpp>

#include "common/MapRoot.h"
#include "common/RunStats.h"
#include "explosives/BlastStats.h"
#include "destruction/SimpleDissolver.h"
#include "explosives/Breaker.h"
#include "explosives/ExplosionVisualization.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

namespace demolab {

void Barrel::Start() {
    StartRoutine(SettleAsleep());
}

Routine Barrel::SettleAsleep() {
    // Placed at rest like the blocks: it sleeps until something touches it.
    co_await WaitForFixedUpdate();
    if (Rigidbody* rb = GetComponent<Rigidbody>()) rb->Sleep();
}

void Barrel::OnCollisionEnter(const Collision& collision) {
    health -= glm::length(collision.impulse);
    if (health < 0.f) BreakApart();
}

void Barrel::BreakApart() {
    // A blast and an impact in the same step must not make two explosions.
    if (broken_) return;
    broken_ = true;
    if (BlastStats* s = RunStats::Find<BlastStats>()) ++s->barrelsBroken;
    const Vector3 p = transform()->position();
    Transform* parent = BlastParent();
    if (GameObject* tmpl = explosionTemplate.get())
        if (GameObject* fx = Instantiate(tmpl, p, kIdentityRotation, parent))
            if (auto* vis = fx->GetComponent<ExplosionVisualization>())
                vis->SetExplosion(radius, kEffectDuration);
    GameObject* go = GameObject::Create("Breaker", parent);
    go->transform()->SetPosition(p);
    go->AddComponent<Breaker>()->SetRadius(radius);
    gameObject()->AddComponent<SimpleDissolver>()->Dissolve(kDissolveSpeed);
    Destroy(this);
}

}  // namespace demolab
