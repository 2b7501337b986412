/*
 * Two caches that let a support check walk the structure without searching for components.
 * BlockIndex is a hash table from game object to block; SupportGraph keeps a node per block, with
 * its neighbours as edges in one array. NodeOf joins them: it stores a block's node number in its
 * index entry, stamped with the graph's build. Find, NodeOf and Refresh may move the arrays behind
 * them, so references into these must be taken again afterwards.
 */
#include "destruction/DestructableSupportIndex.h"

#include <algorithm>
#include <bit>

#include "destruction/Connector.h"
#include "destruction/DebriManager.h"
#include "destruction/Destructable.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Rigidbody.h"

namespace demolab {

namespace {

bool Same(const BlockIndex::Entry& e, const GameObject* go) {
    return e.go == go && e.slot == go->slot() && e.gen == go->generation();
}

// The table uses the low bits, which aligned addresses share: with 16-byte steps and 64 slots,
// plain addresses would reach only 4 of them.
size_t Hash(const GameObject* go) {
    auto h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(go));
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return static_cast<size_t>(h);
}

}  // namespace

// Returns the entry with this address, or the free one where it belongs. The table must have a
// free slot, or the search for an unknown address would not end.
BlockIndex::Entry* BlockIndex::Slot(const GameObject* go) {
    const size_t mask = table_.size() - 1;
    for (size_t i = Hash(go) & mask;; i = (i + 1) & mask) {
        Entry& e = table_[i];
        if (!e.go || e.go == go) return &e;
    }
}

BlockIndex::Entry& BlockIndex::Find(const GameObject* go) {
    if (!table_.empty())
        if (Entry* e = Slot(go); e->go && Same(*e, go)) return *e;
    // Not seen yet: the level's blocks are entered all at once (a walk from a first break reaches a
    // whole tower), then this object itself, a block or not.
    if (!filled_) Fill();
    Entry* e = table_.empty() ? nullptr : Slot(go);
    if (!e || !e->go || !Same(*e, go)) {
        // An object without a block is entered as well, so the next search for it ends at the
        // table. Enter may grow the table, so the slot is looked up again.
        Enter(go, go->GetComponent<Destructable>());
        e = Slot(go);
    }
    return *e;
}

void BlockIndex::Enter(const GameObject* go, Destructable* d) {
    // Keeps the table at most half full: the 33rd entry in 64 slots asks for 4 * 33 = 132 and gets
    // 256.
    if (2 * (used_ + 1) > table_.size()) Grow(used_ + 1);
    Entry* e = Slot(go);
    if (!e->go) ++used_;
    *e = Entry{go, go->slot(), go->generation(), Ref<Destructable>(d), 0, -1};
}

void BlockIndex::Grow(size_t atLeast) {
    std::vector<Entry> old;
    old.swap(table_);
    table_.resize(std::bit_ceil(std::max<size_t>(64, 4 * atLeast)));
    used_ = 0;
    // Entries of objects that are gone are left behind; the address may be reused.
    for (const Entry& e : old)
        if (e.go && Object::Resolve(e.slot, e.gen) == static_cast<const Object*>(e.go)) {
            *Slot(e.go) = e;
            ++used_;
        }
}

void BlockIndex::Fill() {
    filled_ = true;
    DebriManager* dm = DebriManager::instance;
    if (!dm) return;
    // Growing drops the entries of objects that are gone, so the table keeps to the level's size.
    if (const size_t n = dm->destructableList.size(); 2 * (used_ + n) > table_.size()) Grow(used_ + n);
    for (const auto& r : dm->destructableList)
        if (Destructable* d = r.get())
            if (Entry* e = Slot(d->gameObject()); !e->go || !Same(*e, d->gameObject()))
                Enter(d->gameObject(), d);
}

// Raising the round voids the marks of the last walk without touching the table; only when the
// counter wraps to 0 are the entries cleared.
void BlockIndex::NewRound() {
    if (++round_ != 0) return;
    for (Entry& e : table_) e.round = 0;
    round_ = 1;
}

BlockIndex& SupportBlocks() {
    static BlockIndex index;
    return index;
}

void SupportGraph::Reset() {
    nodes_.clear();
    edges_.clear();
    liveEdges_ = 0;
    built_ = 0;
    complete_ = false;
    level_ = DebriManager::instance;
    // Entries stamped with an earlier build read as not yet in the graph.
    if (++build_ == 0) build_ = 1;
}

// Adds a node on first sight; an object without a block gives -1. Node numbers hold until Reset,
// which a change of debris manager brings about.
int SupportGraph::NodeOf(const GameObject* go) {
    if (!go) return -1;
    if (build_ == 0 || level_.get() != DebriManager::instance) Reset();
    BlockIndex::Entry& e = SupportBlocks().Find(go);
    if (e.graph == build_) return e.node;
    e.graph = build_;
    e.node = -1;
    if (e.block.get()) {
        e.node = static_cast<int>(nodes_.size());
        nodes_.push_back(Node{e.block});
    }
    return e.node;
}

void SupportGraph::Refresh(int i, const Connector* c) {
    {
        const Node& n = nodes_[static_cast<size_t>(i)];
        // A cheap test of the block below and the list lengths. A joint switched off in place
        // leaves the edges as they are; Gather looks at each joint itself.
        if (n.built && n.below == c->below.get() && n.sizes[0] == c->above.size() &&
            n.sizes[1] == c->outgoing.size() && n.sizes[2] == c->incoming.size())
            return;
    }
    // NodeOf may add nodes: the node is looked up again after.
    std::vector<Edge>& made = made_;
    made.clear();
    for (const auto& r : c->above)
        if (const int to = NodeOf(r.get()); to >= 0) made.push_back({Edge::Above, to, {}});
    for (const auto& r : c->outgoing)
        if (const Joint* j = r.get(); j && j->connectedBody())
            if (const int to = NodeOf(j->connectedBody()->gameObject()); to >= 0)
                made.push_back({Edge::Out, to, r});
    for (const auto& r : c->incoming)
        if (const Joint* j = r.get())
            if (const int to = NodeOf(j->gameObject()); to >= 0) made.push_back({Edge::In, to, r});
    const int belowNode = NodeOf(c->below.get());
    Node& n = nodes_[static_cast<size_t>(i)];
    // The old count leaves the total before it is overwritten. The new edges go to the end of the
    // array, so other nodes' ranges stay put.
    liveEdges_ -= n.count;
    n.built = true;
    n.below = c->below.get();
    n.sizes[0] = static_cast<uint32_t>(c->above.size());
    n.sizes[1] = static_cast<uint32_t>(c->outgoing.size());
    n.sizes[2] = static_cast<uint32_t>(c->incoming.size());
    n.belowNode = belowNode;
    n.first = static_cast<uint32_t>(edges_.size());
    n.count = static_cast<uint32_t>(made.size());
    liveEdges_ += made.size();
    edges_.insert(edges_.end(), made.begin(), made.end());
    // Edges taken again leave their old ones behind; pack them once they are most of the array.
    if (edges_.size() > 2 * liveEdges_ + 4096) {
        // With 3,000 live edges this happens past 10,096 in the array. Each node keeps its count
        // and the order of its edges; only its first index changes.
        std::vector<Edge> packed;
        packed.reserve(liveEdges_);
        for (Node& m : nodes_) {
            const uint32_t first = static_cast<uint32_t>(packed.size());
            packed.insert(packed.end(), edges_.begin() + m.first, edges_.begin() + m.first + m.count);
            m.first = first;
        }
        edges_.swap(packed);
    }
}

bool SupportGraph::Ready() const {
    return complete_ && build_ != 0 && level_.get() == DebriManager::instance;
}

// Goes on where the last call stopped and counts places in the list, empty ones too: 600 places at
// 256 a call are done in the third.
bool SupportGraph::BuildSome(size_t n) {
    DebriManager* dm = DebriManager::instance;
    if (!dm) return false;
    if (build_ == 0 || level_.get() != dm) Reset();
    const auto& list = dm->destructableList;
    for (; built_ < list.size() && n > 0; ++built_, --n)
        if (Destructable* d = list[built_].get())
            if (const Connector* c = d->connector.get()) Refresh(NodeOf(d->gameObject()), c);
    complete_ = built_ >= list.size();
    return complete_;
}

SupportGraph& SupportStructure() {
    static SupportGraph graph;
    return graph;
}

}  // namespace demolab
