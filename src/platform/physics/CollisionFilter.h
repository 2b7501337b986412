#pragma once
// Private to the physics folder: which pairs Bullet's broadphase may make. Solid against solid needs a
// dynamic side, a trigger needs a body, parts of one body never pair, then the layer matrix and the
// pairs named by IgnoreCollision.
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/physics/PhysicsRecords.h"

namespace demolab::detail {

class CollisionFilter final : public btOverlapFilterCallback {
  public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    bool ShouldCollide(const Actor* a, const Actor* b) const;

    bool IsIgnored(const Collider* a, const Collider* b) const;
    // Whether the pair's state changed (its existing broadphase pairs must then be found again).
    bool SetIgnored(const Collider* a, const Collider* b, bool ignore);
    // Whether a collider has IgnoreCollision entries: the fast path skips the set for the others.
    bool Listed(const Collider* c) const { return counts_.count(c) > 0; }
    // Its entries go with a destroyed collider, so a new one at the same address starts clean.
    void Forget(const Collider* c);

  private:
    using Pair = std::pair<const Collider*, const Collider*>;
    struct PairHash {
        size_t operator()(const Pair& p) const {
            return std::hash<const void*>()(p.first) * 31 + std::hash<const void*>()(p.second);
        }
    };
    std::unordered_set<Pair, PairHash> ignored_;  // smaller address first
    std::unordered_map<const Collider*, int> counts_;
};

}  // namespace demolab::detail
