#pragma once
// Authoring preview: shows the flames a flammable object would have, without lighting it. It only
// works in preview mode (a level designer's view); in the running game it switches itself off.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class BoxCollider;
class FlammableObject;
class VisualEffect;

class DebugFlammableVFXBox : public Component {
    DEMOLAB_COMPONENT(DebugFlammableVFXBox)
  public:
    // Set by a preview tool before the component is created; the game never sets it.
    static inline bool previewMode = false;

    Ref<FlammableObject> flam;
    std::vector<Ref<BoxCollider>> flammableColliders;
    std::vector<Ref<BoxCollider>> tempColliders;
    std::vector<Ref<VisualEffect>> fires;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

  private:
    void Clear();
};

}  // namespace demolab
