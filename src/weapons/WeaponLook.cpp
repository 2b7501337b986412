#include "weapons/WeaponLook.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace demolab {

void Blinker::Update() {
    t_ += Time::deltaTime;
    if (period <= 0.f) return;
    const bool on = std::fmod(t_, period) < period * onShare;
    if (Light* l = light.get()) l->set_enabled(on);
    if (GameObject* g = glow.get()) g->SetActive(on);
}

void Spinner::Update() {
    transform()->Rotate(Vector3(0.f, degreesPerSecond * Time::deltaTime, 0.f));
}

}  // namespace demolab
