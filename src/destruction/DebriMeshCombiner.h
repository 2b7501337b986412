#pragma once
// The kit's mesh combiner as the debris manager uses it: where its record sits in the manager's
// list, and how many members left since it was last rebuilt, so that a combined mesh is rebuilt
// only after most of it is gone and at most once every few seconds.
#include "platform/meshcombine/MeshCombiner.h"

namespace demolab {

class DebriMeshCombiner : public MeshCombiner {
    DEMOLAB_COMPONENT(DebriMeshCombiner)
  public:
    int listID = 0;                 // index of its record in combinerList (or supercombinerList)
    int recombineRequests = 0;      // members that left since the last rebuild
    bool recombinedUpdate = false;  // queued, or resting after a rebuild

    // One member left.
    void RecombineNextFrame();
    // Starts the pause after a rebuild.
    void Recombined();

  private:
    Routine RecombinedPause();
};

}  // namespace demolab
