/*
 * Looks the current level up afresh on each call; the result is null while no level is current.
 */
#include "common/MapRoot.h"

#include "common/CurrentLevel.h"

namespace demolab {

Transform* BlastParent() {
    return CurrentLevel::current ? CurrentLevel::current->GetMapTransform() : nullptr;
}

}  // namespace demolab
