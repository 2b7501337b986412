/*
 * Converts transforms to Bullet poses and links Bullet's callbacks to the physics records. A
 * body's motion state hands out the record's target pose and, when Bullet reports a move, queues
 * the body with its world.
 */
#include "platform/physics/PhysicsRecords.h"

#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace demolab::detail {

btTransform PoseOf(const Transform* t) {
    return btTransform(ToBt(t->rotation()), ToBt(t->position()));
}

bool Actor::dynamic() const {
    return body && !body->rb->isKinematic();
}

void BodyMotionState::getWorldTransform(btTransform& t) const {
    t = owner->target;
}
// The pose passed in is dropped: WriteBack reads it from the rigid body later.
void BodyMotionState::setWorldTransform(const btTransform&) {
    owner->world->MarkMoved(owner);
}

Collider* ColliderOf(const Actor* a, int child) {
    if (!a) return nullptr;
    if (a->type == Actor::Type::Collider) return static_cast<const ColliderActor*>(a)->col;
    const auto& built = static_cast<const BodyActor*>(a)->shapeChildren;
    if (built.empty()) return nullptr;
    // Without a compound there is a single shape, so the child index is meaningless and entry 0
    // stands. An index out of range, such as -1, falls back to it too.
    if (!static_cast<const BodyActor*>(a)->compound || child < 0 || child >= static_cast<int>(built.size()))
        child = 0;
    const ColliderActor* s = built[static_cast<size_t>(child)];
    return s ? s->col : nullptr;
}

}  // namespace demolab::detail
