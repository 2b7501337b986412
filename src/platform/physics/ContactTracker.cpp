/*
 * Turns Bullet's contact manifolds into enter and exit callbacks on components. Collect reduces
 * the manifolds to sorted collider pairs, merges them with the pairs of the call before and queues
 * an event where a pair began or a trigger pair ended. Dispatch later drains that queue, and the
 * queue of broken joints, into the components. Queued entries hold Ref handles, so delivery looks
 * its objects up again and drops what a callback destroyed. Collect has to run while the
 * dispatcher still holds the step's manifolds, because AddNewPair goes back to them by index for
 * points and impulses.
 */
#include "platform/physics/ContactTracker.h"

#include <algorithm>
#include <functional>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Rigidbody.h"

namespace demolab::detail {

namespace {

// A callback that throws is logged and the others still hear of the step.
void CallSafely(const char* what, const std::function<void()>& f) {
    // Nothing may escape from here: an exception passing through Dispatch would leave
    // dispatchingNow_ set, and every later Dispatch would return at once.
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(std::string(what) + " threw: " + e.what());
    } catch (...) {
        Log::Error(std::string(what) + " threw an exception");
    }
}

}  // namespace

// A merge of two lists sorted by key: a key found just in cur_ is new, one found just in prev_ has
// ended, and one in both is a lasting contact without an event.
void ContactTracker::Collect(btCollisionDispatcher* dispatcher_,
                             const std::unordered_map<uint32_t, Actor*>& alive_, PhysicsStats& stats_) {
    cur_.clear();
    const int n = dispatcher_->getNumManifolds();
    int points = 0;
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int k = m->getNumContacts();
        // Bullet keeps a manifold while the bounding boxes overlap, so one without points is a
        // near miss and not a touch.
        if (k == 0) continue;
        Actor* a = ActorOf(m->getBody0());
        Actor* b = ActorOf(m->getBody1());
        if (!a || !b) continue;
        points += k;
        const btManifoldPoint& p = m->getContactPoint(0);
        // The child index matters just for a compound body, where it tells which of its colliders
        // was hit; elsewhere -1 stays in the key.
        int ca = -1, cb = -1;
        if (BodyActor* ba = AsBody(a); ba && ba->compound) ca = p.m_index0;
        if (BodyActor* bb = AsBody(b); bb && bb->compound) cb = p.m_index1;
        PairEntry e;
        // The smaller id goes first so that a pair has the same key whichever way round Bullet
        // holds it, and the child indices move with their ids. Body0 with id 9, child 2, against
        // body1 with id 4 gives swapped = true and the key {4, 9, -1, 2}.
        e.swapped = a->id > b->id;
        e.key = e.swapped ? PairKey{b->id, a->id, cb, ca} : PairKey{a->id, b->id, ca, cb};
        e.manifold = i;
        e.trigger = a->trigger || b->trigger;
        cur_.push_back(e);
    }
    // Sorting also brings several manifolds of one pair next to each other, which the run-skipping
    // loops below rely on.
    std::sort(cur_.begin(), cur_.end(), [](const PairEntry& x, const PairEntry& y) { return x.key < y.key; });
    stats_.contactPoints = points;
    // New pairs begin, vanished trigger pairs end (unless one side left the world).
    size_t i = 0, j = 0, pairs = 0;
    // With P and Q in prev_ and Q and R in cur_, P ends, Q passes silently and R begins.
    while (i < cur_.size() || j < prev_.size()) {
        if (j >= prev_.size() || (i < cur_.size() && cur_[i].key < prev_[j].key)) {
            size_t e = i + 1;
            while (e < cur_.size() && cur_[e].key == cur_[i].key) ++e;
            // The end pointer is formed from the last element, since cur_[e] would index past the
            // vector when the run reaches its end.
            AddNewPair(dispatcher_, alive_, &cur_[i], &cur_[e - 1] + 1);
            i = e;
            ++pairs;
        } else if (i >= cur_.size() || prev_[j].key < cur_[i].key) {
            // Solid pairs vanish silently; there is no collision exit event.
            if (prev_[j].trigger) {
                // The records are looked up by id because one from the previous step may be gone
                // by now.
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
            // Advancing first makes prev_[j - 1] valid and steps over the whole run, so a pair
            // with several manifolds ends once.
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
    // After the swap the manifold indices in prev_ are stale; just key and trigger may be read
    // from it.
    std::swap(prev_, cur_);
}

// The entries from first up to last share one key, so their manifolds merge into a single event. A
// trigger pair queues no more than its two colliders; a solid pair also gets velocities, impulse
// and contact points.
void ContactTracker::AddNewPair(btCollisionDispatcher* dispatcher_,
                                const std::unordered_map<uint32_t, Actor*>& alive_, const PairEntry* first,
                                const PairEntry* last) {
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
    // Velocities from before the step are used because the solver has already changed the current
    // ones. A side without a body counts as at rest.
    const btVector3 va = ba ? ba->preVelocity : btVector3(0, 0, 0);
    const btVector3 vb = bb ? bb->preVelocity : btVector3(0, 0, 0);
    ev.relativeVelocity = FromBt(vb - va);
    // Velocity of a body's material at a point, from its motion before the step.
    auto pointVelocity = [](const BodyActor* body, const btVector3& at) {
        if (!body) return btVector3(0, 0, 0);
        // Rotation adds angular velocity cross arm: a spin of (0, 0, 2) at arm (1, 0, 0) adds (0,
        // 2, 0).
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
            // The fastest closing point wins, and the start value 0 keeps separating points from
            // giving a negative speed. B falling at (0, -3, 0) onto a resting A has the normal (0,
            // -1, 0), which gives 3.
            approach = std::max(approach, (pointVelocity(bb, at) - pointVelocity(ba, at)).dot(nrm));
        }
    }
    ev.impulse = FromBt(impulse);
    ev.approachSpeed = approach;
    events_.push_back(std::move(ev));
}

// Calls f on the components of the collider's object, then on those of its body's object. The
// second slot stays null when both are the same object, so no component is called twice. The
// components are copied to scratch_ first because a callback may change the object's own list.
template <class F>
void ContactTracker::ForRecipients(Collider* c, F&& f) {
    GameObject* own = c->gameObject();
    GameObject* bodyObj = nullptr;
    if (const ColliderActor* a = c->actorInternal(); a && a->body) bodyObj = a->body->rb->gameObject();
    Ref<GameObject> objs[2] = {own, bodyObj != own ? bodyObj : nullptr};
    for (auto& ref : objs) {
        GameObject* go = ref.get();
        if (!go || !go->activeInHierarchy()) continue;
        const size_t base = scratch_.size();
        for (auto& comp : go->components()) scratch_.push_back(comp.get());
        const size_t end = scratch_.size();
        for (size_t i = base; i < end; ++i) {
            // Both refs are read again for each component: an earlier callback may have destroyed
            // this component, or destroyed or deactivated its object.
            Component* comp = scratch_[i].get();
            if (comp && ref.get() && ref->activeInHierarchy()) f(comp);
        }
        scratch_.resize(base);
    }
}

void ContactTracker::SendTrigger(Collider* to, Collider* other, bool enter) {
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

void ContactTracker::SendCollision(Collider* to, const Collision& c) {
    // The report names the other side: once an earlier callback destroyed it, nobody else hears of it.
    Ref<Collider> other(c.collider);
    ForRecipients(to, [&](Component* comp) {
        if (other) CallSafely("OnCollisionEnter", [&] { comp->OnCollisionEnter(c); });
    });
}

// Side a hears first. Its callbacks may destroy either collider, so both refs are resolved again
// before b is told.
void ContactTracker::Deliver(Event& e) {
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
    // Builds the report as self sees it. The event is stored from a's view, so b gets sign -1: a
    // relative velocity of (0, -3, 0) reaches a unchanged and b as (0, 3, 0). The approach speed
    // has no direction and keeps its sign.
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

void ContactTracker::Dispatch() {
    if (dispatchingNow_) return;  // a callback stepped the world by hand: its events wait for us
    dispatchingNow_ = true;
    while (!events_.empty() || !breaks_.empty()) {
        // Callbacks may queue more while a batch is being walked, so the batch is swapped out
        // first; pushing into the vector under iteration would invalidate it. The outer loop picks
        // up the newcomers.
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
            // The joint is destroyed after its handlers ran, so they can still inspect it; the ref
            // is read again in case one of them destroyed it already.
            if (Joint* still = br.joint.get())
                if (Scene* s = still->gameObject()->scene()) s->Destroy(still);
        }
        breaking_.clear();
    }
    dispatchingNow_ = false;
}

void ContactTracker::QueueBreak(Joint* joint, float force) {
    breaks_.push_back({Ref<Joint>(joint), force});
}

}  // namespace demolab::detail
