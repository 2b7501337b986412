// The world's table of bodies and colliders: records made when a component enters the world,
// rebuilt when its shape changes, removed at once when it leaves.
#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"

namespace demolab {

using namespace detail;

namespace {

// Smallest mass Bullet is given for a dynamic body, kilograms: zero would make it static.
constexpr float kMinMass = 1e-6f;
// Inertia factor of bodies whose shape gives none (no collider, or triangles): that of a solid
// sphere of radius 0.5 m, I = 0.4 m r^2.
constexpr float kFallbackInertia = 0.4f * 0.25f;
// Friction of a body before its colliders are known, the default material's.
constexpr float kDefaultFriction = 0.6f;
// Continuous collision: the smallest half extent (metres) of a body that sweeps, the motion in a
// step above which it sweeps (a share of that half extent) and the swept sphere's radius (likewise).
constexpr float kMinCcdExtent = 0.005f;
constexpr float kCcdMotionShare = 0.5f;
constexpr float kCcdSphereShare = 0.8f;
// A single collider this close to the body's origin (metres squared) is the body's shape itself.
constexpr float kOnOriginSq = 1e-12f;
// Bodies with more solid colliders than this get a compound with its own bounding tree.
constexpr size_t kCompoundTreeAbove = 8;

// Square roots, because Bullet multiplies the two materials' values: equal materials keep their value.
float Combined(float v) {
    // Bullet's product of two such roots is the geometric mean of the materials: 0.4 against 0.9
    // gives 0.6, and a zero on either side gives zero. Negative input counts as zero, so the root
    // is never NaN.
    return std::sqrt(std::max(0.f, v));
}

// Needs the final collision shape on the body, since inertia may be computed from it. A non-zero
// tensor set on the Rigidbody wins, then the shape's own inertia, then the fallback.
void SetMassProps(btRigidBody* r, const Rigidbody* rb, bool solid) {
    if (rb->isKinematic()) {
        r->setMassProps(0.f, btVector3(0, 0, 0));
        // Must follow setMassProps, because a mass of zero makes Bullet set the static flag.
        // Swapping it for the kinematic flag keeps the body among Bullet's non-static ones, so it
        // can later turn dynamic without being added again.
        r->setCollisionFlags((r->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                             btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        const float m = std::max(rb->mass(), kMinMass);
        // With the fallback, a 10 kg body gets 0.1 * 10 = 1 kg m^2 on each axis. Leaving zero here
        // would matter: Bullet treats zero inertia as an axis that cannot turn.
        btVector3 inertia(0, 0, 0);
        if (const Vector3& given = rb->inertiaTensor(); given != Vector3(0.f))
            inertia = btVector3(given.x, given.y, given.z);
        else if (solid && !r->getCollisionShape()->isConcave())
            r->getCollisionShape()->calculateLocalInertia(m, inertia);
        else
            inertia = btVector3(1, 1, 1) * (kFallbackInertia * m);
        r->setCollisionFlags(r->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        r->setMassProps(m, inertia);
    }
    r->updateInertiaTensor();
}

}  // namespace

// ---------------------------------------------------------------- bodies

void PhysicsWorld::MarkDirty(BodyActor* b) {
    // The flag keeps each body in the list at most once, however many of its colliders change;
    // RebuildBody clears it.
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
    if (BodyActor* b = rb->actorInternal()) RemoveBody(b);
}

// Copies the Rigidbody's settings to Bullet. Run it after the shape and the mass are set: the
// sweep sizes come from the shape, and Bullet turns gravity into a force using the current mass.
void PhysicsWorld::ApplyBodySettings(BodyActor* b) {
    Rigidbody* rb = b->rb;
    btRigidBody* r = b->rigid.get();
    r->setDamping(DampingFor(rb->drag()), DampingFor(rb->angularDrag()));
    // Each body carries its own gravity, as CreateBody switches off the world's for it. This is
    // what lets one body float while others fall.
    r->setGravity(rb->useGravity() && !rb->isKinematic() ? world_->getGravity() : btVector3(0, 0, 0));
    r->setAngularFactor(rb->freezeRotation() ? 0.f : 1.f);
    r->setSleepingThresholds(Physics::sleepLinearVelocity, Physics::sleepAngularVelocity);
    if (rb->collisionDetectionMode() != CollisionDetectionMode::Discrete && b->solid) {
        btVector3 mn, mx;
        r->getCollisionShape()->getAabb(btTransform::getIdentity(), mn, mx);
        const btVector3 ext = (mx - mn) * 0.5f;
        // The thinnest side decides, as that is where a fast body slips through. Half extents 0.5,
        // 0.1 and 0.3 give 0.1: it sweeps when a step moves it more than 0.05 m, with a sphere of
        // radius 0.08 m.
        const float minExt = std::max(kMinCcdExtent, std::min(ext.x(), std::min(ext.y(), ext.z())));
        r->setCcdMotionThreshold(minExt * kCcdMotionShare);
        r->setCcdSweptSphereRadius(minExt * kCcdSphereShare);
    } else {
        // A threshold of zero turns sweeping off in Bullet. Bodies with only the placeholder shape
        // end up here too, whatever their mode.
        r->setCcdMotionThreshold(0.f);
        r->setCcdSweptSphereRadius(0.f);
    }
    for (JointActor* j : b->joints)
        if (j->c) {
            // A joint takes the larger request of its two bodies, a missing body counting as zero:
            // 6 and 20 give 20. With no request, -1 tells Bullet to use the world's own count.
            int n = j->a ? j->a->rb->solverIterations() : 0;
            if (j->b) n = std::max(n, j->b->rb->solverIterations());
            j->c->setOverrideNumSolverIterations(n > 0 ? n : -1);
        }
}

// Makes the record and the Bullet body but does not add it to the Bullet world. It holds the
// placeholder shape until RebuildBody, asked for by MarkDirty at the end, gives it its real shape
// and mass and adds it.
void PhysicsWorld::CreateBody(Rigidbody* rb) {
    DEMOLAB_ASSERT(!rb->actorInternal(), "a body entered the world twice");
    BodyActor* b = bodies_.Add(std::make_unique<BodyActor>());
    b->type = Actor::Type::Body;
    b->id = nextId_++;
    b->go = rb->gameObject();
    b->body = b;
    b->rb = rb;
    b->world = this;
    // The owner and the pose are filled in before the btRigidBody is made, because its constructor
    // already reads the motion state.
    b->motion.owner = b;
    b->target = PoseOf(rb->transform());
    b->scale = rb->transform()->lossyScale();
    b->solid = false;
    btRigidBody::btRigidBodyConstructionInfo ci(std::max(rb->mass(), kMinMass), &b->motion,
                                                placeholder_.get());
    b->rigid = std::make_unique<btRigidBody>(ci);
    b->co = b->rigid.get();
    b->rigid->setUserPointer(static_cast<Actor*>(b));
    // Without this flag addRigidBody would overwrite the gravity that ApplyBodySettings has set
    // just before.
    b->rigid->setFlags(b->rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b->rigid->setFriction(Combined(kDefaultFriction));
    if (!rb->isKinematic()) {
        // Not in the world yet, so these are the velocities it kept.
        b->rigid->setLinearVelocity(ToBt(rb->velocity()));
        b->rigid->setAngularVelocity(ToBt(rb->angularVelocity()));
    }
    rb->SetActorInternal(b);
    alive_[b->id] = b;
    // Colliders below it (down to other bodies) now belong to it; joints on it can be made.
    for (Collider* c : rb->GetComponentsInChildren<Collider>()) pendingColliders_.push_back(c);
    for (Joint* j : rb->gameObject()->GetComponents<Joint>()) pendingJoints_.push_back(j);
    MarkDirty(b);
}

// Takes apart everything that points at the record before the record is freed. Colliders and
// joints are queued again, so they can join a body further up or stand alone.
void PhysicsWorld::RemoveBody(BodyActor* b) {
    // Joints first: Bullet must not keep a constraint on a body that left the world.
    while (!b->joints.empty()) RemoveJoint(b->joints.back(), true);
    // Solids have no Bullet object of their own, so their records are dropped here directly.
    // RemoveColliderActor would erase from this list during the loop and mark the dying body
    // dirty.
    for (ColliderActor* s : b->solids) {
        s->body = nullptr;
        s->col->SetActorInternal(nullptr);
        pendingColliders_.push_back(s->col);
        alive_.erase(s->id);
        colliders_.Remove(s);
    }
    b->solids.clear();
    b->shapeChildren.clear();
    while (!b->triggers.empty()) {
        // Triggers do have their own Bullet object, so they take the full path, which also erases
        // them from this list and so ends the loop. The collider is queued first, as the record is
        // gone after the call.
        ColliderActor* t = b->triggers.back();
        pendingColliders_.push_back(t->col);
        RemoveColliderActor(t);
    }
    pending_ = true;
    Rigidbody* rb = b->rb;
    DEMOLAB_ASSERT(rb->actorInternal() == b, "a body record that its body does not know");
    const bool keepVelocity = !rb->isKinematic();
    const Vector3 v = FromBt(b->rigid->getLinearVelocity());
    const Vector3 w = FromBt(b->rigid->getAngularVelocity());
    rb->SetActorInternal(nullptr);
    // Out of the world the body keeps its velocities for when it comes back.
    if (keepVelocity) {
        rb->set_velocity(v);
        rb->set_angularVelocity(w);
    }
    if (b->inWorld) world_->removeRigidBody(b->rigid.get());
    // These lists hold plain pointers into the table, so the body must leave them before its
    // record is removed.
    std::erase(dirtyBodies_, b);
    if (b->kinematicActive) std::erase(kinematicActive_, b);
    if (b->moved) std::erase(moved_, b);
    alive_.erase(b->id);
    bodies_.Remove(b);
}

// Builds the body's shape from its solid colliders, then mass and settings that depend on it, and
// adds the body to the Bullet world the first time. Old shapes stay alive until Bullet has been
// given the new one.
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
        // A shape is fetched again only if it is missing, was changed, has a new scale, or is
        // concave under a dynamic body, since Bullet does not simulate moving triangle meshes. If
        // the cache has none to give, the collider keeps its old one.
        if (!s->shape || s->shapeDirty || sc != s->scale || (s->shape->concave && moving)) {
            ShapePtr fresh = shapes_.ShapeFor(s->col, sc, moving, s->local);
            if (fresh) s->shape = fresh;
            s->scale = sc;
            s->shapeDirty = false;
        }
        refs.push_back(s->shape);
    }
    // One collider on the body's own object, within 1e-6 m of its origin, needs no compound, which
    // spares Bullet a level of indirection.
    if (b->solids.size() == 1 && b->solids[0]->col->gameObject() == b->go &&
        b->solids[0]->local.getOrigin().length2() < kOnOriginSq) {
        shape = b->solids[0]->shape->shape.get();
        b->solids[0]->childIndex = 0;
    } else if (!b->solids.empty()) {
        compound = std::make_unique<btCompoundShape>(b->solids.size() > kCompoundTreeAbove,
                                                     static_cast<int>(b->solids.size()));
        int i = 0;
        for (ColliderActor* s : b->solids) {
            // Collider pose relative to the body. Unrotated, with the body at x = 5, the
            // collider's object at x = 7 and a local offset of 1, the child sits at x = 3.
            const btTransform childPose = inv * PoseOf(s->col->transform()) * s->local;
            compound->addChildShape(childPose, s->shape->shape.get());
            s->childIndex = i++;
        }
        shape = compound.get();
    }
    b->solid = !b->solids.empty();
    // A snapshot in the order of the compound's children, so a child index from Bullet finds its
    // collider even when solids changes before the next rebuild.
    b->shapeChildren = b->solids;
    // Bullet gets the new shape before the next two lines release the old compound and the old
    // references. The compound holds only raw pointers to its children; shapeRefs keeps them
    // alive, even after a collider's record is removed.
    b->rigid->setCollisionShape(shape);
    b->compound = std::move(compound);
    b->shapeRefs = std::move(refs);
    b->scale = rb->transform()->lossyScale();
    if (b->solid) {
        // A Bullet body has a single friction and restitution, so the first solid collider's
        // material speaks for the whole body.
        const PhysicsMaterial& m = b->solids[0]->col->material();
        b->rigid->setFriction(Combined(m.friction));
        b->rigid->setRestitution(Combined(m.bounciness));
    }
    b->ignoreListed = false;
    for (ColliderActor* s : b->solids)
        if (filter_.Listed(s->col)) b->ignoreListed = true;
    SetMassProps(b->rigid.get(), rb, b->solid);
    ApplyBodySettings(b);
    if (!b->inWorld) {
        b->target = bodyPose;
        // The transform may have moved since CreateBody, so the pose is taken afresh. The
        // interpolation pose is set as well, or write-back could start from the old place.
        b->rigid->setWorldTransform(bodyPose);
        b->rigid->setInterpolationWorldTransform(bodyPose);
        // Mass and flags are already set, as Bullet sorts bodies into static and non-static when
        // they are added. Group 1 with mask -1 excludes nothing; layers and ignored pairs are left
        // to the collision filter.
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
    BodyActor* b = rb->actorInternal();
    // A body still waiting for its first rebuild needs nothing here: RebuildBody reads the
    // kinematic state itself.
    if (!b || !b->inWorld) return;
    btRigidBody* r = b->rigid.get();
    if (rb->isKinematic()) {
        // Bullet uses a kinematic body's velocity in contacts, so speed left from its dynamic time
        // would push whatever touches it.
        r->setLinearVelocity(btVector3(0, 0, 0));
        r->setAngularVelocity(btVector3(0, 0, 0));
    }
    SetMassProps(r, rb, b->solid);
    ApplyBodySettings(b);
    // The target starts at the body's present pose, so that an older one does not pull it back.
    b->target = r->getWorldTransform();
    // Triangle shapes were allowed while the body was kinematic; as a dynamic body it needs
    // others, which the rebuild fetches.
    for (ColliderActor* s : b->solids)
        if (s->shape->concave) MarkDirty(b);
    Refresh(r);
    if (rb->isKinematic()) {
        r->setActivationState(ISLAND_SLEEPING);
    } else {
        // Forced, because setActivationState does not replace a state such as
        // DISABLE_DEACTIVATION. The activate call then also resets the sleep timer.
        r->forceActivationState(ACTIVE_TAG);
        r->activate(true);
        if (b->kinematicActive) {
            b->kinematicActive = false;
            std::erase(kinematicActive_, b);
        }
    }
}

void PhysicsWorld::BodyMassChanged(Rigidbody* rb) {
    // Gravity need not be set again: setMassProps scales the stored acceleration by the new mass.
    if (BodyActor* b = rb->actorInternal()) SetMassProps(b->rigid.get(), rb, b->solid);
}

void PhysicsWorld::BodySettingsChanged(Rigidbody* rb) {
    if (BodyActor* b = rb->actorInternal()) ApplyBodySettings(b);
}

// ---------------------------------------------------------------- colliders

BodyActor* PhysicsWorld::FindBody(const Collider* c) const {
    // Walks up from the collider's own object, so the nearest active body wins. Bodies without a
    // record yet are passed over; when one is made, CreateBody queues the colliders below it and
    // they are matched again.
    for (const Transform* t = c->transform(); t; t = t->parent()) {
        // One body an object, mostly: the list is made only when the first is not in the world.
        const GameObject* go = t->gameObject();
        Rigidbody* first = go->GetComponent<Rigidbody>();
        if (!first) continue;
        if (first->actorInternal() && first->isActiveAndEnabled()) return first->actorInternal();
        for (Rigidbody* rb : go->GetComponents<Rigidbody>())
            if (rb->actorInternal() && rb->isActiveAndEnabled()) return rb->actorInternal();
    }
    return nullptr;
}

void PhysicsWorld::ColliderEnabled(Collider* c) {
    pendingColliders_.push_back(c);
    pending_ = true;
}

void PhysicsWorld::ColliderDisabled(Collider* c) {
    if (ColliderActor* a = c->actorInternal()) RemoveColliderActor(a);
}

// Three cases. A trigger switch drops the record, since solids and triggers are built differently;
// a solid under a body only marks that body for a rebuild; one with its own Bullet object waits
// for UpdateCollider to reshape it.
void PhysicsWorld::ColliderChanged(Collider* c, bool triggerChanged) {
    ColliderActor* a = c->actorInternal();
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

// Brings the record in line with the component's present state: kept, reshaped, replaced or
// removed. A collider queued twice does no harm, as the second pass finds its record already
// right.
void PhysicsWorld::UpdateCollider(Collider* c) {
    const bool want = c->isActiveAndEnabled();
    BodyActor* body = want ? FindBody(c) : nullptr;
    if (ColliderActor* a = c->actorInternal()) {
        if (want && a->body == body && a->trigger == c->isTrigger()) {
            if (a->shapeDirty && a->own) ReshapeCollider(a);
            return;
        }
        RemoveColliderActor(a);
    }
    if (want) CreateColliderActor(c, body);
}

void PhysicsWorld::CreateColliderActor(Collider* c, BodyActor* body) {
    DEMOLAB_ASSERT(!c->actorInternal(), "a collider entered the world twice");
    btTransform local;
    const Vector3 scale = c->transform()->lossyScale();
    const bool moving = body && !body->rb->isKinematic();
    // Only solids of a dynamic body need a shape fit for moving. A trigger is never simulated as
    // part of the body, so it asks for the ordinary one.
    ShapePtr shape = shapes_.ShapeFor(c, scale, moving && !c->isTrigger(), local);
    if (!shape) return;  // no usable geometry: the cache said so once
    ColliderActor* a = colliders_.Add(std::make_unique<ColliderActor>());
    a->type = Actor::Type::Collider;
    a->col = c;
    a->go = c->gameObject();
    a->trigger = c->isTrigger();
    a->body = body;
    a->scale = scale;
    a->shape = std::move(shape);
    a->local = local;
    a->id = nextId_++;
    c->SetActorInternal(a);
    alive_[a->id] = a;
    // A solid under a body gets no Bullet object; the next RebuildBody makes it part of the body's
    // shape.
    if (body && !a->trigger) {
        body->solids.push_back(a);
        MarkDirty(body);
        return;
    }
    a->ignoreListed = filter_.Listed(c);
    a->own = std::make_unique<btCollisionObject>();
    btCollisionObject* co = a->own.get();
    a->co = co;
    co->setCollisionShape(a->shape->shape.get());
    co->setUserPointer(static_cast<Actor*>(a));
    co->setWorldTransform(PoseOf(c->transform()) * a->local);
    co->setFriction(Combined(c->material().friction));
    co->setRestitution(Combined(c->material().bounciness));
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    // Overlaps are still found, but the solver pushes nothing away.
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
        // Swap with the last and pop, in constant time. Removing index 1 of four moves the last
        // record to 1, corrects its index and leaves three; removing the last one just assigns it
        // to itself.
        standalone_[a->index] = standalone_.back();
        standalone_[a->index]->index = a->index;
        standalone_.pop_back();
        if (a->body) std::erase(a->body->triggers, a);
    } else if (a->body) {
        std::erase(a->body->solids, a);
        auto& built = a->body->shapeChildren;
        // The slot is emptied, not erased, because Bullet keeps the old compound until the
        // rebuild. With A, B, C and B removed, index 2 must still mean C.
        std::replace(built.begin(), built.end(), a, static_cast<ColliderActor*>(nullptr));
        MarkDirty(a->body);
    }
    DEMOLAB_ASSERT(a->col->actorInternal() == a, "a collider record that its collider does not know");
    alive_.erase(a->id);
    a->col->SetActorInternal(nullptr);
    colliders_.Remove(a);
}

void PhysicsWorld::ReshapeCollider(ColliderActor* a) {
    a->shapeDirty = false;
    a->scale = a->col->transform()->lossyScale();
    ShapePtr s = shapes_.ShapeFor(a->col, a->scale, false, a->local);
    if (!s) return;
    // Keeps the old shape alive to the end of the function, past the moment Bullet takes the new
    // one and the cached algorithms that used the old are cleaned out.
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
    // Colliders that have not moved stop here, sparing the broadphase an update for each of them.
    if (SamePose(pose, co->getWorldTransform())) return;
    co->setWorldTransform(pose);
    world_->updateSingleAabb(co);
}

}  // namespace demolab
