// The debris manager's combiner: frozen fragments low in the structure are drawn in groups as
// combined meshes, the oldest third moves into a super-combiner once thousands are combined, and
// meshes that lost most of their members are rebuilt or taken apart.
#include <algorithm>
#include <string>

#include "common/CurrentLevel.h"
#include "destruction/CombinerSetup.h"
#include "destruction/Debri.h"
#include "destruction/DebriManager.h"
#include "destruction/DebriMeshCombiner.h"
#include "destruction/ExplosionRigid.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

namespace demolab {

namespace {
// Above this many combined fragments the oldest third goes into one never-dissolved mesh, which
// bounds the number of combiners and the length of the combined list.
constexpr size_t kSuperCombineAbove = 3000;
// A queued combiner whose parent still holds this many fragments is rebuilt, else taken apart.
constexpr int kRebuildAtLeast = 50;

Transform* MapRoot() {
    return CurrentLevel::current ? CurrentLevel::current->GetMapTransform() : nullptr;
}

// Zero or a negative value would make the waits computed from it endless or negative, so 5 is used
// instead; the combiner then pauses 0.8, 0.8 and 0.6 s.
float Frequency(float f) {
    return f > 0.f ? f : 5.f;
}
}  // namespace

// Fragments pass from debrisFrozenList through candidates and group to debrisCombinedList. The
// checks are spread over 11 / f seconds, so a fragment that is woken or destroyed meanwhile drops
// out before its mesh is merged. combinerStarted stays true until either exit, which keeps
// DebrisFreezer from starting a second run over the same lists.
Routine DebriManager::DebrisCombiner() {
    combinerStarted = true;
    const float f = Frequency(freezeCheckFrequency);
    co_await WaitForSeconds(4.f / f);

    std::vector<Ref<Debri>> candidates;
    // The index advances only past entries that stay, because an erase moves the next entry into
    // the same slot.
    for (size_t i = 0; i < debrisFrozenList.size();) {
        Debri* d = debrisFrozenList[i].get();
        if (!d) {
            debrisFrozenList.erase(debrisFrozenList.begin() + static_cast<long>(i));
            Log::Info("Null Frozen");
            continue;
        }
        if (d->transform()->position().y < freezeY) candidates.emplace_back(d);
        ++i;
    }
    co_await WaitForSeconds(4.f / f);

    std::erase_if(candidates, [](const Ref<Debri>& r) {
        Debri* d = r.get();
        if (!d) {
            Log::Info("Null clone_debriList");
            return true;
        }
        // A fragment woken during the wait leaves the candidates only; debrisFrozenList is not
        // touched here.
        return !d->frozen;
    });
    co_await WaitForSeconds(3.f / f);

    std::vector<Ref<GameObject>> group;
    int count = 0;
    // Another wait has passed, so both checks are made again before a fragment is taken.
    for (const Ref<Debri>& r : candidates) {
        Debri* d = r.get();
        if (!d || !d->frozen) continue;
        ++count;
        group.emplace_back(d->gameObject());
        // The list may have changed during the waits, so the entry is searched for anew instead of
        // being remembered by index, and it may be gone already.
        auto it = std::find_if(debrisFrozenList.begin(), debrisFrozenList.end(),
                               [d](const Ref<Debri>& x) { return x.get() == d; });
        if (it != debrisFrozenList.end()) debrisFrozenList.erase(it);
    }
    if (!combineDebris) {
        combinerStarted = false;
        Log::Info("combined:" + std::to_string(count));
        co_return;
    }

    // New members are appended, so the front third is the oldest. With 3001 in the list, 1000 move
    // over and 2001 remain; the moved ones no longer count towards this limit.
    if (debrisCombinedList.size() > kSuperCombineAbove && recombineDebrisForever) {
        std::shared_ptr<CombinerSetup> super = createNewMC(true);
        const size_t n = debrisCombinedList.size() / 3;
        for (size_t i = 0; i < n; ++i) {
            GameObject* go = debrisCombinedList[i].get();
            if (!go) continue;
            if (auto* er = go->GetComponent<ExplosionRigid>()) er->RemoveCombinable();
            super->AddCombinable(go);
        }
        // Null entries among the first n leave the list here as well, so n can exceed the number
        // of fragments added.
        debrisCombinedList.erase(debrisCombinedList.begin(),
                                 debrisCombinedList.begin() + static_cast<long>(n));
        co_await WaitForEndOfFrame();
        super->Combine();
        Log::Info("Super combiner:" + std::to_string(n));
        co_await WaitForEndOfFrame();
    }

    // At least 1: with 0 the loop below would never end, since even an empty group satisfies
    // size() >= 0.
    const size_t per = static_cast<size_t>(std::max(1, maxMeshCombined));
    // One full part is merged, then the routine yields, which spreads the cost over frames. At 100
    // per mesh, 250 fragments give two parts here and leave 50 for the last merge below.
    while (group.size() >= per) {
        std::vector<Ref<GameObject>> part(group.begin(), group.begin() + static_cast<long>(per));
        std::shared_ptr<CombinerSetup> mc = getFreeMeshCombiner();
        mc->AddCombinable(part);
        mc->Combine();
        debrisCombinedList.insert(debrisCombinedList.end(), part.begin(), part.end());
        group.erase(group.begin(), group.begin() + static_cast<long>(per));
        co_await WaitForEndOfFrame();
    }
    debrisCombinedList.insert(debrisCombinedList.end(), group.begin(), group.end());
    // Without this check an empty rest could create a combiner with nothing to put in it.
    if (!group.empty()) {
        std::shared_ptr<CombinerSetup> mc = getFreeMeshCombiner();
        mc->AddCombinable(group);
        mc->Combine();
    }
    combinerStarted = false;
    Log::Info("combined:" + std::to_string(count));
}

// The first combiner below the limit is returned, whatever the caller is about to add: at a limit
// of 100, one holding 99 still qualifies. With a limit of zero or less none does, and each call
// creates a new one.
std::shared_ptr<CombinerSetup> DebriManager::getFreeMeshCombiner() {
    for (const auto& c : combinerList)
        if (static_cast<int>(c->combinedList.size()) < maxMeshCombined) return c;
    return createNewMC(false);
}

std::shared_ptr<CombinerSetup> DebriManager::createNewMC(bool super) {
    Transform* root = MapRoot();
    GameObject* go = nullptr;
    if (GameObject* tmpl = meshCombinerTemplate.get()) go = Scene::Current()->Instantiate(tmpl, root);
    if (!go) go = GameObject::Create("MeshCombiner", root);
    DebriMeshCombiner* mc = go->GetComponent<DebriMeshCombiner>();
    if (!mc) mc = go->AddComponent<DebriMeshCombiner>();
    auto& list = super ? supercombinerList : combinerList;
    // This is the index the record takes at the push_back below, and RecombineQueue uses it to
    // find the record again. The two lists are numbered separately, so the number alone does not
    // tell which list it belongs to.
    mc->listID = static_cast<int>(list.size());

    auto record = std::make_shared<CombinerSetup>();
    GameObject* parent = GameObject::Create("ComineParent", root);
    parent->transform()->SetPosition(Vector3(0.f));
    record->parent = parent;
    record->meshCombiner = mc;
    // Replaces whatever parents a template brought along. RecombineQueue decides by the child
    // count of the first entry.
    mc->parents = {Ref<GameObject>(parent)};
    record->mclistID = mc->listID;
    record->forceUnchange = super;
    list.push_back(record);
    return record;
}

void DebriManager::AddMeshRecombine(DebriMeshCombiner* mc) {
    if (!recombineDebris) return;
    recombineQueue.emplace_back(mc);
    // A size of one means the queue was empty before. A combiner being rebuilt stays queued until
    // Recombined() has been called, so requests arriving during that wait are only appended.
    if (recombineQueue.size() == 1) recombineRoutine_ = StartRoutine(RecombineQueue());
}

Routine DebriManager::RecombineQueue() {
    for (;;) {
        DebriMeshCombiner* first = nullptr;
        while (!recombineQueue.empty()) {
            DebriMeshCombiner* mc = recombineQueue.front().get();
            if (!mc) {
                recombineQueue.erase(recombineQueue.begin());
                continue;
            }
            GameObject* parent = mc->parents.empty() ? nullptr : mc->parents.front().get();
            // A missing parent counts as no children, so such a combiner is taken apart unless it
            // is a super-combiner. With 49 children it is dissolved, with 50 rebuilt.
            const int children = parent ? parent->transform()->childCount() : 0;
            const bool super = std::any_of(supercombinerList.begin(), supercombinerList.end(),
                                           [mc](const auto& r) { return r->meshCombiner.get() == mc; });
            // A super-combiner is never taken apart: it is rebuilt however few it holds.
            if (children < kRebuildAtLeast && !super) {
                const int at = mc->listID;
                // The record must really be this combiner's; if the index is out of range or names
                // another, only the queue entry is dropped.
                if (at >= 0 && at < static_cast<int>(combinerList.size()) &&
                    combinerList[static_cast<size_t>(at)]->meshCombiner.get() == mc) {
                    // The copied pointer keeps the record alive through DissolveMC() even if its
                    // list entry goes away.
                    std::shared_ptr<CombinerSetup> record = combinerList[static_cast<size_t>(at)];
                    record->DissolveMC();
                }
                recombineQueue.erase(recombineQueue.begin());
                continue;
            }
            first = mc;
            break;
        }
        if (!first) co_return;
        // The combiner may be destroyed during the wait, so it is held by a Ref and looked up
        // again instead of using the raw pointer.
        const Ref<DebriMeshCombiner> current(first);
        first->Combine();
        co_await WaitForEndOfFrame();
        if (DebriMeshCombiner* c = current.get()) c->Recombined();
        // Searched by identity, as the queue may have changed during the wait. If the combiner is
        // gone, both sides are null and a dead entry is removed.
        auto it = std::find_if(recombineQueue.begin(), recombineQueue.end(),
                               [&](const Ref<DebriMeshCombiner>& r) { return r.get() == current.get(); });
        if (it != recombineQueue.end()) recombineQueue.erase(it);
        co_await WaitForEndOfFrame();
        co_await WaitForEndOfFrame();
    }
}

}  // namespace demolab
