#include "common/RunStats.h"
#include "destruction/DestructableSupport.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "destruction/Connector.h"
#include "destruction/DebriManager.h"
#include "destruction/Destructable.h"
#include "destruction/DestructableGroups.h"
#include "destruction/DestructableSupportIndex.h"
#include "destruction/SupportRule.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace demolab {

namespace {

// The anchored blocks connected to the touched ones, found by walking the structure from them
// (standing on one another, or tied), so a check costs what the pieces around the breaks hold.
struct Gathered {
    std::vector<Destructable*> blocks;
    std::vector<SupportBlock> rule;
    std::vector<SupportTie> ties;
    std::vector<int> open;

    // The walk's index of a standing block, -1 for anything else. Marks: index + 1, 0 for no block.
    int Reach(GameObject* go) {
        if (!go) return -1;
        BlockIndex::Entry& e = SupportBlocks().Find(go);
        if (const int seen = SupportBlocks().MarkOf(e); seen >= 0) return seen - 1;
        int i = -1;
        if (Destructable* d = e.block.get(); d && d->anchored() && !go->destroyPending()) {
            i = static_cast<int>(blocks.size());
            blocks.push_back(d);
            open.push_back(i);
        }
        SupportBlocks().SetMark(e, i + 1);
        return i;
    }
};

void Gather(Gathered& g, const std::vector<Destructable*>& from) {
    SupportBlocks().Refill();
    SupportBlocks().NewRound();
    for (Destructable* d : from) g.Reach(d->gameObject());
    std::vector<int> below;
    while (!g.open.empty()) {
        const int i = g.open.back();
        g.open.pop_back();
        const Connector* c = g.blocks[static_cast<size_t>(i)]->connector.get();
        if (below.size() <= static_cast<size_t>(i)) below.resize(static_cast<size_t>(i) + 1, -1);
        if (!c) continue;
        below[static_cast<size_t>(i)] = g.Reach(c->below.get());
        for (const auto& r : c->above) g.Reach(r.get());
        // Each joint between two blocks is an outgoing one of the block that made it.
        for (const auto& r : c->outgoing) {
            const Joint* j = r.get();
            if (!j || !j->enabled() || !j->connectedBody()) continue;  // broken, or being removed
            const int o = g.Reach(j->connectedBody()->gameObject());
            if (o < 0 || o == i) continue;
            g.ties.push_back({i, o, Vector3(0.f), j->breakForce(), j->breakTorque()});
        }
        for (const auto& r : c->incoming)
            if (const Joint* j = r.get(); j && j->enabled()) g.Reach(j->gameObject());
    }
    below.resize(g.blocks.size(), -1);
    g.rule.resize(g.blocks.size());
    for (size_t i = 0; i < g.blocks.size(); ++i) {
        Destructable* d = g.blocks[i];
        SupportBlock& b = g.rule[i];
        b.centre = d->transform()->position();
        b.halfExtents = d->supportExtents();
        b.mass = d->supportMass();
        b.onGround = d->connector && d->connector->onGround;
        b.below = below[i];
    }
    for (SupportTie& t : g.ties)
        t.point = 0.5f * (g.rule[static_cast<size_t>(t.a)].centre + g.rule[static_cast<size_t>(t.b)].centre);
}

}  // namespace

DestructableSupport::Stats& DestructableSupport::stats() {
    if (Stats* s = RunStats::Find<Stats>()) return *s;
    // No run counts this scene: the counts go to a scratch copy that nothing reads.
    static Stats scratch;
    scratch = Stats{};
    return scratch;
}

void DestructableSupport::Request(Destructable* near) {
    Request(near ? near->gameObject() : nullptr);
}

void DestructableSupport::Request(GameObject* near) {
    DebriManager* dm = DebriManager::instance;
    if (!dm || !dm->gameObject() || !dm->gameObject()->activeInHierarchy()) return;
    DestructableSupport* s = dm->GetComponent<DestructableSupport>();
    if (!s) s = dm->gameObject()->AddComponent<DestructableSupport>();
    Destructable* block = near ? SupportBlocks().BlockOf(near) : nullptr;
    if (!block) {
        s->all_ = true;
    } else {
        // The block itself (it may be one that lost a joint) and what was next to it.
        s->touched_.emplace_back(block);
        if (const Connector* c = block->connector.get()) {
            auto touch = [&](GameObject* n) {
                if (Destructable* d = n ? SupportBlocks().BlockOf(n) : nullptr) s->touched_.emplace_back(d);
            };
            touch(c->below.get());
            for (const auto& r : c->above) touch(r.get());
            for (const auto& r : c->neighbors) touch(r.get());
            for (const auto& r : c->outgoing)
                if (const Joint* j = r.get(); j && j->connectedBody())
                    touch(j->connectedBody()->gameObject());
            for (const auto& r : c->incoming)
                if (Joint* j = r.get()) touch(j->gameObject());
        }
    }
    if (s->check_.IsRunning()) return;
    s->check_ = s->StartRoutine(s->CheckAtEndOfFrame());
}

Routine DestructableSupport::CheckAtEndOfFrame() {
    co_await WaitForEndOfFrame();
    std::vector<Ref<Destructable>> touched;
    if (all_) {
        if (DebriManager* dm = DebriManager::instance) touched = dm->destructableList;
    } else {
        touched.swap(touched_);
    }
    touched_.clear();
    all_ = false;
    // Releasing blocks breaks none, so one pass settles the frame's breaks.
    ReleaseTimed(touched);
}

int DestructableSupport::ReleaseTimed(const std::vector<Ref<Destructable>>& touched) {
    const SupportClock began = SupportClock::Now();
    const int groups = stats().groupsReleased;
    const int released = ReleaseUnsupported(touched);
    if (stats().groupsReleased != groups) {
        StartRoutine(TimeReleaseFrames(began));
        StartRoutine(TimeReleaseSteps());
    }
    return released;
}

Routine DestructableSupport::TimeReleaseFrames(SupportClock checkBegan) {
    // Frame-long spans from the check on (the first one ends in the next frame, after its physics
    // steps): the release's work in whichever frame it falls.
    SupportClock last = checkBegan;
    for (int i = 0; i < kReleaseFrames; ++i) {
        co_await NextFrame{};
        const SupportClock now = SupportClock::Now();
        stats().releaseFrames.Add(now.Since(last));
        last = now;
    }
}

Routine DestructableSupport::TimeReleaseSteps() {
    for (int i = 0; i < kReleaseSteps; ++i) {
        co_await WaitForFixedUpdate();
        stats().releaseStepMsMax = std::max(stats().releaseStepMsMax, double(Physics::stats().lastStepMs));
    }
}

int DestructableSupport::ReleaseUnsupported(const std::vector<Ref<Destructable>>& touched) {
    const SupportClock began = SupportClock::Now();
    std::vector<Destructable*> from;
    from.reserve(touched.size());
    for (const auto& r : touched)
        if (Destructable* d = r.get(); d && d->anchored() && !d->gameObject()->destroyPending())
            from.push_back(d);
    ++stats().checks;
    int released = 0;
    if (!from.empty()) {
        Gathered g;
        Gather(g, from);
        const SupportResult result = CheckSupport(g.rule, g.ties, {}, glm::length(Physics::gravity()));
        // The check itself; releasing what it found is the physics' cost, seen in the step times.
        stats().check.Add(SupportClock::Now().Since(began));
        stats().groupsChecked += result.groupsChecked;
        for (const ReleasedGroup& group : result.released) {
            std::vector<Destructable*> blocks;
            blocks.reserve(group.blocks.size());
            float mass = 0.f;
            Vector3 centre(0.f);
            for (int i : group.blocks) {
                blocks.push_back(g.blocks[static_cast<size_t>(i)]);
                const SupportBlock& b = g.rule[static_cast<size_t>(i)];
                mass += b.mass;
                centre += b.mass * b.centre;
            }
            if (stats().groups.size() < Stats::kGroupsKept)
                stats().groups.push_back({static_cast<float>(Time::time), static_cast<int>(blocks.size()),
                                          group.verdict, mass > 0.f ? centre / mass : centre});
            ++stats().groupsReleased;
            if (group.verdict == SupportVerdict::Tips) ++stats().tipped;
            if (group.verdict == SupportVerdict::Overhang) ++stats().overhangs;
            released += static_cast<int>(blocks.size());
            BlockGroup::Make(blocks);
        }
    }
    return released;
}

}  // namespace demolab
