#pragma once
// The shape of a block that is not the whole unit cube (a slab, a ramp, a column): the cuts of its
// cell, from which the debris manager fractures that shape's own templates. A block without one is
// a cube.
#include <memory>

#include "platform/core/Component.h"
#include "platform/fracture/VoronoiFracture.h"

namespace demolab {

class BlockShape : public Component {
    DEMOLAB_COMPONENT(BlockShape)
  public:
    int shape = 0;  // index in the shape catalogue: which templates the block's copy comes from
    std::shared_ptr<const FractureCuts> cuts;
    float volume = 1.f;  // share of the unit cell it fills: its fragments weigh that much less
};

}  // namespace demolab
