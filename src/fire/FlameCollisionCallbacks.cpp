/*
 * Matches a scene object against the listed objects, then the listed tags, and runs the event on a
 * match.
 */
#include "fire/FlameCollisionCallbacks.h"

#include <algorithm>

#include "platform/core/GameObject.h"

namespace demolab {

bool FlameCollisionCallbacks::HasCallback(const GameObject* other) const {
    // Refused first, because a list entry whose object is gone also reads as null and would match.
    if (!other) return false;
    for (const Ref<GameObject>& g : affectedSceneObjects)
        if (g.get() == other) return true;
    return std::find(affectedTags.begin(), affectedTags.end(), other->tag()) != affectedTags.end();
}

void FlameCollisionCallbacks::TryToTriggerCollisionEvents(const GameObject* other) {
    if (HasCallback(other)) CallbackFunctions.Invoke();
}

}  // namespace demolab
