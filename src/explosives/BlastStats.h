#pragma once
// Counters of the blasts of a run, for the runner's report, and the shape of the last blast: how
// fast the bodies it pushed fly by how near the centre they were, and where they went. One set per
// run, in the scene's RunStats.
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace demolab {

class Rigidbody;

struct BlastStats {
    long long breakers = 0;    // breakers created
    long long explosions = 0;  // explosions created
    long long pushes = 0;      // explosion impulses applied
    long long chargesDetonated = 0;
    long long bombletsReleased = 0;  // by cluster cascades
    long long barrelsBroken = 0;
    float lastLifetime_s = 0.f;  // lifetime of the last explosion that ended, scaled seconds
    float lastForceLeft = 0.f;   // its force stock when it ended
    Vector3 lastPoint{0.f};      // centre of the last explosion created

    // The last blast that pushed anything, measured when it ended.
    struct Shape {
        int bodies = 0;
        float innerSpeed = 0.f;   // mean speed of bodies first pushed within half the radius
        float outerSpeed = 0.f;   // and of those farther out
        float upwardShare = 0.f;  // share moving upward
    } shape;
    // Bodies pushed by any blast, followed for the flight figures.
    std::vector<Ref<Rigidbody>> tracked;
    float lowestY = 1e9f, highestY = -1e9f, farthest = 0.f;  // over the run

    static constexpr size_t kMaxTracked = 4000;
};

}  // namespace demolab
