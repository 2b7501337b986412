#pragma once
// Follows the bodies blasts have pushed, for the report's flight figures: the lowest centre any of
// them reached (the ground holds them), the highest, and the farthest from the level's centre.
#include "platform/core/Component.h"

namespace demolab {

class BlastWatch : public Component {
    DEMOLAB_COMPONENT(BlastWatch)
  public:
    void FixedUpdate() override;
};

}  // namespace demolab
