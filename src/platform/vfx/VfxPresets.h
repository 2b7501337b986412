#pragma once
// Ready-made effects built from particle systems and a VisualEffect, used as templates by the
// fire and explosion code and by the demo scene.
#include "platform/core/Math.h"

namespace demolab {

class GameObject;
class Transform;
class VisualEffect;

// Flames over a box with smoke and embers. Exposes the flame properties ("FlameColor",
// "FlameLength", "FlameParticleSize", "Box_center", "Box_size", "Rotation", "WindForce",
// "BurnOutMultiplier", "FireParticleMultiplier", "SmokeColor", "SmokeAlpha", ... ) and the event
// "SteamBurst". Returns the effect on a new object under parent.
VisualEffect* CreateFlameEffect(Transform* parent, const Vector3& position, bool withLight = true);

// A blast: flash light, fireball, trails, embers and smoke. Exposes "count", "speedMult", "size",
// "lifeTime" and "radius"; "OnPlay" sets it off.
VisualEffect* CreateExplosionEffect(Transform* parent, const Vector3& position);

}  // namespace demolab
