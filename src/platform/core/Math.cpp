/*
 * Grows, queries and transforms centre-and-extents boxes, and turns Euler angles into a
 * quaternion.
 */
#include "platform/core/Math.h"

#include <algorithm>
#include <glm/common.hpp>

namespace demolab {

void Bounds::Encapsulate(const Vector3& p) {
    // Both corners are read before center changes, since min() and max() derive from it. On one
    // axis, -1..1 grown to 3 gives center 1, extents 2.
    Vector3 lo = glm::min(min(), p), hi = glm::max(max(), p);
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
}
bool Bounds::Contains(const Vector3& p) const {
    Vector3 lo = min(), hi = max();
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}
Vector3 Bounds::ClosestPoint(const Vector3& p) const {
    return glm::clamp(p, min(), max());
}

Bounds TransformBounds(const Bounds& local, const Matrix4& m) {
    Bounds b;
    const Vector3 lo = local.min(), hi = local.max();
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the corner: i = 5 takes hi.x, lo.y, hi.z.
        const Vector3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        const Vector3 w = Vector3(m * Vector4(corner, 1.f));
        // The first corner replaces the default box, which would otherwise drag the origin into
        // the result.
        if (i == 0)
            b.center = w;
        else
            b.Encapsulate(w);
    }
    return b;
}

Quaternion EulerDegrees(const Vector3& e) {
    const Vector3 r = glm::radians(e);
    const Quaternion qx = glm::angleAxis(r.x, Vector3(1, 0, 0));
    const Quaternion qy = glm::angleAxis(r.y, Vector3(0, 1, 0));
    const Quaternion qz = glm::angleAxis(r.z, Vector3(0, 0, 1));
    // The rightmost factor acts first: with (90, 0, 90) the x axis turns to y, then to z.
    return qy * qx * qz;
}

}  // namespace demolab
