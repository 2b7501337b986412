#pragma once
// Private to the physics folder: what the world keeps for each body, collider and joint, and the
// conversions between engine and Bullet math. The world's tables own these records (unique_ptr);
// every other pointer to one is a non-owning view that the table clears when the record goes.
#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Assert.h"
#include "platform/core/Math.h"
#include "platform/core/Mesh.h"

namespace demolab {

class Collider;
class GameObject;
class Joint;
class PhysicsWorld;
class Rigidbody;
class Transform;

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

// A collision shape shared by every collider with the same geometry and scale (ShapeCache.h).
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
    btTransform target;  // initial pose, then the kinematic goal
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
    size_t slot = 0;                        // in the world's body table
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
    size_t slot = 0;          // in the world's collider table
    size_t index = SIZE_MAX;  // in the world's standalone list
    bool shapeDirty = false;
};

struct JointActor {
    Joint* joint = nullptr;
    std::unique_ptr<btGeneric6DofSpring2Constraint> c;
    btJointFeedback fb;
    BodyActor* a = nullptr;
    BodyActor* b = nullptr;
    size_t slot = 0;  // in the world's joint table
};

// Poses closer than this (metres) count as the same: a transform written back unchanged moves nothing.
constexpr float kPoseEpsilon = 1e-6f;
// Rotations whose quaternions' dot product is this close to 1 count as the same.
constexpr float kRotationEpsilon = 1e-7f;

inline bool SamePose(const btTransform& a, const btTransform& b) {
    if ((a.getOrigin() - b.getOrigin()).length2() > kPoseEpsilon * kPoseEpsilon) return false;
    const btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::abs(std::abs(qa.dot(qb)) - 1.f) < kRotationEpsilon;
}

inline BodyActor* AsBody(Actor* a) {
    return a && a->type == Actor::Type::Body ? static_cast<BodyActor*>(a) : nullptr;
}
inline Actor* ActorOf(const btCollisionObject* co) {
    return co ? static_cast<Actor*>(co->getUserPointer()) : nullptr;
}

// The collider an actor stands for; child is the compound index of a body's shape (-1: none).
Collider* ColliderOf(const Actor* a, int child);

// Records owned in one list, each knowing its slot so that removal is a swap with the last.
template <class T>
class RecordTable {
  public:
    T* Add(std::unique_ptr<T> r) {
        DEMOLAB_ASSERT(r, "a null record added to a table");
        r->slot = items_.size();
        items_.push_back(std::move(r));
        return items_.back().get();
    }
    // Frees the record; pointers to it must be gone by now.
    void Remove(T* r) {
        DEMOLAB_ASSERT(r && r->slot < items_.size() && items_[r->slot].get() == r,
                       "a record removed from a table that does not hold it");
        const size_t i = r->slot;
        items_[i] = std::move(items_.back());
        items_[i]->slot = i;
        items_.pop_back();
    }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    T* operator[](size_t i) const { return items_[i].get(); }
    void clear() { items_.clear(); }

    // Iterates as raw pointers, so loops read `for (T* r : table)`.
    struct Iter {
        typename std::vector<std::unique_ptr<T>>::const_iterator it;
        T* operator*() const { return it->get(); }
        Iter& operator++() {
            ++it;
            return *this;
        }
        bool operator!=(const Iter& o) const { return it != o.it; }
    };
    Iter begin() const { return {items_.begin()}; }
    Iter end() const { return {items_.end()}; }

  private:
    std::vector<std::unique_ptr<T>> items_;
};

}  // namespace detail
}  // namespace demolab
