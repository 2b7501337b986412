/*
 * Logs contacts with fire and moves an object a little each frame.
 */
#include "fire/FireHookSamples.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace demolab {

void SimpleInteractWithFire::OnCollisionWithFire(GameObject* burningObject) {
    // Without an object there is no name or tag to read.
    if (!burningObject) return;
    Log::Info("Object: " + gameObject()->name() + " Interacted with fire object: " + burningObject->name() +
              " Which had a tag: " + burningObject->tag());
}

void TouchedTheFlame::TouchedTheFlameOuch() {
    Log::Info("Ouch, object touched the flame");
}

void MoveNegativeX::Update() {
    Transform* t = transform();
    // Scaled by frame time: a frame of 0.05 s covers 0.01 units.
    t->Translate(t->TransformDirection(Vector3(-kSpeed * Time::deltaTime, 0.f, 0.f)));
}

}  // namespace demolab
