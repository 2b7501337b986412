// The debris manager's registry: intact blocks in registration order, and fragments admitted
// under the cap on moving ones.
#include "destruction/DebriManager.h"

#include <algorithm>
#include <string>

#include "common/PlayerPrefKeys.h"
#include "destruction/Debri.h"
#include "destruction/Destructable.h"
#include "destruction/ExplosionRigid.h"
#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/prefs/PreferenceStore.h"

namespace demolab {

DebriManager* DebriManager::instance = nullptr;

namespace {
template <class T>
void EraseFirst(std::vector<Ref<T>>& list, const T* item) {
    auto it = std::find_if(list.begin(), list.end(), [item](const Ref<T>& r) { return r.get() == item; });
    if (it != list.end()) list.erase(it);
}
}  // namespace

void DebriManager::Awake() {
    instance = this;
    budgetSeenStep_ = Physics::stats().steps;  // steps of an earlier scene are not this one's
    destructionResolution = PreferenceStore::GetInt(prefkeys::kDebrisPerBlock, defaults::kDebrisPerBlock);
    if (GameObject* b = finishLevelBtn.get()) b->SetActive(false);
}

void DebriManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

int DebriManager::DestructableApprove(Destructable* destr) {
    // Blocks and fragments register themselves: a null here is a caller's bug, not a missing object.
    DEMOLAB_ASSERT(destr, "a null block registered");
    const float y = destr->transform()->position().y;
    minDestrY = std::min(minDestrY, y);
    maxDestrY = std::max(maxDestrY, y);
    destructableList.emplace_back(destr);
    CheckRgigdsUpdate();
    return static_cast<int>(destructableList.size()) - 1;
}

void DebriManager::RemoveDestructable(Destructable* destr) {
    DEMOLAB_ASSERT(destr, "a null block left the registry");
    EraseFirst(destructableList, destr);
    CheckRgigdsUpdate();
    CheckProgressUpdate();
}

int DebriManager::DebriApprove(Debri* debr, bool activated) {
    DEMOLAB_ASSERT(debr, "a null fragment asked for admission");
    int index = -1;
    const int count = static_cast<int>(debrisActiveList.size());
    if (count < maxDebris) {
        debrisActiveList.emplace_back(debr);
        index = count;
    } else {
        if (maxDebris < 2) {
            ++admissionStats.refused;
            return -1;
        }
        const bool wasSet = replaceDebri;
        replaceDebri = !replaceDebri;
        if (!wasSet) {
            // Make room: a random moving fragment dissolves and the newcomer takes its place.
            const int r = Random::Range(0, count);
            if (Debri* old = debrisActiveList[static_cast<size_t>(r)].get()) {
                old->listID = -1;
                EraseFirst(debrisList, old);
                old->Dissolve();
            }
            debrisActiveList[static_cast<size_t>(r)] = debr;
            index = r;
            ++admissionStats.replaced;
        } else {
            ++admissionStats.refused;
        }
    }
    const int active = static_cast<int>(debrisActiveList.size());
    if (!freezerStarted && freezeBodies && active > maxDebris / 10) {
        Log::Info("Start freezer on " + std::to_string(active) + " debris");
        StartRoutine(DebrisFreezer());
        KeepFreezing();
    }
    if (index != -1 && !activated) debrisList.emplace_back(debr);
    if (index != -1) ++admissionStats.admitted;
    admissionStats.activeMax = std::max(admissionStats.activeMax, debrisActiveList.size());
    CheckRgigdsUpdate();
    return index;
}

void DebriManager::DeactivateDebri(Debri* debr) {
    DEMOLAB_ASSERT(debr, "a null fragment deactivated");
    EraseFirst(debrisActiveList, debr);
    CheckRgigdsUpdate();
}

void DebriManager::RemoveDebri(Debri* debr) {
    DEMOLAB_ASSERT(debr, "a null fragment left the registry");
    EraseFirst(debrisList, debr);
    EraseFirst(debrisActiveList, debr);
    CheckRgigdsUpdate();
}

void DebriManager::ClearAll() {
    totalDestructables = 0;
    // A combiner half-way through its waits would build meshes for the old level under the new one.
    if (combinerRoutine_.IsRunning()) StopRoutine(combinerRoutine_);
    combinerStarted = false;
    if (recombineRoutine_.IsRunning()) StopRoutine(recombineRoutine_);
    // Blocks of the old level still waiting for their fragments go with it.
    if (armRoutine_.IsRunning()) reqDestrutableUpd = false;
    StopArming();
    debrisList.clear();
    destructableList.clear();
    debrisActiveList.clear();
    debrisCombinedList.clear();
    debrisFrozenList.clear();
    recombineQueue.clear();
    combinerList.clear();
    supercombinerList.clear();
    CheckRgigdsUpdate();
}

}  // namespace demolab
