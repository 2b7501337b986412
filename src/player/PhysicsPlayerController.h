#pragma once
// Marks the player's physics body, so that a blast's trigger can tell the player from debris.
#include "platform/core/Component.h"

namespace demolab {

class PhysicsPlayerController final : public Component {
    DEMOLAB_COMPONENT(PhysicsPlayerController)
};

}  // namespace demolab
