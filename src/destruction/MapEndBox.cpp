#include "destruction/MapEndBox.h"

#include "common/CurrentLevel.h"
#include "destruction/Debri.h"
#include "destruction/DebriManager.h"
#include "destruction/Destructable.h"
#include "destruction/DestructableGroups.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace demolab {

void MapEndBox::FixedUpdate() {
    for (Rigidbody* rb : Physics::BodiesOutside(levelBox)) RemoveFromLevel(rb);
}

void MapEndBox::RemoveFromLevel(Rigidbody* rb) {
    GameObject* go = rb->gameObject();
    if (go->destroyPending()) return;
    if (Debri* d = go->GetComponent<Debri>()) {
        go->SetActive(false);  // out of the world now, not at the end of the frame
        d->Vanish();
        return;
    }
    Transform* level = CurrentLevel::current ? CurrentLevel::current->CurrentMapRoot() : nullptr;
    if (!level || !go->transform()->IsChildOf(level)) return;
    // A group of blocks goes back to being blocks: each is then removed as a block (it counts as
    // destroyed) when it is outside.
    if (BlockGroup* g = go->GetComponent<BlockGroup>()) {
        g->BreakUp();
        return;
    }
    if (Destructable* block = go->GetComponent<Destructable>())
        if (DebriManager::instance) DebriManager::instance->RemoveDestructable(block);
    go->SetActive(false);
    Destroy(go);
}

}  // namespace demolab
