#pragma once
// Where the map-preview camera stands so the whole structure shows in the part of the screen that
// the level-select panels leave free, at any window shape.
#include <vector>

#include "platform/core/Math.h"

namespace demolab {

// The free part of the screen as fractions of its width and height (origin bottom-left).
struct ViewWindow {
    float left = 0.f, right = 1.f, bottom = 0.f, top = 1.f;
    float width() const { return right - left; }
    float height() const { return top - bottom; }
};

struct ScreenBox {
    float x = 0, y = 0, width = 0, height = 0;  // pixels, bottom-left corner
};

// What the panels leave free on a screen of `screen` pixels: panels in the lower or upper third
// push the bottom or top edge, panels in the middle band push the nearer side. Falls back to the
// whole screen when the panels leave too little.
ViewWindow FreeViewWindow(const Vector2& screen, const std::vector<ScreenBox>& panels);

struct PreviewPose {
    Vector3 position{0.f};
    Quaternion rotation = kIdentityRotation;
    float distance = 0.f;  // along the view direction from the box centre's plane
};

// A camera looking along `viewDir` (tilted down, not straight down) with vertical field of view
// `vFovDeg` on a screen of `aspect` (width / height): the pose that holds every corner of `box`
// inside `window`, shrunk by `margin` (a fraction of the window) on every side, as close as that
// allows but no nearer than `minDistance` from the box.
PreviewPose FramePreview(const Bounds& box, float vFovDeg, float aspect, const ViewWindow& window,
                         const Vector3& viewDir, float margin = 0.06f, float minDistance = 2.f);

// Where a world point lands on the screen of a camera at `pose` (fractions, origin bottom-left);
// for checks and tests.
Vector2 ProjectToViewport(const PreviewPose& pose, float vFovDeg, float aspect, const Vector3& p);

}  // namespace demolab
