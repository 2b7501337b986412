#pragma once
// Draws the mesh renderers under a list of parent objects as one combined mesh with one sub-mesh
// per distinct material, so a pile of resting pieces costs one draw call per material. The
// members' own renderers are hidden while combined and shown again when the combiner goes (or
// when a later Combine no longer finds them under the parents).
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"

namespace demolab {

class MeshCombiner : public Component {
    DEMOLAB_COMPONENT(MeshCombiner)
  public:
    std::vector<Ref<GameObject>> parents;  // their descendants are combined, not they themselves

    // Builds the combined mesh from the renderers under the parents now, replacing the last one.
    void Combine();

    int combinedRenderers() const { return combinedRenderers_; }
    int combinedMaterials() const { return combinedMaterials_; }
    GameObject* output() const { return output_.get(); }
    // The combiner that hid this renderer, or null.
    static MeshCombiner* HiddenBy(const MeshRenderer* r);

    void OnDestroy() override;

  private:
    void Hide(MeshRenderer* r);
    void Show(MeshRenderer* r);
    std::vector<Ref<MeshRenderer>> hidden_;
    Ref<GameObject> output_;
    int combinedRenderers_ = 0;
    int combinedMaterials_ = 0;
};

}  // namespace demolab
