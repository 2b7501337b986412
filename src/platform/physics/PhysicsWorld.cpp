/*
 * Keeps a scene's Bullet world and its transforms in agreement. Queued creations and shape changes
 * are settled by Flush; SyncTransforms then carries changed transforms in, and Step advances
 * Bullet once, writes solved poses back and collects contacts. DispatchCallbacks reports those
 * contacts as a separate call. The transforms' hasChanged flag links both directions: a raised
 * flag means a move Bullet has not seen, so WriteBack lowers it after its own writes. Components
 * and records point at each other, and both links must be cut when a record goes.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/TightHullShape.h"

namespace demolab {

using namespace detail;

namespace {

// Radius of the placeholder sphere of bodies without colliders, metres; they touch nothing.
constexpr float kPlaceholderRadius = 0.05f;
// The fixed step assumed for damping before the first step, seconds.
constexpr float kFallbackStep = 0.02f;

}  // namespace

// ---------------------------------------------------------------- world

PhysicsWorld::PhysicsWorld(Scene* scene) : scene_(scene) {
    // Bullet's world keeps raw pointers to these parts, so they are built before it and must
    // outlive it.
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<BoundedDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                    config_.get());
    world_->setGravity(ToBt(g_gravity));
    // Static colliders never move by themselves: only active objects need new bounds each step.
    world_->setForceUpdateAllAabbs(false);
    // A setting of 0 or less still gives one iteration.
    world_->getSolverInfo().m_numIterations = std::max(1, Physics::defaultSolverIterations);
    dispatcher_->setNearCallback(&BoundsCheckedNearCallback);
    // Bullet asks the filter when the broadphase forms a pair, not at each step. A rule that
    // changes later reaches existing pairs only through Refresh.
    world_->getPairCache()->setOverlapFilterCallback(&filter_);
    placeholder_ = std::make_unique<btSphereShape>(kPlaceholderRadius);
    moved_.reserve(1024);
}

PhysicsWorld::~PhysicsWorld() {
    // The scene destroys its objects first; whatever is left (components never disabled) goes here.
    for (JointActor* j : joints_) {
        // A constraint refers to its rigid bodies, so constraints leave the world before any body
        // is removed or freed.
        world_->removeConstraint(j->c.get());
        DEMOLAB_ASSERT(j->joint && j->joint->actorInternal() == j, "a joint record whose joint is gone");
        // The component may outlive this world; its link must not lead to a freed record.
        j->joint->SetActorInternal(nullptr);
    }
    joints_.clear();
    for (ColliderActor* a : standalone_) world_->removeCollisionObject(a->own.get());
    for (BodyActor* b : bodies_) {
        // A record can exist while its rigid body is out of the world, so removal depends on the
        // flag.
        if (b->inWorld) world_->removeRigidBody(b->rigid.get());
        DEMOLAB_ASSERT(b->rb && b->rb->actorInternal() == b, "a body record whose body is gone");
        b->rb->SetActorInternal(nullptr);
    }
    for (ColliderActor* c : colliders_) {
        DEMOLAB_ASSERT(c->col && c->col->actorInternal() == c, "a collider record whose collider is gone");
        c->col->SetActorInternal(nullptr);
    }
    // The id map and the standalone list are only views. They are emptied before the tables free
    // the records they point to.
    alive_.clear();
    standalone_.clear();
    colliders_.clear();
    bodies_.clear();
}

// Gives null for a null scene, for a scene without physics when create is false, and for a scene
// whose backend is of another type, even when create is true.
PhysicsWorld* PhysicsWorld::Get(Scene* scene, bool create) {
    if (!scene) return nullptr;
    if (PhysicsBackend* b = scene->physics()) return dynamic_cast<PhysicsWorld*>(b);
    if (!create) return nullptr;
    auto w = std::make_unique<PhysicsWorld>(scene);
    // The scene takes ownership below and leaves w empty, so the pointer is taken first.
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
        // A sleeping body is not integrated and would hang where it is under the new gravity.
        // Bodies that do not use gravity may sleep on.
        if (b->rb->useGravity()) b->rigid->activate();
    }
}

// Cached pairs were judged by the old matrix, so every object in the world is paired again. Solids
// inside a body have no object of their own and are covered by the body's.
void PhysicsWorld::LayerMatrixChanged() {
    for (BodyActor* b : bodies_)
        if (b->inWorld) Refresh(b->rigid.get());
    for (ColliderActor* a : standalone_) Refresh(a->own.get());
}

float PhysicsWorld::DampingFor(float drag) const {
    // Bullet scales velocity by (1 - d)^dt per step; we want 1 / (1 + drag * dt).
    const float dt =
        dampingDt_ > 0 ? dampingDt_ : (Time::fixedDeltaTime > 0 ? Time::fixedDeltaTime : kFallbackStep);
    // Negative drag counts as none, so it can never speed a body up.
    if (drag <= 0) return 0.f;
    // Drag 1 at a 0.02 s step gives keep = 1.02^-50, about 0.372, and a damping of 0.628. Bullet
    // then scales velocity by 0.372^0.02 = 0.980 per step, which is 1 / 1.02. The result holds for
    // this dt only, which is why Step sets damping again when dt changes.
    const float keep = std::pow(1.f + drag * dt, -1.f / dt);
    return std::clamp(1.f - keep, 0.f, 1.f);
}

// Replaces the object's broadphase proxy, which drops its cached pairs, so the filter is asked
// again for each new one. An object that is not in the world has no handle and is skipped.
void PhysicsWorld::Refresh(btCollisionObject* co) {
    if (!co || !co->getBroadphaseHandle()) return;
    world_->refreshBroadphaseProxy(co);
    world_->updateSingleAabb(co);
}

void PhysicsWorld::OnTriggerListenerAdded(GameObject* go) {
    // Pairs the filter left out while nobody listened are found again.
    for (Collider* c : go->GetComponentsInChildren<Collider>()) {
        const ColliderActor* a = c->actorInternal();
        if (!a) continue;
        // A solid riding a body is paired through the body's object, so that one is refreshed
        // instead.
        Refresh(a->own ? a->own.get() : (a->body ? a->body->rigid.get() : nullptr));
    }
}

// The order of a and b does not matter to the rule, and refreshing the object of one side is
// enough, since a pair needs both. A collider without a record yet still gets its entry in the
// filter, but there is nothing to flag or refresh.
void PhysicsWorld::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    if (!a || !b || a == b) return;
    if (!filter_.SetIgnored(a, b, ignore)) return;
    // The Bullet object a collider's pairs are made with: its own, or its body's.
    auto actorOf = [](Collider* c) -> Actor* {
        ColliderActor* ca = c->actorInternal();
        if (!ca) return nullptr;
        return ca->own ? static_cast<Actor*>(ca) : static_cast<Actor*>(ca->body);
    };
    // For a solid the flag lands on its body, which stands for all its solids. Lifting an entry
    // leaves the flag up, as other pairs may still depend on it.
    if (ignore) {
        for (Collider* c : {a, b})
            if (Actor* act = actorOf(c)) act->ignoreListed = true;
    }
    // Existing pairs were made under the old rule: find them again.
    if (Actor* act = actorOf(a)) Refresh(act->co);
}

void PhysicsWorld::ColliderDestroyed(Collider* c) {
    filter_.Forget(c);
}

// ---------------------------------------------------------------- pending work

void PhysicsWorld::Flush() {
    if (!pending_) return;
    // Lowered before the work, so that anything queued meanwhile raises it again and the last line
    // runs another round.
    pending_ = false;
    // The order matters: colliders need their body's record, bodies are rebuilt once their
    // colliders are known, and joints need finished bodies. The loops go by index and read the
    // size each time because a list may grow while it is walked.
    for (size_t i = 0; i < pendingBodies_.size(); ++i) {
        Rigidbody* rb = pendingBodies_[i].get();
        // Since it was queued the body may have been destroyed, built already or disabled.
        if (rb && !rb->actorInternal() && rb->isActiveAndEnabled()) CreateBody(rb);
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
        // Scale is part of the shape, so a new scale needs a new shape and not just a new pose.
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
        // A kinematic body is not placed here. Only its goal is set; Bullet fetches it through the
        // motion state during the step and derives from the distance the velocity that pushes
        // other bodies.
        if (b->rb->isKinematic()) {
            // Both poses must match. If a body is sent from A to B and back to A before a step, it
            // still stands at A but its goal is B, so the goal has to be set again.
            if (SamePose(pose, b->target) && SamePose(pose, r->getWorldTransform())) continue;
            b->target = pose;
            b->movedThisSync = true;
            // Bullet does not read the goal of a sleeping kinematic body.
            r->setActivationState(ACTIVE_TAG);
            if (!b->kinematicActive) {
                b->kinematicActive = true;
                kinematicActive_.push_back(b);
            }
        } else {
            // A dynamic body is teleported: its pose changes at once and its velocity is left as
            // it was.
            if (SamePose(pose, r->getWorldTransform())) continue;
            r->setWorldTransform(pose);
            r->setInterpolationWorldTransform(pose);
            b->target = pose;
            r->activate(true);
            // Bounds are brought up to date now, because a query may come before the next step.
            world_->updateSingleAabb(r);
        }
    }
    for (ColliderActor* a : standalone_) a->col->transform()->hasChanged = false;
}

void PhysicsWorld::Step(float dt) {
    // This settles queued work only. Transforms changed by hand count in this step only if
    // SyncTransforms ran before it.
    Flush();
    // Written as a negation so that a dt that is no number is refused along with zero and negative
    // ones.
    if (!(dt > 0)) return;
    if (dt != dampingDt_) {
        dampingDt_ = dt;
        for (BodyActor* b : bodies_)
            b->rigid->setDamping(DampingFor(b->rb->drag()), DampingFor(b->rb->angularDrag()));
    }
    // The solver overwrites velocities, so the values from before the impact are saved for the
    // reports. A sleeping body counts as standing still.
    for (BodyActor* b : bodies_) {
        const bool active = b->rigid->isActive();
        b->preVelocity = active ? b->rigid->getLinearVelocity() : btVector3(0, 0, 0);
        b->preAngularVelocity = active ? b->rigid->getAngularVelocity() : btVector3(0, 0, 0);
    }
    // The step fills this list through the motion states, and WriteBack empties it.
    moved_.clear();
    const auto t0 = std::chrono::steady_clock::now();
    // With zero substeps Bullet takes exactly one step of dt and carries no remainder over to the
    // next call.
    world_->stepSimulation(dt, 0, dt);
    stats_.lastStepMs =
        std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++stats_.steps;
    WriteBack();
    for (size_t i = 0; i < kinematicActive_.size();) {
        BodyActor* b = kinematicActive_[i];
        // A body moved by the last sync stays on the list for this step. If no further move comes
        // before the next step, its flag is down then and it is put to rest.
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
        // The last entry takes the free place, so i stays where it is and that entry is looked at
        // next.
        kinematicActive_[i] = kinematicActive_.back();
        kinematicActive_.pop_back();
    }
    CheckJoints();
    contacts_.Collect(dispatcher_.get(), alive_, stats_);
    CheckTables();
}

void PhysicsWorld::WriteBack() {
    for (BodyActor* b : moved_) {
        b->moved = false;
        btRigidBody* r = b->rigid.get();
        const float maxW = b->rb->maxAngularVelocity();
        const btVector3 w = r->getAngularVelocity();
        // Scales the spin down to the cap and keeps its axis: at a cap of 7, a spin of 14 rad/s is
        // halved. A cap of 0 or less means no limit.
        if (maxW > 0 && w.length2() > maxW * maxW) r->setAngularVelocity(w * (maxW / w.length()));
        const btTransform& x = r->getWorldTransform();
        Transform* t = b->rb->transform();
        t->SetPositionAndRotation(FromBt(x.getOrigin()), FromBt(x.getRotation()));
        // This write is the solver's own. Left raised, the flag would make the next sync treat it
        // as a move by the game.
        t->hasChanged = false;
        // The goal follows the solved pose, so a body that turns kinematic later does not jump
        // back to an old one.
        b->target = x;
        // Triggers have their own collision objects outside the body's shape, so Bullet does not
        // carry them along.
        for (ColliderActor* trig : b->triggers) PlaceStandalone(trig);
    }
    moved_.clear();
}

// ---------------------------------------------------------------- contacts

void PhysicsWorld::CheckTables() const {
#if DEMOLAB_ASSERTS
    for (const BodyActor* b : bodies_) {
        DEMOLAB_ASSERT(b->rb && b->rb->actorInternal() == b, "a body record whose body does not know it");
        DEMOLAB_ASSERT(b->body == b && b->world == this, "a body record that belongs elsewhere");
        for (const ColliderActor* s : b->solids) {
            DEMOLAB_ASSERT(s, "a null in a body's solids");
            DEMOLAB_ASSERT(s->body == b && !s->own && !s->trigger,
                           "a body's solids out of step with its colliders");
            DEMOLAB_ASSERT(s->col && s->col->actorInternal() == s, "a solid whose collider does not know it");
        }
        for (const ColliderActor* t : b->triggers)
            DEMOLAB_ASSERT(t && t->body == b && t->own, "a body's triggers out of step with its colliders");
        for (const JointActor* j : b->joints)
            DEMOLAB_ASSERT(j && (j->a == b || j->b == b), "a body lists a joint not on it");
    }
    for (const ColliderActor* c : colliders_) {
        DEMOLAB_ASSERT(c->col && c->col->actorInternal() == c,
                       "a collider record whose collider does not know it");
        // A collider either has its own object or is listed exactly once among its body's solids.
        DEMOLAB_ASSERT(
            c->own || (c->body && std::count(c->body->solids.begin(), c->body->solids.end(), c) == 1),
            "a solid collider missing from its body's solids");
    }
    for (size_t i = 0; i < standalone_.size(); ++i)
        DEMOLAB_ASSERT(standalone_[i] && standalone_[i]->index == i && standalone_[i]->own,
                       "the standalone list out of step with its colliders");
    for (const JointActor* j : joints_) {
        DEMOLAB_ASSERT(j->joint && j->joint->actorInternal() == j,
                       "a joint record whose joint does not know it");
        DEMOLAB_ASSERT(j->a && j->a->rb->actorInternal() == j->a, "a joint on a body that left the world");
        // The second end may be without a body; the first may not.
        DEMOLAB_ASSERT(!j->b || j->b->rb->actorInternal() == j->b, "a joint on a body that left the world");
    }
    // Every body and every collider has one id: 3 bodies with 5 colliders make 8 entries.
    DEMOLAB_ASSERT(alive_.size() == bodies_.size() + colliders_.size(),
                   "the id map out of step with the tables");
#endif
}

// Step collects contacts but calls nobody, so this must follow a step for its contacts to be
// reported.
void PhysicsWorld::DispatchCallbacks() {
    contacts_.Dispatch();
}

// The triggers argument is a plain yes or no, so UseGlobal must be resolved before this call. A
// null collider, which ColliderOf returns for a child that has left its body, is refused.
bool PhysicsWorld::Accept(const Collider* c, int mask, bool triggers) const {
    if (!c) return false;
    if (c->isTrigger() && !triggers) return false;
    return LayerMask::Contains(mask, c->gameObject()->layer());
}

// ---------------------------------------------------------------- stats

void PhysicsWorld::BodiesOutside(const Bounds& box, std::vector<Rigidbody*>& out) const {
    // Bodies are appended; whatever out held before stays in it.
    for (const BodyActor* b : bodies_) {
        // Bodies Bullet gave up on (DISABLE_SIMULATION after flying off) count as moving.
        if (!b->inWorld || b->rb->isKinematic() || b->rigid->getActivationState() == ISLAND_SLEEPING)
            continue;
        // A position that is no number is outside every box: Contains is false for it.
        if (!box.Contains(FromBt(b->rigid->getWorldTransform().getOrigin()))) out.push_back(b->rb);
    }
}

PhysicsStats PhysicsWorld::Stats() const {
    // Contact counts, step time and step number come from the last step, while the counts below
    // are taken afresh at each call.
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
        // The two counts overlap: a trigger without a body adds to both, a trigger on a body only
        // to the first.
        if (a->trigger) ++s.triggers;
        if (!a->body) ++s.staticColliders;
    }
    s.joints = static_cast<int>(joints_.size());
    s.broadphasePairs = world_->getPairCache()->getNumOverlappingPairs();
    s.manifolds = dispatcher_->getNumManifolds();
    s.sharedShapes = shapes_.liveShapes();
    return s;
}

}  // namespace demolab
