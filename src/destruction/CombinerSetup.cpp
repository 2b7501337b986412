/*
 * Manages a group of debris pieces that share one combined mesh. Adding a piece moves it under the
 * group's parent and, when the debris manager recombines debris, links its ExplosionRigid back to
 * the group. Removing pieces eventually dissolves the group, which takes it out of the manager's
 * list, hands the remaining pieces to the map root and destroys the mesh and the parent. The group
 * must be owned by a shared_ptr, because linking and dissolving call shared_from_this.
 */
#include "destruction/CombinerSetup.h"

#include <algorithm>
#include <string>

#include "common/CurrentLevel.h"
#include "destruction/DebriManager.h"
#include "destruction/DebriMeshCombiner.h"
#include "destruction/ExplosionRigid.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

namespace demolab {

namespace {
Transform* MapRoot() {
    return CurrentLevel::current ? CurrentLevel::current->GetMapTransform() : nullptr;
}
}  // namespace

void CombinerSetup::AddCombinable(GameObject* go) {
    // Null is ignored, but duplicates are not detected: a piece added twice is listed twice, and
    // RemoveCombinable erases one entry per call.
    if (!go) return;
    combinedList.emplace_back(go);
    PrepareDebri(go);
}

void CombinerSetup::AddCombinable(const std::vector<Ref<GameObject>>& list) {
    for (const Ref<GameObject>& r : list) AddCombinable(r.get());
}

void CombinerSetup::PrepareDebri(GameObject* debr) {
    if (GameObject* p = parent.get()) debr->transform()->SetParent(p->transform(), true);
    DebriManager* dm = DebriManager::instance;
    if (dm && dm->recombineDebris)
        if (auto* er = debr->GetComponent<ExplosionRigid>()) er->SetCombinable(shared_from_this());
}

void CombinerSetup::RemoveCombinable(GameObject* debr) {
    auto it = std::find_if(combinedList.begin(), combinedList.end(),
                           [debr](const Ref<GameObject>& r) { return r.get() == debr; });
    if (it != combinedList.end()) combinedList.erase(it);
    DebriManager* dm = DebriManager::instance;
    const int perMesh = dm ? dm->maxMeshCombined : 50;
    // With 50 per mesh the half is 25, so the group dissolves once 24 pieces are left. The test
    // also runs when the piece was not in the list. forceUnchange keeps a small group together.
    if (static_cast<int>(combinedList.size()) < perMesh / 2 && !forceUnchange) DissolveMC();
}

void CombinerSetup::DissolveMC() {
    DebriManager* dm = DebriManager::instance;
    auto inList = [&] {
        return dm && std::find(dm->combinerList.begin(), dm->combinerList.end(), shared_from_this()) !=
                         dm->combinerList.end();
    };
    // A repeated call only logs and drops a leftover list entry; the pieces and objects were dealt
    // with the first time.
    if (destroyed) {
        const bool contains = inList();
        Log::Error("Already DESTROYED" + std::to_string(mclistID) +
                   " contains:" + (contains ? "True" : "False"));
        if (contains) {
            std::erase(dm->combinerList, shared_from_this());
            Log::Error("Removed " + std::to_string(mclistID) + " contains:" + (inList() ? "True" : "False"));
        }
        return;
    }
    // Keep this alive while it takes itself out of the list that owns it.
    std::shared_ptr<CombinerSetup> self = shared_from_this();
    if (dm) {
        auto& list = dm->combinerList;
        DebriMeshCombiner* mc = meshCombiner.get();
        // The mesh combiner's own index is preferred; the copy kept here serves when that object
        // is gone.
        const int at = mc ? mc->listID : mclistID;
        // The slot must really hold this group, or a stale index would erase a different one.
        if (at >= 0 && at < static_cast<int>(list.size()) && list[static_cast<size_t>(at)] == self) {
            list.erase(list.begin() + at);
            // Later groups move down one place, so both stored indices follow. Erasing index 2 of
            // 5 moves the groups at 3 and 4 to 2 and 3.
            for (size_t i = static_cast<size_t>(at); i < list.size(); ++i) {
                if (DebriMeshCombiner* later = list[i]->meshCombiner.get()) --later->listID;
                --list[i]->mclistID;
            }
        } else {
            // Out of step (should not happen): still never leave a dead record in the list.
            std::erase(list, self);
        }
    }
    Transform* root = MapRoot();
    // The pieces leave the parent before it is destroyed below, so they are no longer its children
    // by then. Entries whose object is gone are skipped.
    for (const Ref<GameObject>& r : combinedList) {
        GameObject* go = r.get();
        if (!go) continue;
        go->transform()->SetParent(root, true);
        if (auto* er = go->GetComponent<ExplosionRigid>()) {
            // Unlinks the piece, so that it no longer refers to a dissolved group.
            er->combinable = false;
            er->combiner.reset();
        }
    }
    if (DebriMeshCombiner* mc = meshCombiner.get()) Destroy(mc->gameObject());
    if (GameObject* p = parent.get()) Destroy(p);
    destroyed = true;
}

void CombinerSetup::Combine() {
    if (DebriMeshCombiner* mc = meshCombiner.get()) mc->Combine();
}

void CombinerSetup::RequiresUpdate() {
    // Leaves the rebuild to the mesh combiner's next frame, unlike Combine, and does nothing once
    // the mesh combiner is gone.
    if (DebriMeshCombiner* mc = meshCombiner.get()) mc->RecombineNextFrame();
}

}  // namespace demolab
