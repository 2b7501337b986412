#pragma once
// Private to the physics folder: after each step, the touching pairs of colliders compared with the
// previous step's give trigger enters and exits and collision enters; those and the joints that broke
// are delivered to components after the step, never inside Bullet.
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsRecords.h"

namespace demolab {
class Component;
}

namespace demolab::detail {

class ContactTracker {
  public:
    // Pairs the manifolds with points; alive maps record ids to the records still in the world.
    // Fills stats.contacts and stats.contactPoints.
    void Collect(btCollisionDispatcher* dispatcher, const std::unordered_map<uint32_t, Actor*>& alive,
                 PhysicsStats& stats);
    void QueueBreak(Joint* joint, float force);
    // Delivers what is queued, and what the callbacks queue meanwhile. A callback that steps the
    // world by hand leaves its events to the outer delivery.
    void Dispatch();

  private:
    struct PairKey {
        uint32_t a, b;
        int32_t ca, cb;
        auto operator<=>(const PairKey&) const = default;
    };
    struct PairEntry {
        PairKey key;
        int manifold;
        bool swapped;  // manifold body0 is the key's b
        bool trigger;
    };
    struct Event {
        enum Kind : uint8_t { TriggerEnter, TriggerExit, CollisionEnter } kind;
        Ref<Collider> a, b;
        Ref<Rigidbody> ra, rb;
        Vector3 relativeVelocity{0.f};       // b minus a
        Vector3 impulse{0.f};                // on a
        float approachSpeed = 0.f;           // closing speed along the normals, the same for both
        std::vector<ContactPoint> contacts;  // seen from a
    };
    struct BreakEvent {
        Ref<Joint> joint;
        float force;
    };

    void AddNewPair(btCollisionDispatcher* dispatcher, const std::unordered_map<uint32_t, Actor*>& alive,
                    const PairEntry* first, const PairEntry* last);
    void Deliver(Event& e);
    void SendTrigger(Collider* to, Collider* other, bool enter);
    void SendCollision(Collider* to, const Collision& c);
    template <class F>
    void ForRecipients(Collider* c, F&& f);

    std::vector<PairEntry> cur_, prev_;
    std::vector<Event> events_, dispatching_;
    std::vector<BreakEvent> breaks_, breaking_;
    std::vector<Ref<Component>> scratch_;  // components of a recipient, held while it is called
    bool dispatchingNow_ = false;
};

}  // namespace demolab::detail
