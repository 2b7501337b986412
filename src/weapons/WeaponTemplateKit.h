#pragma once
// Shared by the weapon template files (WeaponTemplates.cpp, MissileTemplates.cpp,
// ChargeTemplates.cpp, TornadoTemplate.cpp): the building kit and the builders of each kind.
// Game code makes templates through WeaponTemplates.h.
#include <numbers>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Graphics.h"
#include "platform/core/Math.h"
#include "weapons/WeaponTemplates.h"

namespace demolab {

class ParticleSystem;

namespace weapon_templates {

inline constexpr float kPi = std::numbers::pi_v<float>;

// ---- the kit (WeaponTemplateKit.cpp)

// A solid of revolution: profile points (radius, position along the axis), revolved about z
// (alongZ) or y. Flat caps close the ends whose radius is not 0.
MeshPtr Lathe(const char* name, const std::vector<Vector2>& profile, bool alongZ, bool doubleSided = false);
// A see-through smoke material drawn after the solids.
MaterialPtr Haze(const char* name, Color c);
// A drawn part under `parent`: position, scale and rotation (degrees) local to it.
GameObject* Look(Transform* parent, const char* name, const MeshPtr& mesh, const MaterialPtr& mat,
                 const Vector3& pos = Vector3(0.f), const Vector3& scale = Vector3(1.f),
                 const Vector3& eulerDeg = Vector3(0.f), bool shadows = true);
// A positional sound playing from the start, its volume scaled by the player's effects volume.
void AddSound(GameObject* go, AudioClipPtr clip, float volume, bool loop, float maxDistance);
// A looping particle emitter under `parent`, playing from the start.
ParticleSystem* Emitter(Transform* parent, const char* name, const Vector3& pos, const Vector3& eulerDeg);
// Smoke left along the path: emitted by distance so a fast rocket leaves a continuous trail.
void SmokeTrail(Transform* parent, float z, float size, float perMetre, Color c);
void ExhaustFlame(Transform* parent, float z, float size, Color hot);
void Sparks(Transform* parent, const Vector3& pos, float rate, Color c, bool world);
// A rigid body with continuous collision, for anything a shot throws.
GameObject* Body(Transform* holder, const char* name, float mass, bool gravity);

// ---- the kinds

// MissileTemplates.cpp
GameObject* Rocket(Transform* holder, const FlightSpec& f);
GameObject* Dropper(Transform* holder, const FlightSpec& f);
GameObject* Firework(Transform* holder, const FlightSpec& f);
GameObject* Cannonball(Transform* holder, const FlightSpec& f);
// Also sets the gun's bomblet and shell templates.
GameObject* Cluster(Transform* holder, const FlightSpec& f, const GunPtr& gun);
// ChargeTemplates.cpp
GameObject* StickyPad(Transform* holder);
GameObject* Bomb(Transform* holder);
GameObject* LightningRod(Transform* holder);
// TornadoTemplate.cpp
GameObject* TornadoFunnel(Transform* holder);

}  // namespace weapon_templates
}  // namespace demolab
