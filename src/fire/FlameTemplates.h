#pragma once
// The nine flame effect templates: flames, smoke, embers and steam over a box, driven through
// the flame properties the burning objects write ("Spread_center", "Spread_radius", "Box_center",
// "Box_size", "Rotation", the colours, smoke and ember settings, "WindForce", the put-out area,
// "BurnOutMultiplier") and the "SteamBurst" event. The variants differ in look and cost.
#include "fire/FireVFXVariant.h"

namespace demolab {

class GameObject;
class Transform;

// A template (inert) of the variant under `parent`.
GameObject* BuildFlameTemplate(FireVFXVariant variant, Transform* parent);

}  // namespace demolab
