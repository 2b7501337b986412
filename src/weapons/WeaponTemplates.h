#pragma once
// The look and body of every weapon a shot creates, built in code from simple shapes: a finned
// rocket with a flame and smoke trail, an iron cannonball, a drop missile, a fireworks rocket, a
// cluster missile with its bomblets and shell, a flat sticky pad with a blinking light, a round
// bomb with a sparking fuse, a lightning rod and a tornado funnel of dust and debris.
#include <string>

#include "common/Gun.h"
#include "weapons/Missile.h"

namespace demolab {

class GameObject;
class Transform;

// How a missile template flies (ignored by the other kinds).
struct FlightSpec {
    ChargeType pattern = ChargeType::Stright;
    float speed = 10.f;  // nominal, m/s
    float mass = 1.f;    // kg
    bool gravity = false;
};

// The kinds a catalogue entry may name.
inline constexpr const char* kTemplateKinds[] = {"rocket", "cannonball", "dropper",   "firework", "cluster",
                                                 "sticky", "bomb",       "lightning", "tornado"};

// An inert template of `kind` under `holder`, or null for an unknown kind. A cluster also sets the
// gun's bomblet and shell templates.
GameObject* MakeWeaponTemplate(const std::string& kind, const FlightSpec& flight, Transform* holder,
                               const GunPtr& gun);

}  // namespace demolab
