#pragma once
// A flame effect cut loose from a breaking block: it fades out over burnoutLength seconds and
// removes itself half a second later.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class VisualEffect;

class FlameVFX : public Component {
    DEMOLAB_COMPONENT(FlameVFX)
  public:
    Ref<VisualEffect> vfx;
    float burnoutLength = 0.35f;
    float onFireTimer = 0.f;

    void Update() override;
};

}  // namespace demolab
