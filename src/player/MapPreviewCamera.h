#pragma once
// Frames the map-preview camera on the structure that stands in the scene: the whole of it in the
// part of the screen the level-select panels leave free, recomputed when the structure, the window
// shape or the panels change. A pose set from outside (a scripted aim) stays until then.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "player/PreviewFraming.h"

namespace demolab {

class GameObject;

class MapPreviewCamera final : public Component {
    DEMOLAB_COMPONENT(MapPreviewCamera)
  public:
    // Panels drawn over the preview; only the active ones take screen room.
    std::vector<Ref<GameObject>> panels;
    // Slightly from the left and above, as the start view looks: play starts from the preview's
    // orientation, so a steeper look would start the player staring at the ground.
    Vector3 viewDir{4.f, -6.5f, 25.f};
    float margin = 0.06f;  // share of the free window kept clear on each side
    // m from the nearest corner at least: a small structure keeps some ground around it.
    float minDistance = 12.f;

    void LateUpdate() override;
    // Frames again on the next frame even if nothing seems to have changed.
    void Invalidate() { framedFor_ = Ref<GameObject>(); }
    // The structure's box as last measured (zero extents before any).
    const Bounds& structureBounds() const { return bounds_; }
    const ViewWindow& window() const { return window_; }

  private:
    bool MeasureStructure(GameObject* map);
    Ref<GameObject> framedFor_;  // the structure the pose was made for
    Vector2 framedScreen_{0.f};
    ViewWindow window_;
    Bounds bounds_;
};

}  // namespace demolab
