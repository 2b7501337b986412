#pragma once
// A released group of intact blocks moving as one rigid body: the blocks' colliders become the
// parts of one compound body (their own bodies switched off, their joints to each other kept but
// idle), with the group's mass and inertia summed from the blocks. So a tower cut at its base tips
// about its edge and falls as one instead of crumbling where it stands.
//
// It breaks up into its blocks (each a body of its own again, with its joints) when a block of it
// breaks, or when an impact on a block loads the joints that tie that block into the group beyond
// their break force. A group that comes to rest whole is held again: its blocks settle where they lie.
#include <unordered_set>
#include <utility>
#include <vector>

#include "destruction/DestructableSupportClock.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace demolab {

class Collider;
class Destructable;
class GameObject;
struct Collision;

class BlockGroup : public Component {
    DEMOLAB_COMPONENT(BlockGroup)
  public:
    // This run's counts for the report, kept in the run's RunStats.
    struct Stats {
        int made = 0;     // groups that moved as one body
        int broken = 0;   // of those, broken up into blocks
        int rested = 0;   // of those, come to rest whole
        int largest = 0;  // blocks of the largest group
        SupportMax make;  // the longest frame's share of making a group (blocks handed to its body), ms
        // Tilt (degrees) over time (seconds of game time since its release) of the largest group.
        std::vector<std::pair<float, float>> tilt;
        Vector3 tippedToward{0.f};  // where the largest group's top went, in plan (unit or zero)
    };
    static Stats& stats();

    // Makes the blocks (anchored, of one structure) one moving body under their common parent.
    // One block alone is simply released. Returns the group, or null.
    static BlockGroup* Make(const std::vector<Destructable*>& blocks);
    // The block (carried by a group) is breaking: the group breaks up into its blocks first.
    static void BreakUpAround(Destructable* block);

    void BreakUp();
    int size() const { return static_cast<int>(members_.size()); }

    void OnCollisionEnter(const Collision& collision) override;

    // Seconds (scaled) between the looks a group gets to see whether it lies still, and the
    // motion between two looks under which it does (as for single blocks).
    // A group is at rest when its farthest block has moved less than kRestDistance between each of
    // kRestLooks looks: a tower released on the edge of its support starts to tip slowly (its top
    // moves a centimetre in its first half second), and must not be taken for one at rest.
    static constexpr float kRestCheckSeconds = 0.5f;
    static constexpr float kRestDistance = 0.01f;
    static constexpr int kRestLooks = 4;
    // Metres and radians from where it was released under which a group at rest stands where it
    // stood: it is anchored again as a part of its structure; otherwise its blocks settle.
    static constexpr float kInPlaceDistance = 0.1f;
    static constexpr float kInPlaceAngle = 0.05f;
    // Seconds between tilt samples of the largest group.
    static constexpr float kTiltSampleSeconds = 0.1f;
    // Blocks handed to the group's body in a frame. A larger group joins from the frame after the
    // release: a tower's 1,500 take six frames, which it stands through (held where it stood, as
    // it was) instead of one frame costing them all; its tilt is timed from the release.
    static constexpr size_t kJoinPerFrame = 256;

  private:
    Routine Watch();
    Routine Assemble();
    // Hands the next blocks to the body (their ties cut, their own bodies off); the last lets it fall.
    void JoinSome(const SupportClock& began);
    void CutTies(const Destructable* d) const;
    void ComeToRest(bool inPlace);
    void Leave(bool atRest, bool inPlace);
    // Sum of the break forces of the joints that tie the block to the rest of the group, N.
    float HoldOf(const Destructable* block) const;

    std::vector<Ref<Destructable>> members_;  // in the body
    std::vector<Ref<Destructable>> pending_;  // the group's blocks, joining the body from joined_ on
    size_t joined_ = 0;
    std::unordered_set<const GameObject*> in_;  // the group's blocks' objects
    double releasedAt_ = 0.0;                   // game time
    // Colliders of the blocks the group was cut from: the group falls past them (the pairs are
    // ignored, through the first member's collider) until it breaks up.
    std::vector<Ref<Collider>> apart_;
    Ref<Collider> apartFrom_;
    bool done_ = false;
    bool sampled_ = false;  // this is the group whose tilt the report keeps
};

}  // namespace demolab
