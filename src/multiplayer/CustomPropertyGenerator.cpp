/*
 * Keeps the local player's properties in one table and republishes the whole table on each change,
 * provided a multiplayer manager with a client exists.
 */
#include "multiplayer/CustomPropertyGenerator.h"

#include "multiplayer/MultiplayerManager.h"
#include "platform/net/RoomClient.h"

namespace demolab {

void CustomPropertyGenerator::SetWeaponryValue(const std::string& weaponryString) {
    customProperties[kWeaponryKey] = weaponryString;
    if (MultiplayerManager* mm = MultiplayerManager::instance)
        if (net::RoomClient* c = mm->client()) c->SetLocalPlayerProperties(customProperties);
}

}  // namespace demolab
