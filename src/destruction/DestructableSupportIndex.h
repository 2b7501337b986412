#pragma once
// The block of an object, looked up thousands of times in a frame by the support check and by
// the making of falling groups (a walk over a 1,500-block tower reaches each block over several
// edges): a small open-addressed table by object, filled from the level's list of blocks, instead
// of searching each object's components. Each entry also carries a mark for one round of work.
#include <cstdint>
#include <vector>

#include "platform/core/Object.h"

namespace demolab {

class Connector;
class DebriManager;
class Destructable;
class GameObject;
class Joint;

class BlockIndex {
  public:
    struct Entry {
        const GameObject* go = nullptr;
        uint32_t slot = 0, gen = 0;  // the object's identity: an address is reused
        Ref<Destructable> block;     // none for an object that is no block
        uint32_t round = 0;
        int mark = -1;
        uint32_t graph = 0;  // the SupportGraph build `node` belongs to
        int node = -1;
    };

    // The object's entry (made on the first look); its block reads as null once gone.
    Entry& Find(const GameObject* go);
    Destructable* BlockOf(const GameObject* go) { return Find(go).block.get(); }
    // The level's list is read again at the next miss (once per check at most).
    void Refill() { filled_ = false; }

    // Marks read -1 until set in this round.
    void NewRound();
    int Mark(const GameObject* go) { return MarkOf(Find(go)); }
    int MarkOf(const Entry& e) const { return e.round == round_ ? e.mark : -1; }
    void SetMark(Entry& e, int mark) {
        e.round = round_;
        e.mark = mark;
    }

  private:
    Entry* Slot(const GameObject* go);  // its entry, or the free one where it goes
    void Enter(const GameObject* go, Destructable* d);
    void Fill();
    void Grow(size_t atLeast);

    std::vector<Entry> table_;  // a power of two long, at most half full
    size_t used_ = 0;
    uint32_t round_ = 1;
    bool filled_ = false;
};

BlockIndex& SupportBlocks();

// The structure as the support check walks it, kept from check to check: blocks as indices, what
// each rests on, what rests on it and its joints as one flat array, so a walk over a 1,500-block
// tower reads contiguous memory instead of resolving every connector's references and looking each
// one up. A block's edges are taken from its connector when it is first reached and again when
// its lists have changed (they only grow while a structure is armed; a broken block's are cleared
// and it is no longer anchored). What a walk reads live: whether a block still stands, and each
// joint's state and strength (joints are eased and weakened after they are made).
class SupportGraph {
  public:
    struct Edge {
        enum Kind : uint8_t { Above, Out, In } kind;
        int to;            // the node reached
        Ref<Joint> joint;  // Out and In only
    };
    struct Node {
        Ref<Destructable> block;
        bool built = false;
        const GameObject* below = nullptr;  // the connector's as read when the edges were taken
        uint32_t sizes[3] = {0, 0, 0};      // its above, outgoing and incoming lists then
        int belowNode = -1;
        uint32_t first = 0, count = 0;  // its edges
    };

    // The node of an object's block, -1 for an object that is no block.
    int NodeOf(const GameObject* go);
    // Takes the node's edges from its connector `c` again if that has changed since.
    void Refresh(int node, const Connector* c);
    // Takes the edges of up to `n` more of the level's blocks; true once all are in (for this level).
    bool BuildSome(size_t n);
    bool Ready() const;
    const Node& node(int i) const { return nodes_[static_cast<size_t>(i)]; }
    const Edge* edges(const Node& n) const { return edges_.data() + n.first; }
    size_t size() const { return nodes_.size(); }

  private:
    void Reset();
    std::vector<Node> nodes_;
    std::vector<Edge> edges_;
    std::vector<Edge> made_;  // a node's edges while they are taken
    size_t liveEdges_ = 0;
    size_t built_ = 0;  // how far BuildSome has come through the level's list
    bool complete_ = false;
    Ref<DebriManager> level_;  // the level the nodes are of
    uint32_t build_ = 0;
};

SupportGraph& SupportStructure();

}  // namespace demolab
