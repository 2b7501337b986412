#pragma once
// The block of an object, looked up thousands of times in a frame by the support check and by
// the making of falling groups (a walk over a 1,500-block tower reaches each block over several
// edges): a small open-addressed table by object, filled from the level's list of blocks, instead
// of searching each object's components. Each entry also carries a mark for one round of work.
#include <cstdint>
#include <vector>

#include "platform/core/Object.h"

namespace demolab {

class Destructable;
class GameObject;

class BlockIndex {
  public:
    struct Entry {
        const GameObject* go = nullptr;
        uint32_t slot = 0, gen = 0;  // the object's identity: an address is reused
        Ref<Destructable> block;     // none for an object that is no block
        uint32_t round = 0;
        int mark = -1;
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

}  // namespace demolab
