#include "explosives/Awaker.h"

#include "destruction/ExplosionRigid.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace demolab {

void Awaker::Awake() {
    EnsureCollider();
}

void Awaker::EnsureCollider() {
    if (collider) return;
    SphereCollider* s = GetComponent<SphereCollider>();
    if (!s) s = gameObject()->AddComponent<SphereCollider>();
    s->set_isTrigger(true);
    collider = s;
}

void Awaker::SetRadius(float r) {
    EnsureCollider();
    if (SphereCollider* s = collider.get()) s->set_radius(r);
}

void Awaker::OnTriggerEnter(Collider* other) {
    if (!other || other->isTrigger()) return;
    if (ExplosionRigid* er = other->gameObject()->GetComponent<ExplosionRigid>()) er->TryAwake();
}

}  // namespace demolab
