/*
 * Turns particle hits into extinguishing: each collision reported by the particle system puts out
 * a little of the flammable object that was struck, around the point of impact.
 */
#include "fire/ParticleExtinguish.h"

#include "fire/FlammableObject.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace demolab {

void ParticleExtinguish::Start() {
    ParticleSystem* ps = GetComponent<ParticleSystem>();
    part = ps;
    collisionEvents.clear();
    if (!ps) return;
    // The listener holds a Ref instead of a raw this, so a collision reported after this component
    // is gone is ignored.
    Ref<ParticleExtinguish> self(this);
    ps->onParticleCollision.AddListener([self](ParticleSystem*, const ParticleCollisionEvent& e) {
        if (ParticleExtinguish* p = self.get()) p->OnParticleCollision(e);
    });
}

void ParticleExtinguish::OnParticleCollision(const ParticleCollisionEvent& e) {
    collisionEvents.push_back(e);
    auto* col = dynamic_cast<Collider*>(e.collider);
    FlammableObject* f = col ? col->gameObject()->GetComponentInParent<FlammableObject>() : nullptr;
    if (f) f->IncrementalExtinguish(e.intersection, particleExtinquishRadius, incrementalPower);
    collisionEvents.clear();
}

}  // namespace demolab
