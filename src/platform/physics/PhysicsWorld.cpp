#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <glm/geometric.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collision.h"
#include "platform/physics/TightHullShape.h"

namespace demolab {

using namespace detail;

namespace {

constexpr float kHullMargin = 0.02f;
constexpr float kPoseEpsilon = 1e-6f;

BodyActor* AsBody(Actor* a) {
    return a && a->type == Actor::Type::Body ? static_cast<BodyActor*>(a) : nullptr;
}
Actor* ActorOf(const btCollisionObject* co) {
    return static_cast<Actor*>(co->getUserPointer());
}

// Square roots, because Bullet multiplies the two materials' values: equal materials keep their value.
float Combined(float v) {
    return std::sqrt(std::max(0.f, v));
}

bool SamePose(const btTransform& a, const btTransform& b) {
    if ((a.getOrigin() - b.getOrigin()).length2() > kPoseEpsilon * kPoseEpsilon) return false;
    const btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::abs(std::abs(qa.dot(qb)) - 1.f) < 1e-7f;
}

Vector3 Abs(const Vector3& v) {
    return Vector3(std::abs(v.x), std::abs(v.y), std::abs(v.z));
}
float MaxComp(const Vector3& v) {
    return std::max(v.x, std::max(v.y, v.z));
}

void CallSafely(const char* what, const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(std::string(what) + " threw: " + e.what());
    } catch (...) {
        Log::Error(std::string(what) + " threw an exception");
    }
}

}  // namespace

namespace detail {

btTransform PoseOf(const Transform* t) {
    return btTransform(ToBt(t->rotation()), ToBt(t->position()));
}

bool Actor::dynamic() const {
    return body && !body->rb->isKinematic();
}

void BodyMotionState::getWorldTransform(btTransform& t) const {
    t = owner->target;
}
void BodyMotionState::setWorldTransform(const btTransform&) {
    owner->world->MarkMoved(owner);
}

}  // namespace detail

// ---------------------------------------------------------------- world

PhysicsWorld::PhysicsWorld(Scene* scene) : scene_(scene) {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<BoundedDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                    config_.get());
    world_->setGravity(ToBt(g_gravity));
    // Static colliders never move by themselves: only active objects need new bounds each step.
    world_->setForceUpdateAllAabbs(false);
    world_->getSolverInfo().m_numIterations = std::max(1, Physics::defaultSolverIterations);
    dispatcher_->setNearCallback(&BoundsCheckedNearCallback);
    filter_.w = this;
    world_->getPairCache()->setOverlapFilterCallback(&filter_);
    placeholder_ = std::make_unique<btSphereShape>(0.05f);
    moved_.reserve(1024);
}

PhysicsWorld::~PhysicsWorld() {
    // The scene destroys its objects first; whatever is left (components never disabled) goes here.
    for (JointActor* j : joints_) {
        world_->removeConstraint(j->c.get());
        if (Joint* jc = j->joint) jc->actor_ = nullptr;
        delete j;
    }
    joints_.clear();
    for (ColliderActor* a : standalone_) world_->removeCollisionObject(a->own.get());
    for (BodyActor* b : bodies_)
        if (b->inWorld) world_->removeRigidBody(b->rigid.get());
    for (auto& [id, a] : alive_) {
        if (a->type == Actor::Type::Body) {
            auto* b = static_cast<BodyActor*>(a);
            b->rb->actor_ = nullptr;
            delete b;
        } else {
            auto* c = static_cast<ColliderActor*>(a);
            c->col->actor_ = nullptr;
            delete c;
        }
    }
    alive_.clear();
}

PhysicsWorld* PhysicsWorld::Get(Scene* scene, bool create) {
    if (!scene) return nullptr;
    if (PhysicsBackend* b = scene->physics()) return dynamic_cast<PhysicsWorld*>(b);
    if (!create) return nullptr;
    auto w = std::make_unique<PhysicsWorld>(scene);
    PhysicsWorld* raw = w.get();
    scene->AdoptPhysics(std::move(w));
    return raw;
}

PhysicsWorld* PhysicsWorld::Of(const Component* c, bool create) {
    if (!c || !c->gameObject()) return nullptr;
    return Get(c->gameObject()->scene(), create);
}

void PhysicsWorld::SetGravity(const Vector3& g) {
    world_->setGravity(ToBt(g));
    for (BodyActor* b : bodies_) {
        ApplyBodySettings(b);
        if (b->rb->useGravity()) b->rigid->activate();
    }
}

void PhysicsWorld::LayerMatrixChanged() {
    for (BodyActor* b : bodies_)
        if (b->inWorld) Refresh(b->rigid.get());
    for (ColliderActor* a : standalone_) Refresh(a->own.get());
}

float PhysicsWorld::DampingFor(float drag) const {
    // Bullet scales velocity by (1 - d)^dt per step; we want 1 / (1 + drag * dt).
    const float dt = dampingDt_ > 0 ? dampingDt_ : (Time::fixedDeltaTime > 0 ? Time::fixedDeltaTime : 0.02f);
    if (drag <= 0) return 0.f;
    const float keep = std::pow(1.f + drag * dt, -1.f / dt);
    return std::clamp(1.f - keep, 0.f, 1.f);
}

void PhysicsWorld::Refresh(btCollisionObject* co) {
    if (!co || !co->getBroadphaseHandle()) return;
    world_->refreshBroadphaseProxy(co);
    world_->updateSingleAabb(co);
}

// ---------------------------------------------------------------- filtering

bool PhysicsWorld::Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    const Actor* a = o0 ? ActorOf(o0) : nullptr;
    const Actor* b = o1 ? ActorOf(o1) : nullptr;
    if (!a || !b) {
        return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) &&
               (p1->m_collisionFilterGroup & p0->m_collisionFilterMask);
    }
    return w->ShouldCollide(a, b);
}

bool PhysicsWorld::ShouldCollide(const Actor* a, const Actor* b) const {
    if (!a->solid || !b->solid) return false;
    if (a->body && a->body == b->body) return false;  // parts of one body
    if (a->trigger || b->trigger) {
        if (!a->body && !b->body) return false;  // two static volumes report nothing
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

bool PhysicsWorld::IsIgnored(const Collider* a, const Collider* b) const {
    if (a > b) std::swap(a, b);
    return ignored_.count({a, b}) > 0;
}

void PhysicsWorld::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    if (!a || !b || a == b) return;
    const Collider* x = a < b ? a : b;
    const Collider* y = a < b ? b : a;
    const bool had = ignored_.count({x, y}) > 0;
    if (had == ignore) return;
    auto flag = [&](Collider* c) {
        if (!c->actor_) return;
        Actor* act = c->actor_->own ? static_cast<Actor*>(c->actor_) : static_cast<Actor*>(c->actor_->body);
        if (act) act->ignoreListed = true;
    };
    if (ignore) {
        ignored_.insert({x, y});
        ++ignoreCount_[a];
        ++ignoreCount_[b];
        flag(a);
        flag(b);
    } else {
        ignored_.erase({x, y});
        if (--ignoreCount_[a] <= 0) ignoreCount_.erase(a);
        if (--ignoreCount_[b] <= 0) ignoreCount_.erase(b);
    }
    // Existing pairs were made under the old rule: find them again.
    auto objOf = [](Collider* c) -> btCollisionObject* {
        if (!c->actor_) return nullptr;
        if (c->actor_->own) return c->actor_->own.get();
        return c->actor_->body ? c->actor_->body->rigid.get() : nullptr;
    };
    Refresh(objOf(a));
}

void PhysicsWorld::ColliderDestroyed(Collider* c) {
    auto it = ignoreCount_.find(c);
    if (it == ignoreCount_.end()) return;
    std::erase_if(ignored_, [c](const auto& p) { return p.first == c || p.second == c; });
    ignoreCount_.erase(it);
    // Counts of the partners are only hints for the fast path; leave them.
}

// ---------------------------------------------------------------- shapes

size_t PhysicsWorld::ShapeKeyHash::operator()(const ShapeKey& k) const {
    size_t h = std::hash<uint64_t>()(k.source) ^ (size_t(k.kind) << 56) ^ (size_t(k.flags) << 48);
    for (float f : k.v) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        h = h * 1000003u ^ bits;
    }
    return h;
}

namespace {

void GatherPoints(const MeshCollider* m, const Vector3& scale, btAlignedObjectArray<btVector3>& out) {
    if (m->hullPoints() && !m->hullPoints()->empty()) {
        for (const Vector3& p : *m->hullPoints()) out.push_back(ToBt(p * scale));
    } else if (m->sharedMesh()) {
        for (const Vector3& p : m->sharedMesh()->positions) out.push_back(ToBt(p * scale));
    }
}

ShapePtr MakeHull(const MeshCollider* m, const Vector3& scale) {
    btAlignedObjectArray<btVector3> pts;
    GatherPoints(m, scale, pts);
    if (pts.size() < 1) return nullptr;
    auto s = std::make_shared<Shape>();
    std::unique_ptr<TightHullShape> hull;
    if (pts.size() > 24) {
        // Keep only the hull's corners: fewer support points, faster contacts.
        btConvexHullComputer conv;
        conv.compute(&pts[0].x(), sizeof(btVector3), pts.size(), 0.f, 0.f);
        if (conv.vertices.size() >= 4) {
            hull = std::make_unique<TightHullShape>(&conv.vertices[0].x(), conv.vertices.size(),
                                                    sizeof(btVector3));
        }
    }
    if (!hull) hull = std::make_unique<TightHullShape>(&pts[0].x(), pts.size(), sizeof(btVector3));
    hull->setMargin(kHullMargin);
    hull->recalcLocalAabb();
    s->shape = std::move(hull);
    s->points = m->hullPoints();
    s->mesh = m->sharedMesh();
    return s;
}

ShapePtr MakeTriangles(const MeshCollider* m, const Vector3& scale) {
    const MeshPtr& mesh = m->sharedMesh();
    if (!mesh || mesh->positions.empty()) return nullptr;
    auto s = std::make_shared<Shape>();
    s->triangles = std::make_unique<btTriangleMesh>(true, false);
    for (const auto& sub : mesh->submeshes)
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            if (sub[i] >= mesh->positions.size() || sub[i + 1] >= mesh->positions.size() ||
                sub[i + 2] >= mesh->positions.size())
                continue;
            s->triangles->addTriangle(ToBt(mesh->positions[sub[i]] * scale),
                                      ToBt(mesh->positions[sub[i + 1]] * scale),
                                      ToBt(mesh->positions[sub[i + 2]] * scale), false);
        }
    if (s->triangles->getNumTriangles() == 0) return nullptr;
    s->shape = std::make_unique<btBvhTriangleMeshShape>(s->triangles.get(), true);
    s->mesh = mesh;
    s->concave = true;
    return s;
}

}  // namespace

ShapePtr PhysicsWorld::ShapeFor(Collider* c, const Vector3& scaleIn, bool movingBody, btTransform& local) {
    const Vector3 scale = scaleIn;
    const Vector3 as = Abs(scale);
    ShapeKey key{};
    key.kind = static_cast<uint8_t>(c->kind());
    local.setIdentity();
    switch (c->kind()) {
        case Collider::Kind::Box: {
            auto* b = static_cast<BoxCollider*>(c);
            const Vector3 half = Abs(b->size() * as) * 0.5f;
            key.v[0] = half.x, key.v[1] = half.y, key.v[2] = half.z;
            local.setOrigin(ToBt(b->center() * scale));
            break;
        }
        case Collider::Kind::Sphere: {
            auto* s = static_cast<SphereCollider*>(c);
            key.v[0] = std::abs(s->radius()) * MaxComp(as);
            local.setOrigin(ToBt(s->center() * scale));
            break;
        }
        case Collider::Kind::Capsule: {
            auto* cap = static_cast<CapsuleCollider*>(c);
            const int axis = std::clamp(cap->direction(), 0, 2);
            const float axisScale = as[axis];
            const float radiusScale = std::max(as[(axis + 1) % 3], as[(axis + 2) % 3]);
            key.v[0] = std::abs(cap->radius()) * radiusScale;
            key.v[1] = std::abs(cap->height()) * axisScale;
            key.flags = static_cast<uint8_t>(axis);
            local.setOrigin(ToBt(cap->center() * scale));
            break;
        }
        case Collider::Kind::Mesh: {
            auto* m = static_cast<MeshCollider*>(c);
            const bool usePoints = m->hullPoints() && !m->hullPoints()->empty();
            bool convex = m->convex() || usePoints;
            if (!convex && movingBody) {
                if (!c->warned_) {
                    c->warned_ = true;
                    Log::Warning("MeshCollider on '" + c->name() +
                                 "' is not convex; a moving body collides with its convex hull");
                }
                convex = true;
            }
            key.flags = convex ? 1 : 0;
            key.source = usePoints ? reinterpret_cast<uint64_t>(m->hullPoints().get())
                                   : (m->sharedMesh() ? m->sharedMesh()->id : 0);
            key.v[0] = scale.x, key.v[1] = scale.y, key.v[2] = scale.z;
            if (key.source == 0) {
                if (!c->warned_) {
                    c->warned_ = true;
                    Log::Warning("MeshCollider on '" + c->name() + "' has no mesh; it collides with nothing");
                }
                return nullptr;
            }
            break;
        }
    }
    auto it = shapes_.find(key);
    if (it != shapes_.end())
        if (ShapePtr s = it->second.lock()) return s;

    ShapePtr made;
    switch (c->kind()) {
        case Collider::Kind::Box:
            made = std::make_shared<Shape>();
            made->shape = std::make_unique<btBoxShape>(
                btVector3(std::max(key.v[0], 1e-4f), std::max(key.v[1], 1e-4f), std::max(key.v[2], 1e-4f)));
            break;
        case Collider::Kind::Sphere:
            made = std::make_shared<Shape>();
            made->shape = std::make_unique<btSphereShape>(std::max(key.v[0], 1e-4f));
            break;
        case Collider::Kind::Capsule: {
            made = std::make_shared<Shape>();
            const float r = std::max(key.v[0], 1e-4f);
            const float h = std::max(0.f, key.v[1] - 2.f * r);
            if (key.flags == 0)
                made->shape = std::make_unique<btCapsuleShapeX>(r, h);
            else if (key.flags == 2)
                made->shape = std::make_unique<btCapsuleShapeZ>(r, h);
            else
                made->shape = std::make_unique<btCapsuleShape>(r, h);
            break;
        }
        case Collider::Kind::Mesh: {
            auto* m = static_cast<MeshCollider*>(c);
            made = key.flags ? MakeHull(m, scale) : MakeTriangles(m, scale);
            if (!made) {
                if (!c->warned_) {
                    c->warned_ = true;
                    Log::Warning("MeshCollider on '" + c->name() +
                                 "' has no usable geometry; it collides with nothing");
                }
                return nullptr;
            }
            break;
        }
    }
    if (shapes_.size() >= shapePruneAt_) {
        std::erase_if(shapes_, [](const auto& kv) { return kv.second.expired(); });
        shapePruneAt_ = std::max<size_t>(256, shapes_.size() * 2);
    }
    shapes_[key] = made;
    return made;
}

// ---------------------------------------------------------------- bodies

void PhysicsWorld::MarkDirty(BodyActor* b) {
    if (b->shapeDirty) return;
    b->shapeDirty = true;
    dirtyBodies_.push_back(b);
    pending_ = true;
}

void PhysicsWorld::MarkMoved(BodyActor* b) {
    if (b->moved) return;
    b->moved = true;
    moved_.push_back(b);
}

void PhysicsWorld::BodyEnabled(Rigidbody* rb) {
    pendingBodies_.push_back(rb);
    pending_ = true;
}

void PhysicsWorld::BodyDisabled(Rigidbody* rb) {
    if (rb->actor_) RemoveBody(rb->actor_);
}

void PhysicsWorld::ApplyBodySettings(BodyActor* b) {
    Rigidbody* rb = b->rb;
    btRigidBody* r = b->rigid.get();
    r->setDamping(DampingFor(rb->drag()), DampingFor(rb->angularDrag()));
    r->setGravity(rb->useGravity() && !rb->isKinematic() ? world_->getGravity() : btVector3(0, 0, 0));
    r->setAngularFactor(rb->freezeRotation() ? 0.f : 1.f);
    r->setSleepingThresholds(Physics::sleepLinearVelocity, Physics::sleepAngularVelocity);
    if (rb->collisionDetectionMode() != CollisionDetectionMode::Discrete && b->solid) {
        btVector3 mn, mx;
        r->getCollisionShape()->getAabb(btTransform::getIdentity(), mn, mx);
        const btVector3 ext = (mx - mn) * 0.5f;
        const float minExt = std::max(0.005f, std::min(ext.x(), std::min(ext.y(), ext.z())));
        r->setCcdMotionThreshold(minExt * 0.5f);
        r->setCcdSweptSphereRadius(minExt * 0.8f);
    } else {
        r->setCcdMotionThreshold(0.f);
        r->setCcdSweptSphereRadius(0.f);
    }
    for (JointActor* j : b->joints)
        if (j->c) {
            int n = j->a ? j->a->rb->solverIterations() : 0;
            if (j->b) n = std::max(n, j->b->rb->solverIterations());
            j->c->setOverrideNumSolverIterations(n > 0 ? n : -1);
        }
}

namespace {
void SetMassProps(btRigidBody* r, const Rigidbody* rb, bool solid) {
    if (rb->isKinematic()) {
        r->setMassProps(0.f, btVector3(0, 0, 0));
        r->setCollisionFlags((r->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                             btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        const float m = std::max(rb->mass(), 1e-6f);
        btVector3 inertia(0, 0, 0);
        if (solid && !r->getCollisionShape()->isConcave())
            r->getCollisionShape()->calculateLocalInertia(m, inertia);
        else
            inertia = btVector3(1, 1, 1) * (0.4f * m * 0.25f);
        r->setCollisionFlags(r->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        r->setMassProps(m, inertia);
    }
    r->updateInertiaTensor();
}
}  // namespace

void PhysicsWorld::CreateBody(Rigidbody* rb) {
    auto* b = new BodyActor();
    b->type = Actor::Type::Body;
    b->id = nextId_++;
    b->go = rb->gameObject();
    b->body = b;
    b->rb = rb;
    b->world = this;
    b->motion.owner = b;
    b->target = PoseOf(rb->transform());
    b->scale = rb->transform()->lossyScale();
    b->solid = false;
    btRigidBody::btRigidBodyConstructionInfo ci(std::max(rb->mass(), 1e-6f), &b->motion, placeholder_.get());
    b->rigid = std::make_unique<btRigidBody>(ci);
    b->co = b->rigid.get();
    b->rigid->setUserPointer(static_cast<Actor*>(b));
    b->rigid->setFlags(b->rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b->rigid->setFriction(Combined(0.6f));
    if (!rb->isKinematic()) {
        b->rigid->setLinearVelocity(ToBt(rb->velocity_));
        b->rigid->setAngularVelocity(ToBt(rb->angularVelocity_));
    }
    rb->actor_ = b;
    b->index = bodies_.size();
    bodies_.push_back(b);
    alive_[b->id] = b;
    // Colliders below it (down to other bodies) now belong to it; joints on it can be made.
    for (Collider* c : rb->GetComponentsInChildren<Collider>()) pendingColliders_.push_back(c);
    for (Joint* j : rb->gameObject()->GetComponents<Joint>()) pendingJoints_.push_back(j);
    MarkDirty(b);
}

void PhysicsWorld::RemoveBody(BodyActor* b) {
    // Joints first: Bullet must not keep a constraint on a body that left the world.
    while (!b->joints.empty()) RemoveJoint(b->joints.back(), true);
    for (ColliderActor* s : b->solids) {
        s->body = nullptr;
        s->col->actor_ = nullptr;
        pendingColliders_.push_back(s->col);
        alive_.erase(s->id);
        delete s;
    }
    b->solids.clear();
    b->shapeChildren.clear();
    while (!b->triggers.empty()) {
        ColliderActor* t = b->triggers.back();
        pendingColliders_.push_back(t->col);
        RemoveColliderActor(t);
    }
    pending_ = true;
    Rigidbody* rb = b->rb;
    if (!rb->isKinematic()) {
        rb->velocity_ = FromBt(b->rigid->getLinearVelocity());
        rb->angularVelocity_ = FromBt(b->rigid->getAngularVelocity());
    }
    if (b->inWorld) world_->removeRigidBody(b->rigid.get());
    std::erase(dirtyBodies_, b);
    if (b->kinematicActive) std::erase(kinematicActive_, b);
    if (b->moved) std::erase(moved_, b);
    bodies_[b->index] = bodies_.back();
    bodies_[b->index]->index = b->index;
    bodies_.pop_back();
    alive_.erase(b->id);
    rb->actor_ = nullptr;
    delete b;
}

void PhysicsWorld::RebuildBody(BodyActor* b) {
    b->shapeDirty = false;
    Rigidbody* rb = b->rb;
    const bool moving = !rb->isKinematic();
    const btTransform bodyPose = PoseOf(rb->transform());
    const btTransform inv = bodyPose.inverse();
    std::vector<ShapePtr> refs;
    refs.reserve(b->solids.size());
    btCollisionShape* shape = placeholder_.get();
    std::unique_ptr<btCompoundShape> compound;
    for (ColliderActor* s : b->solids) {
        const Vector3 sc = s->col->transform()->lossyScale();
        if (!s->shape || s->shapeDirty || sc != s->scale || (s->shape->concave && moving)) {
            ShapePtr fresh = ShapeFor(s->col, sc, moving, s->local);
            if (fresh) s->shape = fresh;
            s->scale = sc;
            s->shapeDirty = false;
        }
        refs.push_back(s->shape);
    }
    if (b->solids.size() == 1 && b->solids[0]->col->gameObject() == b->go &&
        b->solids[0]->local.getOrigin().length2() < 1e-12f) {
        shape = b->solids[0]->shape->shape.get();
        b->solids[0]->childIndex = 0;
    } else if (!b->solids.empty()) {
        compound =
            std::make_unique<btCompoundShape>(b->solids.size() > 8, static_cast<int>(b->solids.size()));
        int i = 0;
        for (ColliderActor* s : b->solids) {
            const btTransform childPose = inv * PoseOf(s->col->transform()) * s->local;
            compound->addChildShape(childPose, s->shape->shape.get());
            s->childIndex = i++;
        }
        shape = compound.get();
    }
    b->solid = !b->solids.empty();
    b->shapeChildren = b->solids;
    b->rigid->setCollisionShape(shape);
    b->compound = std::move(compound);
    b->shapeRefs = std::move(refs);
    b->scale = rb->transform()->lossyScale();
    if (b->solid) {
        const PhysicsMaterial& m = b->solids[0]->col->material();
        b->rigid->setFriction(Combined(m.friction));
        b->rigid->setRestitution(Combined(m.bounciness));
    }
    b->ignoreListed = false;
    for (ColliderActor* s : b->solids)
        if (ignoreCount_.count(s->col)) b->ignoreListed = true;
    SetMassProps(b->rigid.get(), rb, b->solid);
    ApplyBodySettings(b);
    if (!b->inWorld) {
        b->target = bodyPose;
        b->rigid->setWorldTransform(bodyPose);
        b->rigid->setInterpolationWorldTransform(bodyPose);
        world_->addRigidBody(b->rigid.get(), 1, -1);
        b->inWorld = true;
        if (rb->isKinematic()) b->rigid->setActivationState(ISLAND_SLEEPING);
    } else {
        Refresh(b->rigid.get());
        if (!rb->isKinematic()) b->rigid->activate(true);
    }
    world_->updateSingleAabb(b->rigid.get());
}

void PhysicsWorld::BodyKinematicChanged(Rigidbody* rb) {
    BodyActor* b = rb->actor_;
    if (!b || !b->inWorld) return;
    btRigidBody* r = b->rigid.get();
    if (rb->isKinematic()) {
        r->setLinearVelocity(btVector3(0, 0, 0));
        r->setAngularVelocity(btVector3(0, 0, 0));
    }
    SetMassProps(r, rb, b->solid);
    ApplyBodySettings(b);
    b->target = r->getWorldTransform();
    for (ColliderActor* s : b->solids)
        if (s->shape->concave) MarkDirty(b);
    Refresh(r);
    if (rb->isKinematic()) {
        r->setActivationState(ISLAND_SLEEPING);
    } else {
        r->forceActivationState(ACTIVE_TAG);
        r->activate(true);
        if (b->kinematicActive) {
            b->kinematicActive = false;
            std::erase(kinematicActive_, b);
        }
    }
}

void PhysicsWorld::BodyMassChanged(Rigidbody* rb) {
    if (BodyActor* b = rb->actor_) SetMassProps(b->rigid.get(), rb, b->solid);
}

void PhysicsWorld::BodySettingsChanged(Rigidbody* rb) {
    if (BodyActor* b = rb->actor_) ApplyBodySettings(b);
}

// ---------------------------------------------------------------- colliders

BodyActor* PhysicsWorld::FindBody(const Collider* c) const {
    for (const Transform* t = c->transform(); t; t = t->parent())
        for (Rigidbody* rb : t->gameObject()->GetComponents<Rigidbody>())
            if (rb->actor_ && rb->isActiveAndEnabled()) return rb->actor_;
    return nullptr;
}

void PhysicsWorld::ColliderEnabled(Collider* c) {
    pendingColliders_.push_back(c);
    pending_ = true;
}

void PhysicsWorld::ColliderDisabled(Collider* c) {
    if (c->actor_) RemoveColliderActor(c->actor_);
}

void PhysicsWorld::ColliderChanged(Collider* c, bool triggerChanged) {
    ColliderActor* a = c->actor_;
    if (!a) return;
    if (triggerChanged) {
        RemoveColliderActor(a);
    } else if (a->body && !a->own) {
        a->shapeDirty = true;
        MarkDirty(a->body);
        return;
    } else {
        a->shapeDirty = true;
    }
    pendingColliders_.push_back(c);
    pending_ = true;
}

void PhysicsWorld::UpdateCollider(Collider* c) {
    const bool want = c->isActiveAndEnabled();
    BodyActor* body = want ? FindBody(c) : nullptr;
    if (ColliderActor* a = c->actor_) {
        if (want && a->body == body && a->trigger == c->isTrigger()) {
            if (a->shapeDirty && a->own) ReshapeCollider(a);
            return;
        }
        RemoveColliderActor(a);
    }
    if (want) CreateColliderActor(c, body);
}

void PhysicsWorld::CreateColliderActor(Collider* c, BodyActor* body) {
    auto* a = new ColliderActor();
    a->type = Actor::Type::Collider;
    a->col = c;
    a->go = c->gameObject();
    a->trigger = c->isTrigger();
    a->body = body;
    a->scale = c->transform()->lossyScale();
    const bool moving = body && !body->rb->isKinematic();
    a->shape = ShapeFor(c, a->scale, moving && !a->trigger, a->local);
    if (!a->shape) {
        delete a;
        return;
    }
    a->id = nextId_++;
    c->actor_ = a;
    alive_[a->id] = a;
    if (body && !a->trigger) {
        body->solids.push_back(a);
        MarkDirty(body);
        return;
    }
    a->ignoreListed = ignoreCount_.count(c) > 0;
    a->own = std::make_unique<btCollisionObject>();
    btCollisionObject* co = a->own.get();
    a->co = co;
    co->setCollisionShape(a->shape->shape.get());
    co->setUserPointer(static_cast<Actor*>(a));
    co->setWorldTransform(PoseOf(c->transform()) * a->local);
    co->setFriction(Combined(c->material().friction));
    co->setRestitution(Combined(c->material().bounciness));
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (a->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    co->setCollisionFlags(flags);
    // Triggers stay awake so that they see sleeping and frozen bodies come and go; static
    // colliders sleep and cost nothing until something active touches them.
    co->forceActivationState(a->trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    world_->addCollisionObject(co, 1, -1);
    a->index = standalone_.size();
    standalone_.push_back(a);
    if (body) body->triggers.push_back(a);
}

void PhysicsWorld::RemoveColliderActor(ColliderActor* a) {
    if (a->own) {
        world_->removeCollisionObject(a->own.get());
        standalone_[a->index] = standalone_.back();
        standalone_[a->index]->index = a->index;
        standalone_.pop_back();
        if (a->body) std::erase(a->body->triggers, a);
    } else if (a->body) {
        std::erase(a->body->solids, a);
        auto& built = a->body->shapeChildren;
        std::replace(built.begin(), built.end(), a, static_cast<ColliderActor*>(nullptr));
        MarkDirty(a->body);
    }
    alive_.erase(a->id);
    a->col->actor_ = nullptr;
    delete a;
}

void PhysicsWorld::ReshapeCollider(ColliderActor* a) {
    a->shapeDirty = false;
    a->scale = a->col->transform()->lossyScale();
    ShapePtr s = ShapeFor(a->col, a->scale, false, a->local);
    if (!s) return;
    ShapePtr old = std::move(a->shape);
    a->shape = std::move(s);
    btCollisionObject* co = a->own.get();
    co->setCollisionShape(a->shape->shape.get());
    co->setWorldTransform(PoseOf(a->col->transform()) * a->local);
    // Cached contact algorithms know the old shape; the pairs themselves (and the trigger's
    // contacts as we count them) carry on.
    if (co->getBroadphaseHandle())
        world_->getPairCache()->cleanProxyFromPairs(co->getBroadphaseHandle(), dispatcher_.get());
    world_->updateSingleAabb(co);
}

void PhysicsWorld::PlaceStandalone(ColliderActor* a) {
    btCollisionObject* co = a->own.get();
    const btTransform pose = PoseOf(a->col->transform()) * a->local;
    if (SamePose(pose, co->getWorldTransform())) return;
    co->setWorldTransform(pose);
    world_->updateSingleAabb(co);
}

// ---------------------------------------------------------------- joints

void PhysicsWorld::JointEnabled(Joint* j) {
    pendingJoints_.push_back(j);
    pending_ = true;
}

void PhysicsWorld::JointDisabled(Joint* j) {
    if (j->actor_) RemoveJoint(j->actor_, false);
}

void PhysicsWorld::JointChanged(Joint* j) {
    if (j->actor_) RemoveJoint(j->actor_, false);
    if (j->isActiveAndEnabled()) {
        pendingJoints_.push_back(j);
        pending_ = true;
    }
}

void PhysicsWorld::RemoveJoint(JointActor* ja, bool requeue) {
    world_->removeConstraint(ja->c.get());
    if (ja->a) std::erase(ja->a->joints, ja);
    if (ja->b) std::erase(ja->b->joints, ja);
    joints_[ja->index] = joints_.back();
    joints_[ja->index]->index = ja->index;
    joints_.pop_back();
    if (ja->a) ja->a->rigid->activate();
    if (ja->b) ja->b->rigid->activate();
    Joint* j = ja->joint;
    j->actor_ = nullptr;
    if (requeue) {
        pendingJoints_.push_back(j);
        pending_ = true;
    }
    delete ja;
}

namespace {
btMatrix3x3 JointBasis(const Vector3& axisIn, const Vector3& secondaryIn) {
    Vector3 x = glm::length(axisIn) > 1e-6f ? glm::normalize(axisIn) : Vector3(1, 0, 0);
    Vector3 y = secondaryIn;
    Vector3 z = glm::cross(x, y);
    if (glm::length(z) < 1e-6f) {
        y = std::abs(x.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(0, 0, 1);
        z = glm::cross(x, y);
    }
    z = glm::normalize(z);
    y = glm::cross(z, x);
    return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}
float Rad(float deg) {
    return deg * SIMD_PI / 180.f;
}
}  // namespace

void PhysicsWorld::BuildJoint(Joint* j) {
    if (j->broken_ || j->actor_ || !j->isActiveAndEnabled()) return;
    Rigidbody* own = j->GetComponent<Rigidbody>();
    if (!own) {
        if (!j->warned_) {
            j->warned_ = true;
            Log::Warning("Joint on '" + j->name() + "' has no Rigidbody on its object; it holds nothing");
        }
        return;
    }
    BodyActor* A = own->actor_;
    if (!A) return;  // made when the body enters the world
    if (A->shapeDirty) RebuildBody(A);
    Rigidbody* other = j->connectedBody();
    BodyActor* B = other && other->isActiveAndEnabled() ? other->actor_ : nullptr;
    if (B == A) B = nullptr;
    if (B && B->shapeDirty) RebuildBody(B);

    const Transform* ta = own->transform();
    const Vector3 anchorWorld = ta->TransformPoint(j->anchor());
    btTransform frameA;
    frameA.setOrigin(ToBt(glm::inverse(ta->rotation()) * (anchorWorld - ta->position())));
    Vector3 secondary(0, 1, 0);
    if (j->kind() == Joint::Kind::Character) secondary = static_cast<CharacterJoint*>(j)->swingAxis();
    frameA.setBasis(JointBasis(j->axis(), secondary));
    const btTransform poseA = PoseOf(ta);
    const btTransform worldFrame = poseA * frameA;
    const btTransform poseB = B ? PoseOf(other->transform()) : btTransform::getIdentity();
    btTransform frameB = poseB.inverse() * worldFrame;
    if (j->autoConfigureConnectedAnchor() || (!B && other)) {
        // Held by the world when the connected body is gone: where it is now.
        if (j->autoConfigureConnectedAnchor())
            j->connectedAnchor_ = B ? other->transform()->InverseTransformPoint(anchorWorld) : anchorWorld;
    } else {
        const Vector3 target =
            B ? other->transform()->TransformPoint(j->connectedAnchor()) : j->connectedAnchor();
        frameB.setOrigin(poseB.inverse() * ToBt(target));
    }

    auto* ja = new JointActor();
    ja->joint = j;
    ja->a = A;
    ja->b = B;
    ja->c = std::make_unique<btGeneric6DofSpring2Constraint>(
        *A->rigid, B ? *B->rigid : btTypedConstraint::getFixedBody(), frameA, frameB, RO_XYZ);
    btGeneric6DofSpring2Constraint* c = ja->c.get();
    btVector3 linLo(0, 0, 0), linHi(0, 0, 0), angLo(0, 0, 0), angHi(0, 0, 0);
    if (j->kind() == Joint::Kind::Configurable) {
        auto* cj = static_cast<ConfigurableJoint*>(j);
        for (int i = 0; i < 3; ++i) {
            switch (cj->motion(i)) {
                case ConfigurableJointMotion::Locked:
                    break;
                case ConfigurableJointMotion::Limited:
                    linLo[i] = -cj->linearLimit();
                    linHi[i] = cj->linearLimit();
                    break;
                case ConfigurableJointMotion::Free:
                    linLo[i] = 1;
                    linHi[i] = -1;
                    break;
            }
        }
        const float lo[3] = {Rad(cj->lowAngularXLimit()), -Rad(cj->angularYLimit()),
                             -Rad(cj->angularZLimit())};
        const float hi[3] = {Rad(cj->highAngularXLimit()), Rad(cj->angularYLimit()),
                             Rad(cj->angularZLimit())};
        for (int i = 0; i < 3; ++i) {
            switch (cj->motion(3 + i)) {
                case ConfigurableJointMotion::Locked:
                    break;
                case ConfigurableJointMotion::Limited:
                    angLo[i] = lo[i];
                    angHi[i] = hi[i];
                    break;
                case ConfigurableJointMotion::Free:
                    angLo[i] = 1;
                    angHi[i] = -1;
                    break;
            }
        }
    } else if (j->kind() == Joint::Kind::Character) {
        auto* ch = static_cast<CharacterJoint*>(j);
        angLo = btVector3(Rad(ch->lowTwistLimit()), -Rad(ch->swing1Limit()), -Rad(ch->swing2Limit()));
        angHi = btVector3(Rad(ch->highTwistLimit()), Rad(ch->swing1Limit()), Rad(ch->swing2Limit()));
    }
    c->setLinearLowerLimit(linLo);
    c->setLinearUpperLimit(linHi);
    c->setAngularLowerLimit(angLo);
    c->setAngularUpperLimit(angHi);
    ja->fb = btJointFeedback();
    c->setJointFeedback(&ja->fb);
    c->enableFeedback(true);
    int iters = own->solverIterations();
    if (B) iters = std::max(iters, other->solverIterations());
    c->setOverrideNumSolverIterations(iters > 0 ? iters : -1);
    world_->addConstraint(c, !j->enableCollision());
    A->joints.push_back(ja);
    if (B) B->joints.push_back(ja);
    ja->index = joints_.size();
    joints_.push_back(ja);
    j->actor_ = ja;
    j->currentForce_ = Vector3(0.f);
    j->currentTorque_ = Vector3(0.f);
    A->rigid->activate();
    if (B) B->rigid->activate();
}

void PhysicsWorld::CheckJoints() {
    for (size_t i = 0; i < joints_.size();) {
        JointActor* ja = joints_[i];
        const bool solved = ja->a->rigid->isActive() || (ja->b && ja->b->rigid->isActive());
        if (!solved) {
            ++i;
            continue;
        }
        Joint* j = ja->joint;
        const btVector3 f = ja->fb.m_appliedForceBodyA;
        const btVector3 anchor = ja->c->getCalculatedTransformA().getOrigin();
        const btVector3 arm = anchor - ja->a->rigid->getCenterOfMassPosition();
        const btVector3 t = ja->fb.m_appliedTorqueBodyA - arm.cross(f);
        j->currentForce_ = FromBt(f);
        j->currentTorque_ = FromBt(t);
        const float fm = f.length(), tm = t.length();
        const bool overForce = fm > j->breakForce();
        if (overForce || tm > j->breakTorque()) {
            j->broken_ = true;
            breaks_.push_back({Ref<Joint>(j), overForce ? fm : tm});
            RemoveJoint(ja, false);  // swaps the last joint into slot i
            continue;
        }
        ++i;
    }
}

// ---------------------------------------------------------------- pending work

void PhysicsWorld::Flush() {
    if (!pending_) return;
    pending_ = false;
    for (size_t i = 0; i < pendingBodies_.size(); ++i) {
        Rigidbody* rb = pendingBodies_[i].get();
        if (rb && !rb->actor_ && rb->isActiveAndEnabled()) CreateBody(rb);
    }
    pendingBodies_.clear();
    for (size_t i = 0; i < pendingColliders_.size(); ++i)
        if (Collider* c = pendingColliders_[i].get()) UpdateCollider(c);
    pendingColliders_.clear();
    for (size_t i = 0; i < dirtyBodies_.size(); ++i) RebuildBody(dirtyBodies_[i]);
    dirtyBodies_.clear();
    for (size_t i = 0; i < pendingJoints_.size(); ++i)
        if (Joint* j = pendingJoints_[i].get()) BuildJoint(j);
    pendingJoints_.clear();
    // Building may have queued more (a joint rebuilding a body): settle it now.
    if (pending_) Flush();
}

// ---------------------------------------------------------------- stepping

void PhysicsWorld::SyncTransforms() {
    Flush();
    // Colliders first without clearing: a trigger may share its transform with a body.
    for (ColliderActor* a : standalone_) {
        Transform* t = a->col->transform();
        if (!t->hasChanged) continue;
        if (t->lossyScale() != a->scale) ReshapeCollider(a);
        PlaceStandalone(a);
    }
    for (BodyActor* b : bodies_) {
        Transform* t = b->rb->transform();
        if (!t->hasChanged) continue;
        t->hasChanged = false;
        if (t->lossyScale() != b->scale) RebuildBody(b);
        const btTransform pose = PoseOf(t);
        btRigidBody* r = b->rigid.get();
        if (b->rb->isKinematic()) {
            if (SamePose(pose, b->target) && SamePose(pose, r->getWorldTransform())) continue;
            b->target = pose;
            b->movedThisSync = true;
            r->setActivationState(ACTIVE_TAG);
            if (!b->kinematicActive) {
                b->kinematicActive = true;
                kinematicActive_.push_back(b);
            }
        } else {
            if (SamePose(pose, r->getWorldTransform())) continue;
            r->setWorldTransform(pose);
            r->setInterpolationWorldTransform(pose);
            b->target = pose;
            r->activate(true);
            world_->updateSingleAabb(r);
        }
    }
    for (ColliderActor* a : standalone_) a->col->transform()->hasChanged = false;
}

void PhysicsWorld::Step(float dt) {
    Flush();
    if (!(dt > 0)) return;
    if (dt != dampingDt_) {
        dampingDt_ = dt;
        for (BodyActor* b : bodies_)
            b->rigid->setDamping(DampingFor(b->rb->drag()), DampingFor(b->rb->angularDrag()));
    }
    for (BodyActor* b : bodies_) {
        const bool active = b->rigid->isActive();
        b->preVelocity = active ? b->rigid->getLinearVelocity() : btVector3(0, 0, 0);
        b->preAngularVelocity = active ? b->rigid->getAngularVelocity() : btVector3(0, 0, 0);
    }
    moved_.clear();
    const auto t0 = std::chrono::steady_clock::now();
    world_->stepSimulation(dt, 0, dt);
    stats_.lastStepMs =
        std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++stats_.steps;
    WriteBack();
    for (size_t i = 0; i < kinematicActive_.size();) {
        BodyActor* b = kinematicActive_[i];
        if (b->movedThisSync) {
            b->movedThisSync = false;
            ++i;
            continue;
        }
        // Came to rest: no velocity left to push with, and nothing to do until moved again.
        b->rigid->setLinearVelocity(btVector3(0, 0, 0));
        b->rigid->setAngularVelocity(btVector3(0, 0, 0));
        b->rigid->setActivationState(ISLAND_SLEEPING);
        b->kinematicActive = false;
        kinematicActive_[i] = kinematicActive_.back();
        kinematicActive_.pop_back();
    }
    CheckJoints();
    ProcessContacts();
}

void PhysicsWorld::WriteBack() {
    for (BodyActor* b : moved_) {
        b->moved = false;
        btRigidBody* r = b->rigid.get();
        const float maxW = b->rb->maxAngularVelocity();
        const btVector3 w = r->getAngularVelocity();
        if (maxW > 0 && w.length2() > maxW * maxW) r->setAngularVelocity(w * (maxW / w.length()));
        const btTransform& x = r->getWorldTransform();
        Transform* t = b->rb->transform();
        t->SetPositionAndRotation(FromBt(x.getOrigin()), FromBt(x.getRotation()));
        t->hasChanged = false;
        b->target = x;
        for (ColliderActor* trig : b->triggers) PlaceStandalone(trig);
    }
    moved_.clear();
}

// ---------------------------------------------------------------- contacts

Collider* PhysicsWorld::ColliderOf(const Actor* a, int child) const {
    if (!a) return nullptr;
    if (a->type == Actor::Type::Collider) return static_cast<const ColliderActor*>(a)->col;
    const auto& built = static_cast<const BodyActor*>(a)->shapeChildren;
    if (built.empty()) return nullptr;
    if (!static_cast<const BodyActor*>(a)->compound || child < 0 || child >= static_cast<int>(built.size()))
        child = 0;
    const ColliderActor* s = built[static_cast<size_t>(child)];
    return s ? s->col : nullptr;
}

bool PhysicsWorld::Accept(const Collider* c, int mask, bool triggers) const {
    if (!c) return false;
    if (c->isTrigger() && !triggers) return false;
    return LayerMask::Contains(mask, c->gameObject()->layer());
}

void PhysicsWorld::ProcessContacts() {
    cur_.clear();
    const int n = dispatcher_->getNumManifolds();
    int points = 0;
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int k = m->getNumContacts();
        if (k == 0) continue;
        Actor* a = ActorOf(m->getBody0());
        Actor* b = ActorOf(m->getBody1());
        if (!a || !b) continue;
        points += k;
        const btManifoldPoint& p = m->getContactPoint(0);
        int ca = -1, cb = -1;
        if (BodyActor* ba = AsBody(a); ba && ba->compound) ca = p.m_index0;
        if (BodyActor* bb = AsBody(b); bb && bb->compound) cb = p.m_index1;
        PairEntry e;
        e.swapped = a->id > b->id;
        e.key = e.swapped ? PairKey{b->id, a->id, cb, ca} : PairKey{a->id, b->id, ca, cb};
        e.manifold = i;
        e.trigger = a->trigger || b->trigger;
        cur_.push_back(e);
    }
    std::sort(cur_.begin(), cur_.end(), [](const PairEntry& x, const PairEntry& y) { return x.key < y.key; });
    stats_.contactPoints = points;
    // New pairs begin, vanished trigger pairs end (unless one side left the world).
    size_t i = 0, j = 0, pairs = 0;
    while (i < cur_.size() || j < prev_.size()) {
        if (j >= prev_.size() || (i < cur_.size() && cur_[i].key < prev_[j].key)) {
            size_t e = i + 1;
            while (e < cur_.size() && cur_[e].key == cur_[i].key) ++e;
            AddNewPair(&cur_[i], &cur_[e - 1] + 1);
            i = e;
            ++pairs;
        } else if (i >= cur_.size() || prev_[j].key < cur_[i].key) {
            if (prev_[j].trigger) {
                auto ia = alive_.find(prev_[j].key.a);
                auto ib = alive_.find(prev_[j].key.b);
                if (ia != alive_.end() && ib != alive_.end()) {
                    Collider* x = ColliderOf(ia->second, prev_[j].key.ca);
                    Collider* y = ColliderOf(ib->second, prev_[j].key.cb);
                    if (x && y) {
                        Event ev;
                        ev.kind = Event::TriggerExit;
                        ev.a = x;
                        ev.b = y;
                        events_.push_back(std::move(ev));
                    }
                }
            }
            do ++j;
            while (j < prev_.size() && prev_[j].key == prev_[j - 1].key);
        } else {
            const PairKey key = cur_[i].key;
            while (i < cur_.size() && cur_[i].key == key) ++i;
            while (j < prev_.size() && prev_[j].key == key) ++j;
            ++pairs;
        }
    }
    stats_.contacts = static_cast<int>(pairs);
    std::swap(prev_, cur_);
}

void PhysicsWorld::AddNewPair(const PairEntry* first, const PairEntry* last) {
    auto ia = alive_.find(first->key.a);
    auto ib = alive_.find(first->key.b);
    if (ia == alive_.end() || ib == alive_.end()) return;
    Actor* A = ia->second;
    Actor* B = ib->second;
    Collider* ca = ColliderOf(A, first->key.ca);
    Collider* cb = ColliderOf(B, first->key.cb);
    if (!ca || !cb) return;
    Event ev;
    ev.a = ca;
    ev.b = cb;
    if (first->trigger) {
        ev.kind = Event::TriggerEnter;
        events_.push_back(std::move(ev));
        return;
    }
    ev.kind = Event::CollisionEnter;
    BodyActor* ba = A->body;
    BodyActor* bb = B->body;
    if (ba) ev.ra = ba->rb;
    if (bb) ev.rb = bb->rb;
    const btVector3 va = ba ? ba->preVelocity : btVector3(0, 0, 0);
    const btVector3 vb = bb ? bb->preVelocity : btVector3(0, 0, 0);
    ev.relativeVelocity = FromBt(vb - va);
    // Velocity of a body's material at a point, from its motion before the step.
    auto pointVelocity = [](const BodyActor* body, const btVector3& at) {
        if (!body) return btVector3(0, 0, 0);
        const btVector3 arm = at - body->rigid->getCenterOfMassPosition();
        return body->preVelocity + body->preAngularVelocity.cross(arm);
    };
    btVector3 impulse(0, 0, 0);
    float approach = 0.f;
    for (const PairEntry* e = first; e != last; ++e) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(e->manifold);
        // Bullet's normal points from body1 towards body0; we want it towards A.
        const float towardsA = e->swapped ? -1.f : 1.f;
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            const btVector3 nrm = p.m_normalWorldOnB * towardsA;
            impulse += nrm * p.getAppliedImpulse();
            ContactPoint cp;
            cp.point = FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
            cp.normal = FromBt(nrm);
            cp.separation = p.getDistance();
            cp.impulse = p.getAppliedImpulse();
            ev.contacts.push_back(cp);
            // The normal points at A: B closing in on A moves along it.
            const btVector3 at = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
            approach = std::max(approach, (pointVelocity(bb, at) - pointVelocity(ba, at)).dot(nrm));
        }
    }
    ev.impulse = FromBt(impulse);
    ev.approachSpeed = approach;
    events_.push_back(std::move(ev));
}

template <class F>
void PhysicsWorld::ForRecipients(Collider* c, F&& f) {
    GameObject* own = c->gameObject();
    GameObject* bodyObj = nullptr;
    if (c->actor_ && c->actor_->body) bodyObj = c->actor_->body->rb->gameObject();
    Ref<GameObject> objs[2] = {own, bodyObj != own ? bodyObj : nullptr};
    for (auto& ref : objs) {
        GameObject* go = ref.get();
        if (!go || !go->activeInHierarchy()) continue;
        const size_t base = scratch_.size();
        for (auto& comp : go->components()) scratch_.push_back(comp.get());
        const size_t end = scratch_.size();
        for (size_t i = base; i < end; ++i) {
            Component* comp = scratch_[i].get();
            if (comp && ref.get() && ref->activeInHierarchy()) f(comp);
        }
        scratch_.resize(base);
    }
}

void PhysicsWorld::SendTrigger(Collider* to, Collider* other, bool enter) {
    Ref<Collider> otherRef(other);
    ForRecipients(to, [&](Component* comp) {
        Collider* o = otherRef.get();
        if (!o) return;
        CallSafely(enter ? "OnTriggerEnter" : "OnTriggerExit", [&] {
            if (enter)
                comp->OnTriggerEnter(o);
            else
                comp->OnTriggerExit(o);
        });
    });
}

void PhysicsWorld::SendCollision(Collider* to, const Collision& c) {
    // The report names the other side: once an earlier callback destroyed it, nobody else hears of it.
    Ref<Collider> other(c.collider);
    ForRecipients(to, [&](Component* comp) {
        if (other) CallSafely("OnCollisionEnter", [&] { comp->OnCollisionEnter(c); });
    });
}

void PhysicsWorld::Deliver(Event& e) {
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    if (!a || !b) return;
    if (e.kind != Event::CollisionEnter) {
        const bool enter = e.kind == Event::TriggerEnter;
        SendTrigger(a, b, enter);
        a = e.a.get();
        b = e.b.get();
        if (a && b) SendTrigger(b, a, enter);
        return;
    }
    auto build = [&](Collider* self, Collider* other, Rigidbody* otherBody, float sign) {
        Collision c;
        c.collider = other;
        c.rigidbody = otherBody;
        c.gameObject = other->gameObject();
        c.transform = otherBody ? otherBody->transform() : other->transform();
        c.relativeVelocity = e.relativeVelocity * sign;
        c.impulse = e.impulse * sign;
        c.approachSpeed = e.approachSpeed;
        c.contacts = e.contacts;
        for (ContactPoint& p : c.contacts) {
            p.normal *= sign;
            p.thisCollider = self;
            p.otherCollider = other;
        }
        return c;
    };
    {
        const Collision forA = build(a, b, e.rb.get(), 1.f);
        SendCollision(a, forA);
    }
    a = e.a.get();
    b = e.b.get();
    if (!a || !b) return;
    const Collision forB = build(b, a, e.ra.get(), -1.f);
    SendCollision(b, forB);
}

void PhysicsWorld::DispatchCallbacks() {
    if (dispatchingNow_) return;  // a callback stepped the world by hand: its events wait for us
    dispatchingNow_ = true;
    while (!events_.empty() || !breaks_.empty()) {
        std::swap(dispatching_, events_);
        std::swap(breaking_, breaks_);
        for (Event& e : dispatching_) Deliver(e);
        dispatching_.clear();
        for (BreakEvent& br : breaking_) {
            Joint* j = br.joint.get();
            if (!j) continue;
            Ref<GameObject> go(j->gameObject());
            if (go && go->activeInHierarchy()) {
                const size_t base = scratch_.size();
                for (auto& comp : go->components()) scratch_.push_back(comp.get());
                const size_t end = scratch_.size();
                for (size_t i = base; i < end; ++i)
                    if (auto* h = dynamic_cast<IJointBreakHandler*>(scratch_[i].get()))
                        CallSafely("OnJointBreak", [&] { h->OnJointBreak(br.force); });
                scratch_.resize(base);
            }
            if (Joint* still = br.joint.get())
                if (Scene* s = still->gameObject()->scene()) s->Destroy(still);
        }
        breaking_.clear();
    }
    dispatchingNow_ = false;
}

// ---------------------------------------------------------------- stats

void PhysicsWorld::BodiesOutside(const Bounds& box, std::vector<Rigidbody*>& out) const {
    for (const BodyActor* b : bodies_) {
        // Bodies Bullet gave up on (DISABLE_SIMULATION after flying off) count as moving.
        if (!b->inWorld || b->rb->isKinematic() || b->rigid->getActivationState() == ISLAND_SLEEPING) continue;
        // A position that is no number is outside every box: Contains is false for it.
        if (!box.Contains(FromBt(b->rigid->getWorldTransform().getOrigin()))) out.push_back(b->rb);
    }
}

PhysicsStats PhysicsWorld::Stats() const {
    PhysicsStats s = stats_;
    s.dynamicBodies = s.kinematicBodies = s.sleepingBodies = 0;
    for (const BodyActor* b : bodies_) {
        if (b->rb->isKinematic()) {
            ++s.kinematicBodies;
        } else {
            ++s.dynamicBodies;
            if (b->rigid->getActivationState() == ISLAND_SLEEPING) ++s.sleepingBodies;
        }
    }
    s.staticColliders = s.triggers = 0;
    for (const ColliderActor* a : standalone_) {
        if (a->trigger) ++s.triggers;
        if (!a->body) ++s.staticColliders;
    }
    s.joints = static_cast<int>(joints_.size());
    s.broadphasePairs = world_->getPairCache()->getNumOverlappingPairs();
    s.manifolds = dispatcher_->getNumManifolds();
    s.sharedShapes = 0;
    for (const auto& kv : shapes_)
        if (!kv.second.expired()) ++s.sharedShapes;
    return s;
}

}  // namespace demolab
