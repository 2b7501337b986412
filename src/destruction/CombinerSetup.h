#pragma once
// One group of frozen fragments drawn as a combined mesh: the combiner, the parent object the
// fragments are moved under, and the members. Owned by the debris manager's lists; fragments
// point back at it while they are members.
#include <memory>
#include <vector>

#include "destruction/DebriMeshCombiner.h"
#include "platform/core/GameObject.h"

namespace demolab {

class GameObject;

struct CombinerSetup : std::enable_shared_from_this<CombinerSetup> {
    Ref<DebriMeshCombiner> meshCombiner;
    Ref<GameObject> parent;
    std::vector<Ref<GameObject>> combinedList;
    bool forceUnchange = false;  // a super-combiner: never taken apart
    int mclistID = 0;            // kept in step with the combiner's listID
    bool destroyed = false;

    void AddCombinable(GameObject* go);
    void AddCombinable(const std::vector<Ref<GameObject>>& list);
    void PrepareDebri(GameObject* debr);
    void RemoveCombinable(GameObject* debr);
    void DissolveMC();
    void Combine();
    void RequiresUpdate();
};

}  // namespace demolab
