/*
 * Subscribes to the particle system's collision event and turns each hit into one ignition attempt
 * on the flammable object found from the struck collider.
 */
#include "fire/ParticleIgnite.h"

#include "fire/FlammableObject.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace demolab {

void ParticleIgnite::Start() {
    ParticleSystem* ps = GetComponent<ParticleSystem>();
    part = ps;
    collisionEvents.clear();
    if (!ps) return;
    // Nothing here removes the listener, so it holds a Ref and does nothing once that yields null.
    Ref<ParticleIgnite> self(this);
    ps->onParticleCollision.AddListener([self](ParticleSystem*, const ParticleCollisionEvent& e) {
        if (ParticleIgnite* p = self.get()) p->OnParticleCollision(e);
    });
}

void ParticleIgnite::OnParticleCollision(const ParticleCollisionEvent& e) {
    collisionEvents.push_back(e);
    auto* col = dynamic_cast<Collider*>(e.collider);
    FlammableObject* f = col ? col->gameObject()->GetComponentInParent<FlammableObject>() : nullptr;
    if (f) f->TryToSetOnFire(e.intersection, IgnitePowerMultiplier);
    collisionEvents.clear();
}

}  // namespace demolab
