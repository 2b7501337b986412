#pragma once
// The player's viewpoint: free camera, physics body and map-preview camera. The game manager turns
// the whole controller on and off through the component's enabled flag.
#include "platform/core/Component.h"

namespace demolab {

class PlayerController : public Component {
    DEMOLAB_COMPONENT(PlayerController)
  public:
    static PlayerController* instance;

    float boost = 3.5f;
    float rotationSens = 1.f;
    bool usePhysicsBody = true;
    bool enableControls = false;  // false while the map-preview camera is shown

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace demolab
