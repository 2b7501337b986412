/*
 * Represents a convex solid as shared vertices plus polygons that index them, and carves it down
 * plane by plane. Box builds the starting solid, Clip removes what lies beyond a plane and closes
 * the hole with a new face, and Clean merges near-duplicate vertices once the cutting is done.
 * Both finish with Compact, so verts_ holds just the vertices that faces use; Clip, Centroid and
 * callers that scan the vertices rely on that. Volume and Centroid need the outward
 * counter-clockwise winding that Box and Clip produce.
 */
#include "platform/fracture/ConvexCell.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include <glm/geometric.hpp>

namespace demolab {

namespace {

// Monotone in the polar angle of (x, y), range [0, 4). Uses only exactly rounded operations, so
// the order it gives is the same on every machine (unlike atan2).
double DiamondAngle(double x, double y) {
    if (x == 0.0 && y == 0.0) return 0.0;
    // Each quadrant covers one unit: (1, 1) gives 0.5, (-1, 1) gives 1.5, (-1, -1) gives 2.5 and
    // (1, -1) gives 3.5. The divisor is |x| + |y|, which is zero only for the origin, handled
    // above.
    if (y >= 0.0) return x >= 0.0 ? y / (x + y) : 1.0 - x / (-x + y);
    return x < 0.0 ? 2.0 - y / (-x - y) : 3.0 + x / (x - y);
}

// Any unit vector perpendicular to n.
glm::dvec3 Perpendicular(const glm::dvec3& n) {
    const double ax = std::abs(n.x), ay = std::abs(n.y), az = std::abs(n.z);
    glm::dvec3 axis(0.0);
    // Crossing with the axis where n is smallest keeps the product well away from zero: for a unit
    // n its length is at least about 0.82.
    if (ax <= ay && ax <= az) {
        axis.x = 1.0;
    } else if (ay <= az) {
        axis.y = 1.0;
    } else {
        axis.z = 1.0;
    }
    return glm::normalize(glm::cross(n, axis));
}

}  // namespace

ConvexCell ConvexCell::Box(const glm::dvec3& halfSize) {
    ConvexCell cell;
    // The index bits choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Vertex 5 is (+x, -y,
    // +z).
    for (int i = 0; i < 8; ++i) {
        cell.verts_.emplace_back((i & 1) ? halfSize.x : -halfSize.x, (i & 2) ? halfSize.y : -halfSize.y,
                                 (i & 4) ? halfSize.z : -halfSize.z);
    }
    for (int axis = 0; axis < 3; ++axis) {
        const int u = 1 << ((axis + 1) % 3);
        const int w = 1 << ((axis + 2) % 3);
        for (int side = 0; side < 2; ++side) {
            // base holds the bit that fixes the face's side, and u and w step along its two edges.
            // The +x face is 1, 3, 7, 5.
            const int base = side ? (1 << axis) : 0;
            Face face;
            face.normal = glm::dvec3(0.0);
            face.normal[axis] = side ? 1.0 : -1.0;
            // The same positive offset serves both sides, because the normal flips along with the
            // coordinate.
            face.offset = halfSize[axis];
            face.outer = true;
            // (u, w, axis) is right-handed, so u -> w turns counter-clockwise seen from +axis.
            if (side) {
                face.verts = {base, base | u, base | u | w, base | w};
            } else {
                face.verts = {base, base | w, base | u | w, base | u};
            }
            cell.faces_.push_back(std::move(face));
        }
    }
    return cell;
}

// Sorts vertices into outside (1), on the plane (0) and inside (-1), then rebuilds each face from
// that one classification. A plane that leaves nothing outside changes nothing and returns true.
// If nothing is strictly inside, the cell is emptied, even when some vertices lie on the plane. An
// emptied cell stays empty through later clips.
bool ConvexCell::Clip(const glm::dvec3& normal, double offset, double eps, bool outer) {
    if (faces_.empty()) return false;
    std::vector<int> side(verts_.size());
    std::vector<double> dist(verts_.size());
    bool anyOut = false, anyIn = false;
    for (size_t i = 0; i < verts_.size(); ++i) {
        dist[i] = glm::dot(normal, verts_[i]) - offset;
        side[i] = dist[i] > eps ? 1 : (dist[i] < -eps ? -1 : 0);
        anyOut |= side[i] > 0;
        anyIn |= side[i] < 0;
    }
    if (!anyOut) return true;
    if (!anyIn) {
        verts_.clear();
        faces_.clear();
        return false;
    }

    struct Cut {
        int a, b, vertex;
    };
    std::vector<Cut> cuts;
    auto cutVertex = [&](int a, int b) {
        // The two faces on an edge walk it in opposite directions. Ordering the ends makes both
        // find the same entry, so the edge gets one shared vertex.
        if (a > b) std::swap(a, b);
        for (const Cut& c : cuts) {
            if (c.a == a && c.b == b) return c.vertex;
        }
        // Distances 1 and -3 give t = 0.25, a quarter of the way from a to b. The ends lie on
        // opposite sides, so the divisor cannot be zero.
        const double t = dist[a] / (dist[a] - dist[b]);
        verts_.push_back(verts_[a] + (verts_[b] - verts_[a]) * t);
        const int v = static_cast<int>(verts_.size()) - 1;
        cuts.push_back({a, b, v});
        return v;
    };

    std::vector<Face> kept;
    kept.reserve(faces_.size() + 1);
    for (Face& face : faces_) {
        std::vector<int> out;
        const size_t m = face.verts.size();
        for (size_t k = 0; k < m; ++k) {
            const int a = face.verts[k];
            const int b = face.verts[(k + 1) % m];
            // Vertices on the plane are kept as they are, and only an edge with ends strictly on
            // both sides is cut. A square with two neighbouring corners outside keeps two and
            // gains two cut vertices.
            if (side[a] <= 0) out.push_back(a);
            if ((side[a] < 0 && side[b] > 0) || (side[a] > 0 && side[b] < 0)) out.push_back(cutVertex(a, b));
        }
        // What is left of a face that only touches the plane at a corner or along an edge is no
        // polygon.
        if (out.size() >= 3) {
            face.verts = std::move(out);
            kept.push_back(std::move(face));
        }
    }

    // The new face passes through every kept vertex on the plane.
    std::vector<int> cap;
    // side covers only the vertices present before the cut, so an index at or above its size marks
    // a cut vertex.
    const size_t firstNew = side.size();
    for (const Face& face : kept) {
        for (int v : face.verts) {
            const bool onPlane = static_cast<size_t>(v) >= firstNew || side[v] == 0;
            if (onPlane && std::find(cap.begin(), cap.end(), v) == cap.end()) cap.push_back(v);
        }
    }
    faces_ = std::move(kept);
    if (cap.size() >= 3) {
        glm::dvec3 centre(0.0);
        for (int v : cap) centre += verts_[v];
        centre /= static_cast<double>(cap.size());
        const glm::dvec3 u = Perpendicular(normal);
        // u, w and normal form a right-handed frame, so rising angles run counter-clockwise seen
        // from outside, the winding Face requires.
        const glm::dvec3 w = glm::cross(normal, u);
        std::vector<std::pair<double, int>> order;
        for (int v : cap) {
            const glm::dvec3 d = verts_[v] - centre;
            order.emplace_back(DiamondAngle(glm::dot(d, u), glm::dot(d, w)), v);
        }
        // Equal angles fall back to the vertex index, which keeps the order repeatable.
        std::sort(order.begin(), order.end());
        Face face;
        face.normal = normal;
        face.offset = offset;
        face.outer = outer;
        for (const auto& entry : order) face.verts.push_back(entry.second);
        faces_.push_back(std::move(face));
    }
    Compact();
    return !Empty();
}

void ConvexCell::Clean(double weldEps) {
    const double eps2 = weldEps * weldEps;
    std::vector<int> rep(verts_.size());
    for (size_t i = 0; i < verts_.size(); ++i) {
        rep[i] = static_cast<int>(i);
        // Each vertex joins the earliest representative in range, never one that was itself
        // welded, so chains do not creep. With weldEps 1, points at 0, 0.8 and 1.6 weld the second
        // to the first while the third stays separate.
        for (size_t j = 0; j < i; ++j) {
            const glm::dvec3 d = verts_[i] - verts_[j];
            if (rep[j] == static_cast<int>(j) && glm::dot(d, d) <= eps2) {
                rep[i] = static_cast<int>(j);
                break;
            }
        }
    }

    // Repeats until stable: removing a vertex can collapse a face, which changes the counts.
    for (bool changed = true; changed;) {
        changed = false;
        // Recounted on each pass, because the faces kept may differ from the last one. Each
        // further pass follows a shortened or dropped face, so the loop ends.
        std::vector<int> faceCount(verts_.size(), 0);
        std::vector<Face> kept;
        for (Face& face : faces_) {
            std::vector<int> out;
            for (int v : face.verts) {
                const int r = rep[v];
                if (out.empty() || out.back() != r) out.push_back(r);
            }
            while (out.size() > 1 && out.front() == out.back()) out.pop_back();
            if (out.size() != face.verts.size()) changed = true;
            if (out.size() < 3) continue;
            face.verts = std::move(out);
            for (int v : face.verts) ++faceCount[v];
            kept.push_back(std::move(face));
        }
        if (kept.size() != faces_.size()) changed = true;
        faces_ = std::move(kept);
        // A vertex on only two faces sits in the middle of their common edge: drop it from both.
        for (size_t v = 0; v < verts_.size(); ++v) {
            // A count of zero means no face uses the vertex; Compact discards it.
            if (faceCount[v] > 0 && faceCount[v] < 3) {
                for (Face& face : faces_) {
                    auto it = std::find(face.verts.begin(), face.verts.end(), static_cast<int>(v));
                    if (it != face.verts.end()) {
                        face.verts.erase(it);
                        changed = true;
                    }
                }
            }
        }
    }
    Compact();
}

// Renumbers vertices in order of first use. A leftover vertex would otherwise count as outside in
// a later Clip.
void ConvexCell::Compact() {
    std::vector<int> remap(verts_.size(), -1);
    std::vector<glm::dvec3> verts;
    for (Face& face : faces_) {
        for (int& v : face.verts) {
            if (remap[v] < 0) {
                remap[v] = static_cast<int>(verts.size());
                verts.push_back(verts_[v]);
            }
            v = remap[v];
        }
    }
    verts_ = std::move(verts);
}

// Sums signed tetrahedra from the origin to each face's triangle fan, so the origin may lie
// outside the cell. Each term is six times a volume: a unit box adds 1 per face, and 6 / 6 = 1.
double ConvexCell::Volume() const {
    double sum = 0.0;
    for (const Face& face : faces_) {
        const glm::dvec3& a = verts_[face.verts[0]];
        for (size_t k = 1; k + 1 < face.verts.size(); ++k) {
            sum += glm::dot(a, glm::cross(verts_[face.verts[k]], verts_[face.verts[k + 1]]));
        }
    }
    return sum / 6.0;
}

glm::dvec3 ConvexCell::Centroid() const {
    if (verts_.empty()) return glm::dvec3(0.0);
    // Tetrahedra from a vertex of the cell keep the terms small and positive.
    const glm::dvec3 o = verts_[0];
    double volume = 0.0;
    glm::dvec3 moment(0.0);
    for (const Face& face : faces_) {
        const glm::dvec3 a = verts_[face.verts[0]] - o;
        for (size_t k = 1; k + 1 < face.verts.size(); ++k) {
            const glm::dvec3 b = verts_[face.verts[k]] - o;
            const glm::dvec3 c = verts_[face.verts[k + 1]] - o;
            const double v = glm::dot(a, glm::cross(b, c));
            volume += v;
            moment += v * (a + b + c);
        }
    }
    // A flat cell has no volume to divide by and falls back to the mean of its vertices; the
    // negated test also catches NaN.
    if (!(volume > 0.0)) {
        glm::dvec3 mean(0.0);
        for (const glm::dvec3& p : verts_) mean += p;
        return mean / static_cast<double>(verts_.size());
    }
    // A tetrahedron's centroid is a quarter of the sum of its corners, with o as zero. The factor
    // six in v cancels out.
    return o + moment / (4.0 * volume);
}

}  // namespace demolab
