/*
 * Swaps painted trees for live copies near fire and decides when each copy goes back or
 * disappears. A timed routine calls UpdateTrees, which sorts the enabled triggers into a grid and
 * then walks every tree of every terrain. The map closeEnoughObjs carries the state between
 * passes: no entry means an untouched tree, a live entry a standing copy, and an entry whose copy
 * is gone a tree that must not be replaced again.
 */
#include "fire/TerrainTreeFire.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <unordered_map>

#include "common/RunStats.h"
#include "fire/FireStats.h"
#include "fire/FireTrigger.h"
#include "fire/FlameEngine.h"
#include "fire/FlammableObject.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/terrain/Terrain.h"

namespace demolab {

namespace {

// With burnOutStart_s 10 and burnOutLength_s 5, a copy may be removed once its onFireTimer passes
// 20.
constexpr float kRemoveAfterBurnout_s = 5.f;  // a burnt copy lingers this long, then goes
constexpr float kUnmaskReset_s = 5.f;

// Triggers bucketed by cells of the check distance: a tree looks at its own cell and the eight
// around it instead of at every trigger.
struct TriggerGrid {
    float cell;
    std::unordered_map<int64_t, std::vector<Vector3>> cells;
    // Puts x in the high half and z in the low half. The cast to uint32_t keeps a negative z from
    // sign-extending over x, so cells (1, -1) and (0, -1) get different keys.
    static int64_t Key(int x, int z) { return (static_cast<int64_t>(x) << 32) ^ static_cast<uint32_t>(z); }
    // Rounds down rather than toward zero: with a cell of 5, -2 falls in cell -1 and 2 in cell 0.
    int Cell(float v) const { return static_cast<int>(std::floor(v / cell)); }
    void Add(const Vector3& p) { cells[Key(Cell(p.x), Cell(p.z))].push_back(p); }
    // Looking one cell out is enough only while dist does not exceed the cell size. Cells ignore
    // height, but the final test measures the full 3D distance.
    bool Near(const Vector3& w, float dist) const {
        const int cx = Cell(w.x), cz = Cell(w.z);
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx) {
                auto it = cells.find(Key(cx + dx, cz + dz));
                if (it == cells.end()) continue;
                for (const Vector3& p : it->second)
                    if (glm::length(p - w) < dist) return true;
            }
        return false;
    }
};

bool TemplateBurns(const TreePrototype& proto) {
    const GameObject* t = proto.prefab.get();
    return t && t->GetComponentInChildren<FlammableObject>(true);
}

}  // namespace

void TerrainTreeFire::Start() {
    // A terrain's place in this list is the first half of the keys in closeEnoughObjs, so the
    // order must hold while entries exist.
    terrains.clear();
    for (Terrain* t : Scene::Current()->FindObjectsOfType<Terrain>()) terrains.emplace_back(t);
    StartRoutine(Checks());
    // Until this is set OnEnable starts nothing; otherwise an enable before Start would leave two
    // schedules running.
    started_ = true;
}

void TerrainTreeFire::OnEnable() {
    // A paused fire deactivates the trigger parent, which ends the schedule.
    if (started_) StartRoutine(Checks());
}

Routine TerrainTreeFire::Checks() {
    for (;;) {
        co_await WaitForSeconds(updateInterval_seconds > 0.f ? updateInterval_seconds : 1.f);
        UpdateTrees();
    }
}

void TerrainTreeFire::UpdateTrees() {
    // The lower bound keeps a zero check distance from becoming a division by zero in Cell.
    TriggerGrid grid{std::max(minCheckDistance_m, 0.01f), {}};
    bool anyTrigger = false;
    for (FireTrigger* t : GetComponentsInChildren<FireTrigger>())
        if (t->enabled()) {
            grid.Add(t->transform()->position());
            anyTrigger = true;
        }
    FlameEngine* fe = FlameEngine::Lookup();
    for (size_t ti = 0; ti < terrains.size(); ++ti) {
        Terrain* terrain = terrains[ti].get();
        if (!terrain || !terrain->terrainData) continue;
        TerrainData& data = *terrain->terrainData;
        const int count = data.treeInstanceCount();
        for (int j = 0; j < count; ++j) {
            const TreeInstance tree = data.GetTreeInstance(j);
            if (tree.prototypeIndex < 0 ||
                tree.prototypeIndex >= static_cast<int>(data.treePrototypes.size()))
                continue;
            const TreePrototype& proto = data.treePrototypes[static_cast<size_t>(tree.prototypeIndex)];
            if (!TemplateBurns(proto)) continue;
            const auto key = std::make_pair(static_cast<int32_t>(ti), static_cast<int32_t>(j));
            const Vector3 w = terrain->TreeWorldPosition(tree);
            const bool near = anyTrigger && grid.Near(w, minCheckDistance_m);
            auto rec = closeEnoughObjs.find(key);
            if (near) {
                // Any entry blocks a second copy, and while a trigger is near, the return and
                // removal steps below are not reached either.
                if (rec != closeEnoughObjs.end()) continue;
                // The same turn the terrain draws the tree with.
                const Quaternion rot = glm::angleAxis(-tree.rotation, Vector3(0.f, 1.f, 0.f));
                GameObject* copy =
                    Instantiate(proto.prefab.get(), w, rot, fe ? fe->runTimeTreeParent.get() : nullptr);
                if (!copy) continue;
                copy->transform()->SetLocalScale({tree.widthScale, tree.heightScale, tree.widthScale});
                // Zero scale is what hides the tree; the instance keeps its index, so the key
                // stays valid.
                TreeInstance hidden = tree;
                hidden.widthScale = 0.f;
                hidden.heightScale = 0.f;
                data.SetTreeInstance(j, hidden);
                closeEnoughObjs[key] = copy;
                if (FireStats* stats = RunStats::Find<FireStats>()) ++stats->treesReplaced;
                continue;
            }
            if (rec == closeEnoughObjs.end()) continue;
            GameObject* copy = rec->second.get();
            if (!copy) continue;
            FlammableObject* F = copy->GetComponentInChildren<FlammableObject>();
            if (!F) continue;
            if (!F->onFire && !F->burntOut) {
                // The stored instance has zero scales by now, so the size is read back from the
                // copy before it is destroyed.
                TreeInstance back = tree;
                back.widthScale = copy->transform()->localScale().x;
                back.heightScale = copy->transform()->localScale().y;
                data.SetTreeInstance(j, back);
                Destroy(copy);
                // Dropping the entry lets the tree be replaced again when fire comes back.
                closeEnoughObjs.erase(rec);
                if (FireStats* stats = RunStats::Find<FireStats>()) ++stats->treesReturned;
            } else if (F->onFireTimer > F->burnOutStart_s + F->burnOutLength_s + kRemoveAfterBurnout_s &&
                       F->isReignitable != ReIgnitable::Always) {
                // Burnt: the tree stays hidden and is not replaced again.
                Destroy(copy);
                if (FireStats* stats = RunStats::Find<FireStats>()) ++stats->treesRemoved;
            }
        }
    }
}

void TerrainTreeFire::OnApplicationQuit() {
    for (const auto& [key, ref] : closeEnoughObjs) {
        GameObject* copy = ref.get();
        if (!copy) continue;
        if (key.first < 0 || key.first >= static_cast<int32_t>(terrains.size())) continue;
        Terrain* terrain = terrains[static_cast<size_t>(key.first)].get();
        if (!terrain || !terrain->terrainData) continue;
        TreeInstance tree = terrain->terrainData->GetTreeInstance(key.second);
        // The copy's scale is the remaining record of the tree's size, since the terrain holds
        // zeros for it.
        tree.widthScale = copy->transform()->localScale().x;
        tree.heightScale = copy->transform()->localScale().y;
        terrain->terrainData->SetTreeInstance(key.second, tree);
    }
}

void VegetationTreeUnMasker::Update() {
    FlammableObject* f = flammable.get();
    if (!f) return;
    // Partial ignition progress counts as warmth too, so an object that is still heating up is
    // kept.
    if (f->onFire || f->GetCurrentIgnitionProgress() > 0.f) {
        extraTimer = kUnmaskReset_s;
        return;
    }
    extraTimer -= 1.f;
    if (extraTimer < 0.f) {
        if (GameObject* m = mask.get()) Destroy(m);
        Destroy(f->gameObject());
    }
}

}  // namespace demolab
