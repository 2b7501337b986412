#pragma once
// Which intact blocks a structure still holds up after blocks broke or lost joints.
//
// Intact blocks stand anchored (kinematic) where they were built: an awake tower of jointed blocks
// is more than the iterative solver can hold, so it would sag, break its own joints and fall with
// nothing having hit it. Support is decided here instead, by the structure's shape and weight
// (SupportRule.h): what hangs on too little, an overhang whose moment its joints cannot carry, and
// a piece whose centre of mass is off the faces it stands on are released, each as one moving body
// (BlockGroup), and the physics takes over.
#include <vector>

#include "destruction/DestructableSupportClock.h"
#include "destruction/SupportRule.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace demolab {

class Destructable;
class GameObject;

class DestructableSupport : public Component {
    DEMOLAB_COMPONENT(DestructableSupport)
  public:
    // This run's counts for the report, kept in the run's RunStats.
    struct Stats {
        int checks = 0;          // end-of-frame checks run
        int groupsChecked = 0;   // pieces of structure looked at
        int groupsReleased = 0;  // released groups (hanging, overhanging or tipping)
        int tipped = 0;          // of those, released because their centre of mass left their support
        int overhangs = 0;       // of those, because their joints could not carry their moment
        SupportMax check;        // the longest check, ms
        SupportMax graphCheck;   // the longest of those that walked the kept graph (not the first)
        // The released groups, the first kGroupsKept of the run: when (game seconds), how many
        // blocks, why, and where their centre of mass was (which tower or wall went).
        struct Group {
            float time = 0.f;
            int blocks = 0;
            SupportVerdict verdict = SupportVerdict::Hangs;
            Vector3 centre{0.f};
        };
        static constexpr size_t kGroupsKept = 64;
        std::vector<Group> groups;
        // What releasing a group costs the frames around it, ms (the largest over the run's
        // releases): the longest frame-long span of the kReleaseFrames from the start of the check
        // that released it (the check, the making of the group and its blocks joining its body,
        // the frames in which the physics takes it in), and the longest physics step of the
        // kReleaseSteps after it.
        SupportMax releaseFrames;
        double releaseStepMsMax = 0.0;
    };
    static constexpr int kReleaseFrames = 10;
    static constexpr int kReleaseSteps = 10;
    static Stats& stats();

    // Asks for a check at the end of this frame of the structure around `near` (a block that broke
    // or lost a joint: its neighbours are looked at), or of every intact block when it is null. A
    // burst of breaks in one frame costs one check.
    static void Request(GameObject* near = nullptr);
    static void Request(Destructable* near);
    // Releases what the structure no longer holds of the pieces holding the `touched` blocks (all
    // pieces when empty); returns how many blocks.
    static int ReleaseUnsupported(const std::vector<Ref<Destructable>>& touched);
    // The same, timing the frames around a release (the scheduled check's way).
    int ReleaseTimed(const std::vector<Ref<Destructable>>& touched);
    // What a check would release, releasing nothing: walking the kept graph of the structure, or
    // the blocks' connectors and joints themselves (the graph's reference, for tests).
    struct Found {
        SupportVerdict verdict = SupportVerdict::Hangs;
        std::vector<Destructable*> blocks;
    };
    static std::vector<Found> WouldRelease(const std::vector<Ref<Destructable>>& touched, bool byConnectors);

  private:
    Routine CheckAtEndOfFrame();
    Routine TimeReleaseFrames(SupportClock checkBegan);
    Routine TimeReleaseSteps();
    // Takes the level's blocks into the kept graph a slice a frame; until it has them all, checks
    // walk the connectors themselves (the first check would otherwise pay for the whole graph).
    Routine BuildGraph();
    static constexpr size_t kGraphPerFrame = 256;
    RoutineHandle build_;
    RoutineHandle check_;  // the check waiting for the end of this frame
    std::vector<Ref<Destructable>> touched_;
    bool all_ = false;  // a check of every intact block was asked for
};

}  // namespace demolab
