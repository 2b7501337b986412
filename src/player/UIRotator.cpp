/*
 * Turns pointer drags into RotateCam calls on one controller: the one already assigned, or else
 * the first found on an object tagged MainCamera.
 */
#include "player/UIRotator.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "player/PlayerController.h"

namespace demolab {

void UIRotator::Awake() {
    if (pc) return;
    Scene* scene = Scene::Current();
    if (!scene) return;
    for (PlayerController* c : scene->FindObjectsOfType<PlayerController>(true))
        if (c->gameObject()->CompareTag("MainCamera")) {
            pc = c;
            return;
        }
}

void UIRotator::OnDrag(const PointerEventData& e) {
    // A drag of (100, 50) pixels becomes (2, -1).
    if (PlayerController* p = pc.get()) p->RotateCam(e.delta.x / kPixelsPerUnit, e.delta.y / -kPixelsPerUnit);
}

}  // namespace demolab
