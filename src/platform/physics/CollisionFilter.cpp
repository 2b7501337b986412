#include "platform/physics/CollisionFilter.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace demolab::detail {

namespace {

bool Listens(const GameObject* go) {
    if (!go) return false;
    for (const auto& c : go->components())
        if (c->hooks() & kHookTrigger) return true;
    return false;
}

// Whether a trigger report of this side would reach a component that handles it: reports go to the
// collider's object and to its body's (for a body, to the objects of its solid colliders).
bool HearsTriggers(const Actor* a) {
    if (a->body && Listens(a->body->rb->gameObject())) return true;
    if (a->type == Actor::Type::Collider) return Listens(a->go);
    for (const ColliderActor* s : static_cast<const BodyActor*>(a)->solids)
        if (Listens(s->go)) return true;
    return false;
}

}  // namespace

bool CollisionFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    const Actor* a = ActorOf(o0);
    const Actor* b = ActorOf(o1);
    if (!a || !b) {
        return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) &&
               (p1->m_collisionFilterGroup & p0->m_collisionFilterMask);
    }
    return ShouldCollide(a, b);
}

bool CollisionFilter::ShouldCollide(const Actor* a, const Actor* b) const {
    if (!a->solid || !b->solid) return false;
    if (a->body && a->body == b->body) return false;  // parts of one body
    if (a->trigger || b->trigger) {
        if (!a->body && !b->body) return false;  // two static volumes report nothing
        // A pair costs a narrowphase run each step; one nobody hears of (the fire volume of a
        // fragment against its neighbours: fire finds those by overlap queries) is not made.
        if (!HearsTriggers(a) && !HearsTriggers(b)) return false;
    } else if (!a->dynamic() && !b->dynamic()) {
        return false;  // static and kinematic things do not push each other
    }
    const int la = a->go->layer(), lb = b->go->layer();
    if (!((g_layerMatrix[la] >> lb) & 1u)) return false;
    if (a->ignoreListed && b->ignoreListed) {
        auto check = [&](const Collider* ca) {
            if (b->type == Actor::Type::Collider)
                return IsIgnored(ca, static_cast<const ColliderActor*>(b)->col);
            for (ColliderActor* s : static_cast<const BodyActor*>(b)->solids)
                if (IsIgnored(ca, s->col)) return true;
            return false;
        };
        if (a->type == Actor::Type::Collider) {
            if (check(static_cast<const ColliderActor*>(a)->col)) return false;
        } else {
            for (ColliderActor* s : static_cast<const BodyActor*>(a)->solids)
                if (check(s->col)) return false;
        }
    }
    return true;
}

bool CollisionFilter::IsIgnored(const Collider* a, const Collider* b) const {
    if (a > b) std::swap(a, b);
    return ignored_.count({a, b}) > 0;
}

bool CollisionFilter::SetIgnored(const Collider* a, const Collider* b, bool ignore) {
    const Collider* x = a < b ? a : b;
    const Collider* y = a < b ? b : a;
    const bool had = ignored_.count({x, y}) > 0;
    if (had == ignore) return false;
    if (ignore) {
        ignored_.insert({x, y});
        ++counts_[a];
        ++counts_[b];
    } else {
        ignored_.erase({x, y});
        if (--counts_[a] <= 0) counts_.erase(a);
        if (--counts_[b] <= 0) counts_.erase(b);
    }
    return true;
}

void CollisionFilter::Forget(const Collider* c) {
    auto it = counts_.find(c);
    if (it == counts_.end()) return;
    std::erase_if(ignored_, [c](const auto& p) { return p.first == c || p.second == c; });
    counts_.erase(it);
    // Counts of the partners are only hints for the fast path; leave them.
}

}  // namespace demolab::detail
