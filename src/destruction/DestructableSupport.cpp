/*
 * Decides what still holds after breaks and lets go of what does not. Request notes the touched
 * blocks and schedules one end-of-frame check, which passes them through ReleaseTimed to
 * ReleaseUnsupported. There a walk from the touched blocks that still stand copies the connected
 * structure into flat arrays, CheckSupport judges them, and its block indices lead back to the
 * blocks handed to BlockGroup::Make. Two walks fill the same arrays: one over the connectors, used
 * until the kept graph is complete, and one over that graph, which BuildGraph fills over later
 * frames.
 */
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
    // The index of a block here is its walk index: rule and below run parallel to it, and the ties
    // name their two ends by it.
    std::vector<Destructable*> blocks;
    std::vector<SupportBlock> rule;
    std::vector<SupportTie> ties;
    std::vector<int> below;  // the walk's index of what each block stands on
    std::vector<int> open;

    // The caller must check that the block is new, since a second entry would count its mass
    // twice.
    void Reached(Destructable* d) {
        open.push_back(static_cast<int>(blocks.size()));
        blocks.push_back(d);
    }
    // The rule's boxes, read from the blocks reached.
    void Fill() {
        below.resize(blocks.size(), -1);
        rule.resize(blocks.size());
        for (size_t i = 0; i < blocks.size(); ++i) {
            Destructable* d = blocks[i];
            SupportBlock& b = rule[i];
            b.centre = d->transform()->position();
            b.halfExtents = d->supportExtents();
            b.mass = d->supportMass();
            b.onGround = d->connector && d->connector->onGround;
            b.below = below[i];
        }
        // The walks leave the points at zero, as the boxes are read only here: a tie between
        // centres at x = 0 and x = 2 gets its point at x = 1.
        for (SupportTie& t : ties)
            t.point = 0.5f * (rule[static_cast<size_t>(t.a)].centre + rule[static_cast<size_t>(t.b)].centre);
    }
};

// A walk stops at a block that fails this: it holds nothing up, and nothing beyond it is reached
// through it.
bool Stands(const Destructable* d) {
    return d && d->anchored() && !d->gameObject()->destroyPending();
}

// The walk over the kept graph (SupportStructure()). Marks per node: walk index + 1, -1 for a node
// that does not stand, 0 for not reached.
void Gather(Gathered& g, const std::vector<Destructable*>& from) {
    SupportBlocks().Refill();
    SupportGraph& graph = SupportStructure();
    std::vector<int> nodes;  // each reached block's node
    std::vector<int> marks;
    // Returns the node's walk index, entering its block on the first visit, or -1 when there is no
    // standing block. A mark of 3 means walk index 2.
    auto reach = [&](int node) {
        if (node < 0) return -1;
        // Refresh can add nodes during the walk, so the marks grow when a node beyond their end
        // turns up.
        if (marks.size() <= static_cast<size_t>(node)) marks.resize(graph.size(), 0);
        if (const int m = marks[static_cast<size_t>(node)]) return m > 0 ? m - 1 : -1;
        Destructable* d = graph.node(node).block.get();
        if (!Stands(d)) {
            marks[static_cast<size_t>(node)] = -1;
            return -1;
        }
        const int i = static_cast<int>(g.blocks.size());
        g.Reached(d);
        nodes.push_back(node);
        marks[static_cast<size_t>(node)] = i + 1;
        return i;
    };
    for (Destructable* d : from) reach(graph.NodeOf(d->gameObject()));
    while (!g.open.empty()) {
        const int i = g.open.back();
        g.open.pop_back();
        if (g.below.size() <= static_cast<size_t>(i)) g.below.resize(static_cast<size_t>(i) + 1, -1);
        const Connector* c = g.blocks[static_cast<size_t>(i)]->connector.get();
        if (!c) continue;
        const int node = nodes[static_cast<size_t>(i)];
        // Refresh comes before the node and its edges are taken: it may append to both arrays and
        // move them. The calls to reach below add no nodes, so n and e stay valid through the
        // loop.
        graph.Refresh(node, c);
        const SupportGraph::Node& n = graph.node(node);
        g.below[static_cast<size_t>(i)] = reach(n.belowNode);
        const SupportGraph::Edge* e = graph.edges(n);
        for (uint32_t k = 0; k < n.count; ++k, ++e) {
            if (e->kind == SupportGraph::Edge::Above) {
                // Resting needs no joint and makes no tie; the block above records what it stands
                // on when its own turn comes.
                reach(e->to);
                continue;
            }
            const Joint* j = e->joint.get();
            if (!j || !j->enabled()) continue;  // broken, or being removed
            if (e->kind == SupportGraph::Edge::In) {
                reach(e->to);
                continue;
            }
            // Each joint between two blocks is an outgoing one of the block that made it.
            if (!j->connectedBody()) continue;
            const int o = reach(e->to);
            if (o < 0 || o == i) continue;
            g.ties.push_back({i, o, Vector3(0.f), j->breakForce(), j->breakTorque()});
        }
    }
    g.Fill();
}

// The same walk over the blocks' connectors and joints themselves: the checks' until the graph has
// the whole level, and the graph's reference.
void GatherByConnectors(Gathered& g, const std::vector<Destructable*>& from) {
    SupportBlocks().Refill();
    SupportBlocks().NewRound();
    // The marks live in the index entries: 0 for an object that is no standing block, walk index +
    // 1 otherwise. The entry is finished with before the next Find, which may grow the table and
    // move it.
    auto reach = [&](GameObject* go) {
        if (!go) return -1;
        BlockIndex::Entry& e = SupportBlocks().Find(go);
        if (const int seen = SupportBlocks().MarkOf(e); seen >= 0) return seen - 1;
        int i = -1;
        if (Destructable* d = e.block.get(); d && Stands(d)) {
            i = static_cast<int>(g.blocks.size());
            g.Reached(d);
        }
        SupportBlocks().SetMark(e, i + 1);
        return i;
    };
    for (Destructable* d : from) reach(d->gameObject());
    while (!g.open.empty()) {
        const int i = g.open.back();
        g.open.pop_back();
        const Connector* c = g.blocks[static_cast<size_t>(i)]->connector.get();
        if (g.below.size() <= static_cast<size_t>(i)) g.below.resize(static_cast<size_t>(i) + 1, -1);
        if (!c) continue;
        g.below[static_cast<size_t>(i)] = reach(c->below.get());
        for (const auto& r : c->above) reach(r.get());
        for (const auto& r : c->outgoing) {
            const Joint* j = r.get();
            if (!j || !j->enabled() || !j->connectedBody()) continue;
            const int o = reach(j->connectedBody()->gameObject());
            if (o < 0 || o == i) continue;
            g.ties.push_back({i, o, Vector3(0.f), j->breakForce(), j->breakTorque()});
        }
        for (const auto& r : c->incoming)
            if (const Joint* j = r.get(); j && j->enabled()) reach(j->gameObject());
    }
    g.Fill();
}

// Drops references whose block is gone or no longer stands. Duplicates may stay: both walks give a
// block they have met its first index again.
std::vector<Destructable*> Standing(const std::vector<Ref<Destructable>>& touched) {
    std::vector<Destructable*> from;
    from.reserve(touched.size());
    for (const auto& r : touched)
        if (Destructable* d = r.get(); Stands(d)) from.push_back(d);
    return from;
}

}  // namespace

DestructableSupport::Stats& DestructableSupport::stats() {
    if (Stats* s = RunStats::Find<Stats>()) return *s;
    // No run counts this scene: the counts go to a scratch copy that nothing reads.
    static Stats scratch;
    // Cleared on each call, so nothing piles up. ReleaseTimed then reads zero groups before and
    // after a check and starts no timing.
    scratch = Stats{};
    return scratch;
}

void DestructableSupport::Request(Destructable* near) {
    Request(near ? near->gameObject() : nullptr);
}

// The component sits on the debris manager's object and is added at the first request; without an
// active manager the request is dropped.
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
        // A block that breaks may be gone by the time of the check, so the walk has to be able to
        // start from its neighbours. They are noted now, while its connector can still be read.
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
    // Started after the check, so the first one walks the connectors. Ready also turns false when
    // the debris manager changes, which starts a new build.
    if (!SupportStructure().Ready() && !build_.IsRunning()) build_ = StartRoutine(BuildGraph());
}

Routine DestructableSupport::BuildGraph() {
    for (;;) {
        // Waits first, so no slice falls into the frame of the check. At 256 a frame, a level of
        // 1,500 blocks is complete in the sixth slice: five take 1,280.
        co_await NextFrame{};
        if (!DebriManager::instance || SupportStructure().BuildSome(kGraphPerFrame)) break;
    }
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

// Runs the check at once. With an empty list, or one in which nothing stands, it counts as a check
// and releases nothing; to look at every block the caller passes them all, as CheckAtEndOfFrame
// does.
int DestructableSupport::ReleaseUnsupported(const std::vector<Ref<Destructable>>& touched) {
    const SupportClock began = SupportClock::Now();
    const std::vector<Destructable*> from = Standing(touched);
    ++stats().checks;
    int released = 0;
    if (!from.empty()) {
        Gathered g;
        const bool byGraph = SupportStructure().Ready();
        (byGraph ? Gather : GatherByConnectors)(g, from);
        // The rule gets the strength of gravity, not its direction: (0, -9.81, 0) goes in as 9.81.
        const SupportResult result = CheckSupport(g.rule, g.ties, {}, glm::length(Physics::gravity()));
        // The check itself; releasing what it found is the physics' cost, seen in the step times.
        const SupportClock took = SupportClock::Now().Since(began);
        stats().check.Add(took);
        if (byGraph) stats().graphCheck.Add(took);
        stats().groupsChecked += result.groupsChecked;
        for (const ReleasedGroup& group : result.released) {
            std::vector<Destructable*> blocks;
            blocks.reserve(group.blocks.size());
            // The centre is weighted by mass: 2 kg at x = 0 and 6 kg at x = 4 give 24 / 8 = 3. A
            // group without mass skips the division.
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

// Same walk and rule as ReleaseUnsupported, without touching the counts or the blocks. The graph
// may be walked here before it is complete: NodeOf and Refresh take in what the walk reaches.
std::vector<DestructableSupport::Found> DestructableSupport::WouldRelease(
    const std::vector<Ref<Destructable>>& touched, bool byConnectors) {
    std::vector<Found> out;
    const std::vector<Destructable*> from = Standing(touched);
    if (from.empty()) return out;
    Gathered g;
    (byConnectors ? GatherByConnectors : Gather)(g, from);
    for (const ReleasedGroup& group :
         CheckSupport(g.rule, g.ties, {}, glm::length(Physics::gravity())).released) {
        Found& f = out.emplace_back();
        f.verdict = group.verdict;
        for (int i : group.blocks) f.blocks.push_back(g.blocks[static_cast<size_t>(i)]);
    }
    return out;
}

}  // namespace demolab
