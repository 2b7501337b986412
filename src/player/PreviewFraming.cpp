#include "player/PreviewFraming.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace demolab {

namespace {
// Less free screen than this (a fraction per axis) and the panels are ignored: a structure drawn
// behind them beats one shrunk to a few pixels.
constexpr float kMinFreeShare = 0.3f;
constexpr int kDistanceSearchSteps = 60;  // bisection steps: far below a millimetre on any level

struct Basis {
    Vector3 right, up, forward;
};

Basis ViewBasis(const Vector3& viewDir) {
    Basis b;
    b.forward = glm::normalize(viewDir);
    Vector3 worldUp(0.f, 1.f, 0.f);
    if (std::abs(glm::dot(b.forward, worldUp)) > 0.9999f) worldUp = Vector3(0.f, 0.f, 1.f);
    // The world is left-handed: right is up x forward.
    b.right = glm::normalize(glm::cross(worldUp, b.forward));
    b.up = glm::cross(b.forward, b.right);
    return b;
}

// The slack of one screen axis at camera distance d: the range of lateral camera offsets that keep
// every corner inside [lo, hi] (tangent units). Empty (min > max) when d is too near.
struct Range {
    float min, max;
};
Range Slack(const std::array<Vector3, 8>& corners, int axis, float lo, float hi, float d) {
    Range r{-1e30f, 1e30f};
    for (const Vector3& c : corners) {
        const float lateral = c[axis];
        const float depth = c.z + d;
        // lo * depth <= lateral - offset <= hi * depth
        r.min = std::max(r.min, lateral - hi * depth);
        r.max = std::min(r.max, lateral - lo * depth);
    }
    return r;
}
}  // namespace

ViewWindow FreeViewWindow(const Vector2& screen, const std::vector<ScreenBox>& panels) {
    ViewWindow w;
    if (screen.x <= 0.f || screen.y <= 0.f) return w;
    for (const ScreenBox& p : panels) {
        if (p.width <= 0.f || p.height <= 0.f) continue;
        const float x0 = p.x / screen.x, x1 = (p.x + p.width) / screen.x;
        const float y0 = p.y / screen.y, y1 = (p.y + p.height) / screen.y;
        const float cy = 0.5f * (y0 + y1);
        if (cy < 1.f / 3.f)
            w.bottom = std::max(w.bottom, y1);
        else if (cy > 2.f / 3.f)
            w.top = std::min(w.top, y0);
        else if (0.5f * (x0 + x1) < 0.5f)
            w.left = std::max(w.left, x1);
        else
            w.right = std::min(w.right, x0);
    }
    ViewWindow out = w;
    if (w.width() < kMinFreeShare) out.left = 0.f, out.right = 1.f;
    if (w.height() < kMinFreeShare) out.bottom = 0.f, out.top = 1.f;
    return out;
}

PreviewPose FramePreview(const Bounds& box, float vFovDeg, float aspect, const ViewWindow& window,
                         const Vector3& viewDir, float margin, float minDistance) {
    const Basis b = ViewBasis(viewDir);
    const float tanV = std::tan(glm::radians(std::clamp(vFovDeg, 1.f, 170.f)) * 0.5f);
    const float tanH = tanV * std::max(aspect, 1e-3f);
    // The window in tangent units, shrunk by the margin on every side.
    const float mx = margin * window.width(), my = margin * window.height();
    const float xl = (2.f * (window.left + mx) - 1.f) * tanH, xr = (2.f * (window.right - mx) - 1.f) * tanH;
    const float yb = (2.f * (window.bottom + my) - 1.f) * tanV, yt = (2.f * (window.top - my) - 1.f) * tanV;

    // Corners relative to the centre, in the camera's axes.
    std::array<Vector3, 8> corners;
    for (int i = 0; i < 8; ++i) {
        const Vector3 s((i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f);
        const Vector3 p = s * box.extents;
        corners[static_cast<size_t>(i)] = {glm::dot(p, b.right), glm::dot(p, b.up), glm::dot(p, b.forward)};
    }
    float nearest = 0.f;  // every corner in front of the camera by at least minDistance
    for (const Vector3& c : corners) nearest = std::max(nearest, minDistance - c.z);
    auto fits = [&](float d) {
        const Range h = Slack(corners, 0, xl, xr, d), v = Slack(corners, 1, yb, yt, d);
        return h.min <= h.max && v.min <= v.max;
    };
    // The slack grows with distance, so the nearest fitting distance is found by bisection.
    float lo = nearest, hi = std::max(nearest, 1.f);
    while (!fits(hi) && hi < 1e6f) hi *= 2.f;
    if (fits(lo)) {
        hi = lo;
    } else {
        for (int i = 0; i < kDistanceSearchSteps; ++i) {
            const float mid = 0.5f * (lo + hi);
            (fits(mid) ? hi : lo) = mid;
        }
    }
    const float d = hi;
    // Centre the structure in whatever slack is left.
    const Range h = Slack(corners, 0, xl, xr, d), v = Slack(corners, 1, yb, yt, d);
    const float ox = h.min <= h.max ? 0.5f * (h.min + h.max) : 0.f;
    const float oy = v.min <= v.max ? 0.5f * (v.min + v.max) : 0.f;

    PreviewPose pose;
    pose.distance = d;
    pose.position = box.center + b.right * ox + b.up * oy - b.forward * d;
    pose.rotation = glm::quatLookAtLH(b.forward, b.up);
    return pose;
}

Vector2 ProjectToViewport(const PreviewPose& pose, float vFovDeg, float aspect, const Vector3& p) {
    const Vector3 f = pose.rotation * Vector3(0.f, 0.f, 1.f);
    const Vector3 u = pose.rotation * Vector3(0.f, 1.f, 0.f);
    const Vector3 r = pose.rotation * Vector3(1.f, 0.f, 0.f);
    const Vector3 rel = p - pose.position;
    const float z = glm::dot(rel, f);
    const float tanV = std::tan(glm::radians(vFovDeg) * 0.5f);
    const float x = glm::dot(rel, r) / (z * tanV * aspect);
    const float y = glm::dot(rel, u) / (z * tanV);
    return {0.5f * (x + 1.f), 0.5f * (y + 1.f)};
}

}  // namespace demolab
