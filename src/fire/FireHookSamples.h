#pragma once
// Small sample components that show the fire's hooks and move igniters through a scene.
#include "fire/IInteractWithFire.h"
#include "platform/core/Component.h"

namespace demolab {

// Logs each fire contact.
class SimpleInteractWithFire : public Component, public IInteractWithFire {
    DEMOLAB_COMPONENT(SimpleInteractWithFire)
  public:
    void OnCollisionWithFire(GameObject* burningObject) override;
};

// A target for a FlameCollisionCallbacks event.
class TouchedTheFlame : public Component {
    DEMOLAB_COMPONENT(TouchedTheFlame)
  public:
    void TouchedTheFlameOuch();
};

// Slides its object along its own negative x axis, to sweep an igniter or extinguisher through a
// scene.
class MoveNegativeX : public Component {
    DEMOLAB_COMPONENT(MoveNegativeX)
  public:
    static constexpr float kSpeed = 0.2f;  // units per second
    void Update() override;
};

}  // namespace demolab
