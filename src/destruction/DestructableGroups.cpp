#include "common/RunStats.h"
#include "destruction/DestructableGroups.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "destruction/Connector.h"
#include "destruction/Debri.h"
#include "destruction/Destructable.h"
#include "destruction/DestructableSupportIndex.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace demolab {

namespace {

float TurnedBetween(const Quaternion& a, const Quaternion& b) {
    return 2.f * std::acos(std::min(1.f, std::abs(glm::dot(a, b))));
}

template <class F>
void ForEachJoint(const Destructable* d, F&& f) {
    if (const Connector* c = d->connector.get()) {
        for (const auto& r : c->outgoing)
            if (Joint* j = r.get()) f(j);
        for (const auto& r : c->incoming)
            if (Joint* j = r.get()) f(j);
    }
}

// The object at the other end of a joint of `own`'s, or null (the world).
GameObject* TiedTo(const Joint* j, const GameObject* own) {
    if (j->gameObject() != own) return j->gameObject();
    const Rigidbody* cb = j->connectedBody();
    return cb ? cb->gameObject() : nullptr;
}

// The block at the other end of a joint of `d`'s, or null.
Destructable* OtherEnd(const Joint* j, const Destructable* d) {
    const GameObject* other = TiedTo(j, d->gameObject());
    return other ? SupportBlocks().BlockOf(other) : nullptr;
}

// Metres: half the size of the cell searched for rubble under a block; a fragment is a little
// smaller than its cell (Debri::kShrink), and the blocks around the cell are not reached.
constexpr float kRubbleReach = 0.45f;

// The pieces of a broken block do not carry what stood on it: they are crushed (dissolved) when
// what they are under is released, instead of propping a tower up where its base was.
void CrushRubbleUnder(const Destructable* d) {
    const Connector* c = d->connector.get();
    if (!c || c->onGround) return;
    const GameObject* below = c->below.get();
    if (below && !below->destroyPending()) return;  // it still stands on a block
    const Vector3 cell = d->transform()->position() - d->transform()->up();
    for (Collider* col :
         Physics::OverlapBox(cell, Vector3(kRubbleReach), d->transform()->rotation(), kAllLayers)) {
        Rigidbody* rb = col->attachedRigidbody();
        Debri* f = rb ? rb->GetComponent<Debri>() : col->GetComponent<Debri>();
        if (f && !f->dissolving() && !f->frozen) f->Dissolve();
    }
}

}  // namespace

BlockGroup::Stats& BlockGroup::stats() {
    if (Stats* s = RunStats::Find<Stats>()) return *s;
    // No run counts this scene: the counts go to a scratch copy that nothing reads.
    static Stats scratch;
    scratch = Stats{};
    return scratch;
}

BlockGroup* BlockGroup::Make(const std::vector<Destructable*>& blocks) {
    const SupportClock began = SupportClock::Now();
    // Each block's parts, looked up once: a group may be a whole tower.
    struct Member {
        Destructable* d;
        Rigidbody* rb;
        const Collider* col;
        const Connector* c;
        Vector3 at;
    };
    std::vector<Member> live;
    live.reserve(blocks.size());
    for (Destructable* d : blocks)
        if (d && d->anchored() && !d->gameObject()->destroyPending())
            if (Rigidbody* rb = d->GetComponent<Rigidbody>())
                live.push_back(
                    {d, rb, d->GetComponent<Collider>(), d->connector.get(), d->transform()->position()});
    if (live.empty()) return nullptr;
    for (const Member& m : live) CrushRubbleUnder(m.d);
    if (live.size() == 1) {
        live[0].d->Release();
        return nullptr;
    }
    // Marks: the group's objects (1), and what stays around it found so far (2).
    BlockIndex& index = SupportBlocks();
    index.NewRound();
    for (const Member& m : live) index.SetMark(index.Find(m.d->gameObject()), 1);

    // Mass, centre and principal moments about world axes (the group starts unrotated; the
    // products of inertia of a block structure are small beside its moments, and left out).
    float mass = 0.f;
    Vector3 centre(0.f);
    for (const Member& m : live) {
        mass += m.rb->mass();
        centre += m.rb->mass() * m.at;
    }
    centre /= mass;
    Vector3 inertia(0.f);
    for (const Member& m : live) {
        const Vector3 size = m.col ? 2.f * m.col->bounds().extents : Vector3(1.f);
        const Vector3 r = m.at - centre;
        const Vector3 s2 = size * size;
        inertia += m.rb->mass() * Vector3((s2.y + s2.z) / 12.f + r.y * r.y + r.z * r.z,
                                          (s2.x + s2.z) / 12.f + r.x * r.x + r.z * r.z,
                                          (s2.x + s2.y) / 12.f + r.x * r.x + r.y * r.y);
    }

    Transform* parent = live[0].d->transform()->parent();
    GameObject* go = GameObject::Create("Falling group", parent);
    go->transform()->SetPosition(centre);
    BlockGroup* g = go->AddComponent<BlockGroup>();
    // What stays around the group: it must fall past the faces it was cut from, not hang on them by
    // friction (a span that fits its gap exactly is wedged there by the solver's push-out).
    std::vector<Destructable*> around;
    auto near = [&](GameObject* o) {
        if (!o) return;
        BlockIndex::Entry& e = index.Find(o);
        if (index.MarkOf(e) >= 1) return;
        if (Destructable* d = e.block.get(); d && d->anchored()) {
            index.SetMark(e, 2);
            around.push_back(d);
        }
    };
    for (const Member& m : live) {
        const Connector* c = m.c;
        if (!c) continue;
        near(c->below.get());
        for (const auto& r : c->above) near(r.get());
        for (const auto& r : c->neighbors) near(r.get());
        for (const auto& r : c->outgoing)
            if (const Joint* j = r.get()) near(TiedTo(j, m.d->gameObject()));
        for (const auto& r : c->incoming)
            if (const Joint* j = r.get()) near(TiedTo(j, m.d->gameObject()));
    }
    // The blocks are the group's from now on (no check takes them again); they join its body a few
    // hundred a frame (Assemble).
    g->in_.reserve(live.size());
    for (const Member& m : live) {
        m.d->JoinGroupInternal();
        g->pending_.emplace_back(m.d);
        g->in_.insert(m.d->gameObject());
    }
    g->apartFrom_ = live[0].d->GetComponent<Collider>();
    if (Collider* own = g->apartFrom_.get())
        for (Destructable* o : around)
            if (Collider* c = o->GetComponent<Collider>()) {
                Physics::IgnoreCollision(own, c);
                g->apart_.emplace_back(c);
            }
    // Held where it stands while its blocks join it: a kinematic body at rest is what anchored
    // blocks are.
    Rigidbody* rb = go->AddComponent<Rigidbody>();
    rb->set_isKinematic(true);
    rb->set_mass(mass);
    rb->set_inertiaTensor(inertia);
    g->releasedAt_ = Time::time;
    // The largest group of the run is the one whose fall the report follows.
    if (static_cast<int>(live.size()) > stats().largest) {
        stats().largest = static_cast<int>(live.size());
        stats().tilt.clear();
        stats().tippedToward = Vector3(0.f);
        g->sampled_ = true;
    }
    ++stats().made;
    // A group that fits in a frame's share falls at once; a larger one joins from the next frame on
    // (this one has had the check and the above).
    if (g->pending_.size() <= kJoinPerFrame) {
        g->JoinSome(began);
    } else {
        stats().make.Add(SupportClock::Now().Since(began));
        g->StartRoutine(g->Assemble());
    }
    return g;
}

void BlockGroup::CutTies(const Destructable* d) const {
    // Ties to what stays are cut: the group was released because they do not hold it. Ties inside
    // rest while the group is one body and come back if it breaks up.
    const Connector* c = d->connector.get();
    if (!c) return;
    const GameObject* own = d->gameObject();
    for (const auto* list : {&c->outgoing, &c->incoming})
        for (const auto& r : *list)
            if (Joint* j = r.get()) {
                const GameObject* other = TiedTo(j, own);
                j->set_enabled(false);
                if (!other || !in_.count(other)) Destroy(j);
            }
}

void BlockGroup::JoinSome(const SupportClock& began) {
    const size_t end = std::min(pending_.size(), joined_ + kJoinPerFrame);
    for (; joined_ < end; ++joined_) {
        Destructable* d = pending_[joined_].get();
        if (!d || d->gameObject()->destroyPending() || !d->carried()) continue;
        CutTies(d);
        if (Rigidbody* rb = d->GetComponent<Rigidbody>()) rb->set_enabled(false);
        d->transform()->SetParent(transform(), true);
        members_.emplace_back(d);
    }
    stats().make.Add(SupportClock::Now().Since(began));
    if (joined_ < pending_.size()) return;
    pending_.clear();
    joined_ = 0;
    // All in: the group falls, its clock counted from its release.
    if (Rigidbody* rb = GetComponent<Rigidbody>()) {
        rb->set_isKinematic(false);
        rb->WakeUp();
    }
    StartRoutine(Watch());
}

Routine BlockGroup::Assemble() {
    while (!pending_.empty()) {
        co_await NextFrame{};
        if (done_) co_return;
        JoinSome(SupportClock::Now());
    }
}

void BlockGroup::BreakUpAround(Destructable* block) {
    if (BlockGroup* g = block->GetComponentInParent<BlockGroup>()) g->BreakUp();
}

float BlockGroup::HoldOf(const Destructable* block) const {
    float hold = 0.f;
    ForEachJoint(block, [&](Joint* j) {
        if (const Destructable* other = OtherEnd(j, block); other && other->carried())
            hold += j->breakForce();
    });
    return hold;
}

void BlockGroup::OnCollisionEnter(const Collision& collision) {
    if (done_ || collision.approachSpeed < Destructable::kMinImpactSpeed || Time::fixedDeltaTime <= 0.f)
        return;
    // The block hit: what the impact does to the group goes through the joints that tie it in.
    const Destructable* hit = nullptr;
    for (const ContactPoint& p : collision.contacts)
        if (p.thisCollider)
            if (const Destructable* d = p.thisCollider->GetComponent<Destructable>(); d && d->carried()) {
                hit = d;
                break;
            }
    if (!hit) return;
    const float load = glm::length(collision.impulse) / Time::fixedDeltaTime;
    if (load > HoldOf(hit)) BreakUp();
}

void BlockGroup::BreakUp() {
    if (done_) return;
    ++stats().broken;
    Leave(false, false);
}

void BlockGroup::ComeToRest(bool inPlace) {
    if (done_) return;
    ++stats().rested;
    Leave(true, inPlace);
}

void BlockGroup::Leave(bool atRest, bool inPlace) {
    done_ = true;
    Rigidbody* own = GetComponent<Rigidbody>();
    const Vector3 w = own ? own->angularVelocity() : Vector3(0.f);
    Transform* parent = transform()->parent();
    std::vector<Destructable*> back;
    for (const auto& r : members_)
        if (Destructable* d = r.get(); d && !d->gameObject()->destroyPending()) back.push_back(d);
    // Blocks not yet in its body (it broke up while they were joining it) are set moving with the rest.
    for (size_t i = joined_; i < pending_.size(); ++i)
        if (Destructable* d = pending_[i].get(); d && !d->gameObject()->destroyPending() && d->carried()) {
            CutTies(d);
            back.push_back(d);
        }
    pending_.clear();
    for (Destructable* d : back) {
        const Vector3 v = own ? own->GetPointVelocity(d->transform()->position()) : Vector3(0.f);
        d->transform()->SetParent(parent, true);
        Rigidbody* rb = d->GetComponent<Rigidbody>();
        if (!rb) continue;
        rb->set_isKinematic(atRest);
        if (!atRest) {
            rb->set_velocity(v);
            rb->set_angularVelocity(w);
        }
        rb->set_enabled(true);
    }
    // Blocks on their own meet what stood around them again.
    if (Collider* own = apartFrom_.get())
        for (const auto& r : apart_)
            if (Collider* c = r.get()) Physics::IgnoreCollision(own, c, false);
    apart_.clear();
    // Joints inside the group are ties between its blocks again.
    for (Destructable* d : back)
        ForEachJoint(d, [&](Joint* j) {
            if (!j->gameObject()->destroyPending()) j->set_enabled(true);
        });
    const auto how = !atRest   ? Destructable::GroupExit::Moving
                     : inPlace ? Destructable::GroupExit::Anchored
                               : Destructable::GroupExit::Settled;
    for (Destructable* d : back) d->LeaveGroupInternal(how);
    members_.clear();
    Destroy(gameObject());
}

Routine BlockGroup::Watch() {
    Transform* t = transform();
    const Quaternion start = t->rotation();
    const Vector3 startPos = t->position();
    const double released = releasedAt_;
    // The top block's place in the group, and how far the farthest block is from its centre.
    Vector3 top(0.f);
    float topY = -1e30f, reach = 0.f;
    for (const auto& r : members_)
        if (const Destructable* d = r.get()) {
            const Vector3 local = d->transform()->localPosition();
            reach = std::max(reach, glm::length(local));
            if (d->transform()->position().y > topY) {
                topY = d->transform()->position().y;
                top = local;
            }
        }
    Vector3 lastPos = startPos;
    Quaternion lastRot = start;
    double nextLook = released + kRestCheckSeconds;
    int still = 0;
    for (;;) {
        co_await WaitForSeconds(kTiltSampleSeconds);
        if (done_) co_return;
        Rigidbody* rb = GetComponent<Rigidbody>();
        // A tower tipping from its edge turns slower than the world's sleeping speeds for seconds:
        // it must not be put to sleep half-way over.
        if (rb) rb->WakeUp();
        const Quaternion rot = t->rotation();
        if (sampled_) {
            stats().tilt.emplace_back(static_cast<float>(Time::time - released),
                                      glm::degrees(TurnedBetween(start, rot)));
            Vector3 moved = rot * top - start * top;
            moved.y = 0.f;
            if (glm::length(moved) > 0.01f) stats().tippedToward = glm::normalize(moved);
        }
        if (Time::time + 1e-6 < nextLook) continue;
        nextLook = Time::time + kRestCheckSeconds;
        const Vector3 pos = t->position();
        const float motion = glm::length(pos - lastPos) + TurnedBetween(lastRot, rot) * reach;
        still = motion < kRestDistance ? still + 1 : 0;
        lastPos = pos;
        lastRot = rot;
        if (still >= kRestLooks) {
            ComeToRest(glm::length(pos - startPos) < kInPlaceDistance &&
                       TurnedBetween(start, rot) < kInPlaceAngle);
            co_return;
        }
    }
}

}  // namespace demolab
