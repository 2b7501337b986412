#pragma once
// Wind zones: directional wind along the zone's forward, or spherical wind blowing out from it.
// Particle systems with a wind multiplier are pushed by the sum of the active zones.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace demolab {

enum class WindZoneMode { Directional, Spherical };

class WindZone final : public Component {
    DEMOLAB_COMPONENT(WindZone)
  public:
    WindZoneMode mode = WindZoneMode::Directional;
    float radius = 20.f;  // spherical only
    float windMain = 1.f;
    float windTurbulence = 0.5f;
    float windPulseMagnitude = 0.5f;
    float windPulseFrequency = 0.1f;

    // The wind acceleration of this zone at a point and time.
    Vector3 WindAt(const Vector3& worldPosition, double time) const;
    // The sum over every active zone.
    static Vector3 TotalWindAt(const Vector3& worldPosition, double time);

    static const std::vector<WindZone*>& active();
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace demolab
