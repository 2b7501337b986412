#pragma once
// The level box as the last map end. The map-end triggers only see what overlaps them during a
// step, so a piece fast enough to cross one between two steps would fly on for ever; this checks
// the positions of the moving bodies every fixed step instead, whatever their speed.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace demolab {

class Rigidbody;

class MapEndBox : public Component {
    DEMOLAB_COMPONENT(MapEndBox)
  public:
    Bounds levelBox;  // where structures and play take place

    void FixedUpdate() override;

    // Takes a body that left the box out of the level: a fragment vanishes, an intact block leaves
    // the registry (it counts as destroyed) and goes, anything else spawned in the level goes.
    // Bodies that are not part of the level (the player's) are left alone.
    static void RemoveFromLevel(Rigidbody* rb);
};

}  // namespace demolab
