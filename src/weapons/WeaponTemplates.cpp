// The weapon templates by kind; the builders sit in MissileTemplates.cpp, ChargeTemplates.cpp and
// TornadoTemplate.cpp, their shared kit in WeaponTemplateKit.cpp.
#include "weapons/WeaponTemplates.h"

#include "explosives/Velcro.h"
#include "weapons/WeaponTemplateKit.h"

namespace demolab {

GameObject* MakeWeaponTemplate(const std::string& kind, const FlightSpec& flight, Transform* holder,
                               const GunPtr& gun) {
    using namespace weapon_templates;
    if (kind == "rocket") return Rocket(holder, flight);
    if (kind == "cannonball") return Cannonball(holder, flight);
    if (kind == "dropper") return Dropper(holder, flight);
    if (kind == "firework") return Firework(holder, flight);
    if (kind == "cluster") return Cluster(holder, flight, gun);
    if (kind == "sticky") return StickyPad(holder);
    if (kind == "bomb") return Bomb(holder);
    if (kind == "lightning") return LightningRod(holder);
    if (kind == "tornado") return TornadoFunnel(holder);
    return nullptr;
}

}  // namespace demolab
