/*
 * Folds the positions of the bodies that ended explosions have listed into running extremes in
 * BlastStats, once per physics step.
 */
#include "explosives/BlastWatch.h"

#include <algorithm>
#include <cmath>

#include "common/RunStats.h"
#include "explosives/BlastStats.h"
#include "platform/physics/Rigidbody.h"

namespace demolab {

void BlastWatch::FixedUpdate() {
    BlastStats* stats = RunStats::Find<BlastStats>();
    if (!stats || stats->tracked.empty()) return;
    BlastStats& s = *stats;
    RemoveDead(s.tracked);
    for (const Ref<Rigidbody>& ref : s.tracked) {
        const Rigidbody* rb = ref.get();
        if (!rb) continue;
        const Vector3 p = rb->position();
        s.lowestY = std::min(s.lowestY, p.y);
        s.highestY = std::max(s.highestY, p.y);
        // Horizontal distance from the world origin: a body at (3, 9, 4) counts as 5.
        s.farthest = std::max(s.farthest, std::sqrt(p.x * p.x + p.z * p.z));
    }
}

}  // namespace demolab
