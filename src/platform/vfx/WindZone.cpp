/*
 * Sums the wind of the enabled zones at a point and time. OnEnable and OnDisable keep a shared
 * list of raw pointers, which TotalWindAt walks, adding up each zone's WindAt.
 */
#include "platform/vfx/WindZone.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"

namespace demolab {
namespace {
std::vector<WindZone*>& Active() {
    static std::vector<WindZone*> list;
    return list;
}
}  // namespace

const std::vector<WindZone*>& WindZone::active() {
    return Active();
}
void WindZone::OnEnable() {
    Active().push_back(this);
}
void WindZone::OnDisable() {
    std::erase(Active(), this);
}

Vector3 WindZone::WindAt(const Vector3& p, double time) const {
    const float t = static_cast<float>(time);
    // Pulses are slow swells, turbulence a faster gusting that varies across space.
    const float pulse = 1.f + windPulseMagnitude * std::sin(t * windPulseFrequency * 6.2831853f);
    // Noise of 0.5 gives no gust, 0 gives -windTurbulence and 1 gives +windTurbulence. The gust is
    // added after the pulse, so it blows even when windMain is 0.
    const float gust = windTurbulence * (PerlinNoise(p.x * 0.05f + t * 0.7f, p.z * 0.05f) - 0.5f) * 2.f;
    const float strength = windMain * pulse + gust;
    if (mode == WindZoneMode::Directional) return transform()->forward() * strength;
    const Vector3 d = p - transform()->position();
    const float dist = glm::length(d);
    if (dist >= radius || dist < 1e-4f) return Vector3(0.f);
    // Fades linearly to the edge: with radius 20, a point 5 away gets 1 - 5/20 = 0.75 of the
    // strength.
    return d / dist * (strength * (1.f - dist / radius));
}

Vector3 WindZone::TotalWindAt(const Vector3& p, double time) {
    Vector3 sum(0.f);
    for (const WindZone* z : Active()) sum += z->WindAt(p, time);
    return sum;
}

}  // namespace demolab
