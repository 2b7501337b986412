#pragma once
// Fire-contact callbacks kept on the fire engine's object: when a fire trigger's reached front
// touches one of the listed scene objects, or one with a listed tag, CallbackFunctions runs.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace demolab {

class GameObject;

class FlameCollisionCallbacks : public Component {
    DEMOLAB_COMPONENT(FlameCollisionCallbacks)
  public:
    std::vector<Ref<GameObject>> affectedSceneObjects;
    std::vector<std::string> affectedTags;
    Event<> CallbackFunctions;

    bool HasCallback(const GameObject* other) const;
    void TryToTriggerCollisionEvents(const GameObject* other);
    void TriggerCollisionEvents() { CallbackFunctions.Invoke(); }
};

}  // namespace demolab
