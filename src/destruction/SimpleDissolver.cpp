/*
 * Shrinks an object a little each frame in a routine and destroys it once its x scale reaches a
 * limit chosen from the speed.
 */
#include "destruction/SimpleDissolver.h"

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"

namespace demolab {

void SimpleDissolver::Dissolve(float spd) {
    StartRoutine(DissolveRoutine(spd));
}

Routine SimpleDissolver::DissolveRoutine(float spd) {
    gameObject()->set_layer(kIgnoreRaycastLayer);
    const float speed = spd * Random::Range(0.8f, 1.3f);
    // From speed 0.2 up, an object whose x scale is 7 or less goes on the first pass, without
    // shrinking.
    const float minSize = speed < 0.2f ? 0.05f : 7.f;
    for (;;) {
        Transform* t = transform();
        if (!(t->localScale().x > minSize)) {
            Destroy(gameObject());
            co_return;
        }
        // At speed 0.1 and a frame of 0.02 s each axis loses 0.1.
        t->SetLocalScale(t->localScale() - Vector3(50.f * Time::deltaTime * speed));
        co_await NextFrame();
    }
}

}  // namespace demolab
