#pragma once
// Private to the physics folder: the Bullet world behind the components of one scene.
// Only .cpp files of this folder include it.
#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/physics/BoundedDynamicsWorld.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace demolab {

class PhysicsWorld;

namespace detail {

inline btVector3 ToBt(const Vector3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vector3 FromBt(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const Quaternion& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quaternion FromBt(const btQuaternion& q) {
    return Quaternion(q.w(), q.x(), q.y(), q.z());
}
btTransform PoseOf(const Transform* t);

// World settings shared by every scene (Physics.cpp).
extern Vector3 g_gravity;
extern uint32_t g_layerMatrix[32];  // bit j of row i: layers i and j collide

// A collision shape shared by every collider with the same geometry and scale.
struct Shape {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> triangles;
    std::shared_ptr<const std::vector<Vector3>> points;  // keeps the cache key's address in use
    MeshPtr mesh;
    bool concave = false;
};
using ShapePtr = std::shared_ptr<Shape>;

struct BodyActor;

// One entry of the broadphase: a body or a collider with its own collision object.
struct Actor {
    enum class Type : uint8_t { Body, Collider };
    Type type = Type::Collider;
    uint32_t id = 0;
    btCollisionObject* co = nullptr;
    GameObject* go = nullptr;
    BodyActor* body = nullptr;  // the body it moves with (itself for a body)
    bool trigger = false;
    bool solid = true;          // takes part in contacts at all
    bool ignoreListed = false;  // has IgnoreCollision entries
    bool dynamic() const;
};

struct BodyMotionState final : btMotionState {
    BodyActor* owner = nullptr;
    void getWorldTransform(btTransform& t) const override;
    void setWorldTransform(const btTransform& t) override;
};

struct ColliderActor;
struct JointActor;

struct BodyActor final : Actor {
    Rigidbody* rb = nullptr;
    PhysicsWorld* world = nullptr;
    std::unique_ptr<btRigidBody> rigid;
    BodyMotionState motion;
    btTransform target;                    // initial pose, then the kinematic goal
    // The solid colliders riding this body: never holds a null, so every walk is safe. A collider
    // that leaves is erased at once and the body is rebuilt before the next step or query.
    std::vector<ColliderActor*> solids;
    // What the built shape is made of, by compound child index, for contact reports: a collider
    // that left since the last rebuild is null here (its shape stays in use until then).
    std::vector<ColliderActor*> shapeChildren;
    std::vector<ColliderActor*> triggers;  // trigger colliders riding along
    std::vector<JointActor*> joints;       // joints on either end
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ShapePtr> shapeRefs;  // keeps the shapes in use alive until the next rebuild
    Vector3 scale{1.f};
    btVector3 preVelocity{0, 0, 0};         // before the step, for collision reports
    btVector3 preAngularVelocity{0, 0, 0};  // likewise
    size_t index = 0;
    bool inWorld = false;
    bool shapeDirty = false;
    bool moved = false;            // written by the solver this step
    bool kinematicActive = false;  // on the moving-kinematic list
    bool movedThisSync = false;
};

struct ColliderActor final : Actor {
    Collider* col = nullptr;
    std::unique_ptr<btCollisionObject> own;  // static colliders and triggers; null inside a body
    ShapePtr shape;
    btTransform local;  // shape pose relative to the owning object (centre offset)
    Vector3 scale{1.f};
    int childIndex = -1;
    size_t index = SIZE_MAX;  // in the world's standalone list
    bool shapeDirty = false;
};

struct JointActor {
    Joint* joint = nullptr;
    std::unique_ptr<btGeneric6DofSpring2Constraint> c;
    btJointFeedback fb;
    BodyActor* a = nullptr;
    BodyActor* b = nullptr;
    size_t index = 0;
};

}  // namespace detail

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
    bool IsIgnored(const Collider* a, const Collider* b) const;
    bool ShouldCollide(const detail::Actor* a, const detail::Actor* b) const;
    void LayerMatrixChanged();
    void SetGravity(const Vector3& g);

    // Queries: the collider an actor stands for (child: compound index) and whether it passes.
    Collider* ColliderOf(const detail::Actor* a, int child) const;
    bool Accept(const Collider* c, int mask, bool triggers) const;
    btDiscreteDynamicsWorld* world() const { return world_.get(); }

    PhysicsStats Stats() const;
    void BodiesOutside(const Bounds& box, std::vector<Rigidbody*>& out) const;
    float DampingFor(float drag) const;
    void ApplyBodySettings(detail::BodyActor* b);
    void MarkMoved(detail::BodyActor* b);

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
    struct ShapeKey {
        uint8_t kind;
        uint8_t flags;
        uint64_t source;
        float v[7];
        bool operator==(const ShapeKey&) const = default;
    };
    struct ShapeKeyHash {
        size_t operator()(const ShapeKey& k) const;
    };
    struct Filter final : btOverlapFilterCallback {
        PhysicsWorld* w = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    };

    detail::ShapePtr ShapeFor(Collider* c, const Vector3& scale, bool movingBody, btTransform& local);
    detail::ShapePtr CachedShape(const ShapeKey& key, detail::ShapePtr (*make)(const ShapeKey&, Collider*),
                                 Collider* c);
    void CreateBody(Rigidbody* rb);
    void RemoveBody(detail::BodyActor* b);
    void RebuildBody(detail::BodyActor* b);
    void UpdateCollider(Collider* c);
    void CreateColliderActor(Collider* c, detail::BodyActor* body);
    void RemoveColliderActor(detail::ColliderActor* a);
    void ReshapeCollider(detail::ColliderActor* a);
    void PlaceStandalone(detail::ColliderActor* a);
    void BuildJoint(Joint* j);
    void RemoveJoint(detail::JointActor* ja, bool requeue);
    detail::BodyActor* FindBody(const Collider* c) const;
    void MarkDirty(detail::BodyActor* b);
    void Refresh(btCollisionObject* co);
    void WriteBack();
    void CheckJoints();
    void ProcessContacts();
    void AddNewPair(const PairEntry* first, const PairEntry* last);
    void Deliver(Event& e);
    void SendTrigger(Collider* to, Collider* other, bool enter);
    void SendCollision(Collider* to, const Collision& c);
    template <class F>
    void ForRecipients(Collider* c, F&& f);

    Scene* scene_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<detail::BoundedDynamicsWorld> world_;
    std::unique_ptr<btSphereShape> placeholder_;  // shape of bodies without colliders
    Filter filter_;

    std::vector<detail::BodyActor*> bodies_;
    std::vector<detail::ColliderActor*> standalone_;
    std::vector<detail::JointActor*> joints_;
    std::unordered_map<uint32_t, detail::Actor*> alive_;
    uint32_t nextId_ = 1;

    std::vector<Ref<Rigidbody>> pendingBodies_;
    std::vector<Ref<Collider>> pendingColliders_;
    std::vector<Ref<Joint>> pendingJoints_;
    std::vector<detail::BodyActor*> dirtyBodies_;
    bool pending_ = false;

    std::vector<detail::BodyActor*> moved_;
    std::vector<detail::BodyActor*> kinematicActive_;

    std::vector<PairEntry> cur_, prev_;
    std::vector<Event> events_, dispatching_;
    std::vector<BreakEvent> breaks_, breaking_;
    std::vector<Ref<Component>> scratch_;
    bool dispatchingNow_ = false;

    std::unordered_map<ShapeKey, std::weak_ptr<detail::Shape>, ShapeKeyHash> shapes_;
    size_t shapePruneAt_ = 256;

    struct PtrPairHash {
        size_t operator()(const std::pair<const Collider*, const Collider*>& p) const {
            return std::hash<const void*>()(p.first) * 31 + std::hash<const void*>()(p.second);
        }
    };
    std::unordered_set<std::pair<const Collider*, const Collider*>, PtrPairHash> ignored_;
    std::unordered_map<const Collider*, int> ignoreCount_;

    float dampingDt_ = -1.f;
    PhysicsStats stats_;
};

}  // namespace demolab
