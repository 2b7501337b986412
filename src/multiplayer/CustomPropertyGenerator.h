#pragma once
// The local player's own property table on the room service ("Weaponry").
#include <string>

#include "platform/core/Component.h"
#include "platform/net/Protocol.h"

namespace demolab {

class CustomPropertyGenerator final : public Component {
    DEMOLAB_COMPONENT(CustomPropertyGenerator)
  public:
    static constexpr const char* kWeaponryKey = "Weaponry";
    net::PropertyTable customProperties;

    // Stores the text under "Weaponry" and publishes the table as the local player's properties.
    void SetWeaponryValue(const std::string& weaponryString);
};

}  // namespace demolab
