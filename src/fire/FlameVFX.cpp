/*
 * Lowers BurnOutMultiplier on a detached flame effect from 1 to 0, then destroys the effect's
 * object, or its own if the effect has already gone.
 */
#include "fire/FlameVFX.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/vfx/VisualEffect.h"

namespace demolab {

namespace {
constexpr float kLingerAfterFade_s = 0.5f;  // the last particles die out before the effect goes
}

void FlameVFX::Update() {
    // Taken before the timer advances, so a fresh effect shows its first frame at full strength.
    const float m = std::clamp(1.f - onFireTimer / std::max(burnoutLength, 1e-4f), 0.f, 1.f);
    onFireTimer += Time::deltaTime;
    VisualEffect* fx = vfx.get();
    if (onFireTimer - burnoutLength > kLingerAfterFade_s) {
        Destroy(fx ? fx->gameObject() : gameObject());
        return;
    }
    if (fx && fx->HasFloat("BurnOutMultiplier")) fx->SetFloat("BurnOutMultiplier", m);
}

}  // namespace demolab
