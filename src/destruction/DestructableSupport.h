#pragma once
// Which intact blocks a structure still holds up after blocks broke.
//
// Intact blocks stand anchored (kinematic) where they were built: an awake tower of jointed blocks
// is more than the iterative solver can hold, so it would sag, break its own joints and fall with
// nothing having hit it. Support is decided here instead, by the structure's shape: a block is held
// from below when it stands on the ground or on a held block; the others hang, tied by joints. A
// group of hanging blocks (tied together by joints, or resting on one another) stays up while the
// joints that tie it to held blocks are together stronger than its weight. A group that hangs on
// nothing, or on too little, is released to the physics and comes down; its joints then carry the
// real load and break or hold.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace demolab {

class Destructable;

class DestructableSupport : public Component {
    DEMOLAB_COMPONENT(DestructableSupport)
  public:
    // Asks for a check of the debris manager's intact blocks at the end of this frame: a burst of
    // breaks in one frame costs one check.
    static void Request();
    // Releases every anchored block of the list that its structure no longer holds; returns how many.
    static int ReleaseUnsupported(const std::vector<Ref<Destructable>>& blocks);

  private:
    Routine CheckAtEndOfFrame();
    RoutineHandle check_;  // the check waiting for the end of this frame
};

}  // namespace demolab
