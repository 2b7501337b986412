#include "destruction/DebriMeshCombiner.h"

#include "destruction/DebriManager.h"

namespace demolab {

namespace {
// A rebuilt mesh is left alone this long (scaled seconds): members leaving in a blast's wake come
// in bursts, and one rebuild per burst is enough.
constexpr float kRecombinePause_s = 5.f;
}  // namespace

void DebriMeshCombiner::RecombineNextFrame() {
    if (recombinedUpdate) return;
    ++recombineRequests;
    DebriManager* dm = DebriManager::instance;
    const int perMesh = dm && dm->maxMeshCombined > 0 ? dm->maxMeshCombined : 50;
    const int threshold = dm ? dm->recombineThresholdPercent : 70;
    if (recombineRequests * 100 / perMesh >= threshold) {
        recombineRequests = 0;
        recombinedUpdate = true;
        if (dm) dm->AddMeshRecombine(this);
    }
}

void DebriMeshCombiner::Recombined() {
    StartRoutine(RecombinedPause());
}

Routine DebriMeshCombiner::RecombinedPause() {
    co_await WaitForEndOfFrame();
    co_await WaitForSeconds(kRecombinePause_s);
    recombinedUpdate = false;
}

}  // namespace demolab
