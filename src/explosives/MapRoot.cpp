#include "explosives/MapRoot.h"

#include "explosives/BlastStats.h"
#include "game/MapManager.h"

namespace demolab {

Transform* BlastParent() {
    return MapManager::instance ? MapManager::instance->GetMapTransform() : nullptr;
}

BlastStats& BlastStats::Get() {
    static BlastStats stats;
    return stats;
}

}  // namespace demolab
