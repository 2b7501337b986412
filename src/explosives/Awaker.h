#pragma once
// The wake-up sphere around an explosion: frozen fragments inside wake and leave their combined
// meshes, without being pushed or set alight.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class SphereCollider;

class Awaker : public Component {
    DEMOLAB_COMPONENT(Awaker)
  public:
    Ref<SphereCollider> collider;

    void Awake() override;
    void SetRadius(float r);
    void OnTriggerEnter(Collider* other) override;

  private:
    void EnsureCollider();
};

}  // namespace demolab
