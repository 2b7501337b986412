#include "fire/FlammableObject.h"

namespace demolab {

float FlammableObject::GetBurnState() const {
    const float total = burnOutStart_s + burnOutLength_s;
    return total > 0.f ? onFireTimer / total : 0.f;
}

bool FlammableObject::hasBurnedOut() const {
    return onFireTimer > burnOutStart_s + burnOutLength_s;
}

// Ignition, flame separation and the burning materials belong to the fire simulation; an object
// without it stays unlit and has no flames to hand over.
void FlammableObject::SetOnFireFromCenter() {}
void FlammableObject::SeparateVFX() {
    fires.clear();
}
void FlammableObject::UpdateShaders() {}

}  // namespace demolab
