// The debris manager's freezer: moving fragments low in the structure that stay put over a short
// wait are frozen, and enough frozen ones start the combiner.
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "destruction/Debri.h"
#include "destruction/DebriManager.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"

namespace demolab {

// Takes two positions of each low fragment, 0.9 / f seconds apart, and freezes those that barely
// moved. With f at 5 it waits 0.4 s, samples, then compares 0.18 s later.
Routine DebriManager::DebrisFreezer() {
    freezerStarted = true;
    const float f = freezeCheckFrequency > 0.f ? freezeCheckFrequency : 5.f;
    co_await WaitForSeconds(2.f / f);
    struct Sample {
        Ref<Debri> debri;
        Vector3 position;
    };
    std::vector<Sample> samples;
    // Walks backwards so that erasing an entry does not shift those still to be visited.
    for (int i = static_cast<int>(debrisActiveList.size()) - 1; i >= 0; --i) {
        Debri* d = debrisActiveList[static_cast<size_t>(i)].get();
        if (!d) {
            debrisActiveList.erase(debrisActiveList.begin() + i);
            Log::Info(std::to_string(i) + " null of " + std::to_string(debrisActiveList.size()));
            continue;
        }
        const Vector3 p = d->transform()->position();
        if (p.y < freezeY) samples.push_back({Ref<Debri>(d), p});
    }
    co_await WaitForSeconds(0.9f / f);
    // Cleared after the last wait: the rest runs without yielding, and a later start may take new
    // samples.
    freezerStarted = false;
    for (const Sample& s : samples) {
        Debri* d = s.debri.get();
        if (!d) continue;
        // Only the net shift counts, so a fragment that rocked and came back passes as still.
        if (glm::length(d->transform()->position() - s.position) < freezeSleepOffset) {
            d->Freeze();
            debrisFrozenList.emplace_back(d);
        }
    }
    // Strictly above the sum: with 50 and 100, the combiner starts at 151 frozen fragments.
    if (combineDebris && !combinerStarted &&
        static_cast<int>(debrisFrozenList.size()) > recombineFrozenThreshold + maxMeshCombined)
        combinerRoutine_ = StartRoutine(DebrisCombiner());
}

}  // namespace demolab
