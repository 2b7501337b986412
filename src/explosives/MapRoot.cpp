/*
 * Gives blasts the map's transform as parent, or null without a map manager.
 */
#include "explosives/MapRoot.h"

#include "game/MapManager.h"

namespace demolab {

Transform* BlastParent() {
    return MapManager::instance ? MapManager::instance->GetMapTransform() : nullptr;
}

}  // namespace demolab
