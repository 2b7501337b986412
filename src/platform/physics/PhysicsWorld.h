#pragma once
// Private to the physics folder: the world of one scene. It owns the Bullet world and the tables of
// bodies, colliders and joints, queues the changes components make, runs the step and copies its
// results back. Its parts, one file each:
//   PhysicsRecords.h        the per-body, per-collider and per-joint records and their tables
//   ShapeCache.h            shared collision shapes
//   CollisionFilter.h       which pairs the broadphase may make (layers, IgnoreCollision)
//   PhysicsWorldBodies.cpp  the body and collider table: made, rebuilt, removed
//   PhysicsWorldJoints.cpp  the joint table: built, load checked, broken
//   ContactTracker.h        touching pairs, contact reports and callback dispatch
//   PhysicsWorld.cpp        set-up, the pending queue, the step, write-back, stats
// Only .cpp files of this folder include it.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/physics/BoundedDynamicsWorld.h"
#include "platform/physics/Collider.h"
#include "platform/physics/CollisionFilter.h"
#include "platform/physics/ContactTracker.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsRecords.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ShapeCache.h"

namespace demolab {

class PhysicsWorld final : public PhysicsBackend {
  public:
    explicit PhysicsWorld(Scene* scene);
    ~PhysicsWorld() override;

    // The world of a scene; created on first need when create is set.
    static PhysicsWorld* Get(Scene* scene, bool create);
    static PhysicsWorld* Of(const Component* c, bool create);

    void Step(float dt) override;
    void DispatchCallbacks() override;
    void SyncTransforms() override;
    void OnTriggerListenerAdded(GameObject* go) override;

    // Lifecycle of components. Additions wait for Flush (before a step or a query);
    // removals are immediate so no pointer outlives its component.
    void BodyEnabled(Rigidbody* rb);
    void BodyDisabled(Rigidbody* rb);
    void BodyKinematicChanged(Rigidbody* rb);
    void BodyMassChanged(Rigidbody* rb);
    void BodySettingsChanged(Rigidbody* rb);
    void ColliderEnabled(Collider* c);
    void ColliderDisabled(Collider* c);
    void ColliderChanged(Collider* c, bool triggerChanged);
    void ColliderDestroyed(Collider* c);
    void JointEnabled(Joint* j);
    void JointDisabled(Joint* j);
    void JointChanged(Joint* j);
    void Flush();

    void IgnoreCollision(Collider* a, Collider* b, bool ignore);
    bool IsIgnored(const Collider* a, const Collider* b) const { return filter_.IsIgnored(a, b); }
    bool ShouldCollide(const detail::Actor* a, const detail::Actor* b) const {
        return filter_.ShouldCollide(a, b);
    }
    void LayerMatrixChanged();
    void SetGravity(const Vector3& g);

    // Queries: the collider an actor stands for (child: compound index) and whether it passes.
    Collider* ColliderOf(const detail::Actor* a, int child) const { return detail::ColliderOf(a, child); }
    bool Accept(const Collider* c, int mask, bool triggers) const;
    btDiscreteDynamicsWorld* world() const { return world_.get(); }

    PhysicsStats Stats() const;
    void BodiesOutside(const Bounds& box, std::vector<Rigidbody*>& out) const;
    float DampingFor(float drag) const;
    void ApplyBodySettings(detail::BodyActor* b);
    void MarkMoved(detail::BodyActor* b);

  private:
    // Bodies and colliders (PhysicsWorldBodies.cpp).
    void CreateBody(Rigidbody* rb);
    void RemoveBody(detail::BodyActor* b);
    void RebuildBody(detail::BodyActor* b);
    void UpdateCollider(Collider* c);
    void CreateColliderActor(Collider* c, detail::BodyActor* body);
    void RemoveColliderActor(detail::ColliderActor* a);
    void ReshapeCollider(detail::ColliderActor* a);
    void PlaceStandalone(detail::ColliderActor* a);
    detail::BodyActor* FindBody(const Collider* c) const;
    void MarkDirty(detail::BodyActor* b);
    // Joints (PhysicsWorldJoints.cpp).
    void BuildJoint(Joint* j);
    void RemoveJoint(detail::JointActor* ja, bool requeue);
    void CheckJoints();

    void Refresh(btCollisionObject* co);
    void WriteBack();
    // Debug and sanitizer builds: every record reachable from the tables is consistent.
    void CheckTables() const;

    Scene* scene_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<detail::BoundedDynamicsWorld> world_;
    std::unique_ptr<btSphereShape> placeholder_;  // shape of bodies without colliders
    detail::CollisionFilter filter_;
    detail::ShapeCache shapes_;
    detail::ContactTracker contacts_;

    // The tables own the records; the lists below and the records' own lists only point into them.
    detail::RecordTable<detail::BodyActor> bodies_;
    detail::RecordTable<detail::ColliderActor> colliders_;
    detail::RecordTable<detail::JointActor> joints_;
    std::vector<detail::ColliderActor*> standalone_;      // colliders with their own Bullet object
    std::unordered_map<uint32_t, detail::Actor*> alive_;  // by id, for contact pairs
    uint32_t nextId_ = 1;

    std::vector<Ref<Rigidbody>> pendingBodies_;
    std::vector<Ref<Collider>> pendingColliders_;
    std::vector<Ref<Joint>> pendingJoints_;
    std::vector<detail::BodyActor*> dirtyBodies_;
    bool pending_ = false;

    std::vector<detail::BodyActor*> moved_;
    std::vector<detail::BodyActor*> kinematicActive_;

    float dampingDt_ = -1.f;
    PhysicsStats stats_;
};

}  // namespace demolab
