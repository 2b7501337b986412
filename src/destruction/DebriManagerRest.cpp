// Rest costs nothing: the freezer looks again while fragments move after the last admission.
//
// The freezer runs once per start, and only an admission starts it. When a collapse stops
// admitting, whatever was still sliding or rocking at the freezer's last look stays awake for the
// rest of the level: two blasts on a large level left 911 of 1,280 fragments awake 28 s later at a
// mean speed of 0.02 m/s, nothing combined, and every one of them cost its contacts each step. So
// once started, the manager keeps starting the freezer at a steady pace while the active list holds
// anything, and the combiner follows from the freezer as before.
//
// The freezer leaves fragments above freezeY alone, so that debris still falling is not frozen in
// the air. A heap that lies higher (a wooden house's rubble piles above a third of its height, or
// debris rests on floors of the standing part) stayed awake for good: the Farmhouse with every block
// broken kept 450 fragments awake, all above freezeY. Those are frozen by the looks here when they
// moved less than freezeSleepOffset over a whole pause (0.1 m in 1 s, against the freezer's 0.1 m
// in 0.18 s), which nothing falling or tumbling does. They are not combined (the combiner takes
// fragments below freezeY), and a blast's wake-up sphere wakes them as any frozen fragment.
#include <glm/geometric.hpp>
#include <unordered_map>
#include <utility>
#include <vector>

#include "destruction/Debri.h"
#include "destruction/DebriManager.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"

namespace demolab {

namespace {
// Seconds of scaled time between two looks, times freezeCheckFrequency: 1 s with the default 5,
// so a look (0.58 s) and its pause take about as long as the admission-started freezer's cadence.
constexpr float kRestLookPause = 5.f;
}  // namespace

void DebriManager::KeepFreezing() {
    if (!restLooksRoutine_.IsRunning()) restLooksRoutine_ = StartRoutine(RestLooks());
}

Routine DebriManager::RestLooks() {
    // Fragments above freezeY where the last look saw them.
    std::unordered_map<const Debri*, std::pair<Ref<Debri>, Vector3>> seen, now;
    for (;;) {
        const float f = freezeCheckFrequency > 0.f ? freezeCheckFrequency : 5.f;
        co_await WaitForSeconds(kRestLookPause / f);
        if (!freezeBodies) co_return;
        // Empty entries are the freezer's to purge (it logs them). Freezing takes a fragment off
        // the active list, so the still ones are frozen after the walk.
        now.clear();
        std::vector<Ref<Debri>> still;
        for (const Ref<Debri>& ref : debrisActiveList) {
            Debri* d = ref.get();
            if (!d || d->frozen) continue;
            const Vector3 p = d->transform()->position();
            if (p.y < freezeY) continue;
            auto it = seen.find(d);
            if (it != seen.end() && it->second.first.get() == d &&
                glm::length(p - it->second.second) < freezeSleepOffset)
                still.push_back(ref);
            else
                now.emplace(d, std::make_pair(ref, p));
        }
        for (const Ref<Debri>& ref : still)
            if (Debri* d = ref.get(); d && !d->frozen) {
                d->Freeze();
                debrisFrozenList.emplace_back(d);
            }
        seen.swap(now);
        bool moving = false;
        for (const Ref<Debri>& d : debrisActiveList) moving = moving || d;
        if (!moving) co_return;
        if (!freezerStarted) StartRoutine(DebrisFreezer());
    }
}

}  // namespace demolab
