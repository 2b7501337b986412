/*
 * Decides which blocks of a structure lose their support, from indices, boxes, masses and ties
 * alone. CheckSupport turns these into flat neighbour lists and floods each structure that holds a
 * start block. It then spreads the held state up from the ground, tests hanging groups against
 * their ties, and weighs what remains with PlanHull and InsideHull. That order matters, because
 * the last step leaves out what the hanging test released. The passes share one array of marks,
 * and a fresh mark for each pass lets the same blocks be walked again.
 */
#include "destruction/SupportRule.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace demolab {

namespace {

// Metres: below this the weight of an overhang hangs straight under its ties and bends nothing.
constexpr float kNoLever = 1e-4f;

// Positive when o, a, b turn counter-clockwise, zero when they lie in line: (0,0), (1,0), (0,1)
// gives 1 * 1 - 0 * 0 = 1.
float Cross(Vector2 o, Vector2 a, Vector2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// World z becomes the y of the hull code; height is dropped.
Vector2 Plan(const Vector3& v) {
    return {v.x, v.z};
}

struct Mass {
    float m = 0.f;
    Vector3 moment{0.f};  // sum of m * centre
    void Add(float mass, const Vector3& at) {
        m += mass;
        moment += mass * at;
    }
    // Without mass the origin is returned, which avoids a division by zero.
    Vector3 Centre() const { return m > 0.f ? moment / m : Vector3(0.f); }
};

}  // namespace

// Sorts the points by x, then y, and builds the lower side in one pass and the upper side on the
// way back. Points all in line come back as their two ends, which InsideHull treats as no area.
std::vector<Vector2> PlanHull(std::vector<Vector2> p) {
    std::sort(p.begin(), p.end(),
              [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    p.erase(std::unique(p.begin(), p.end()), p.end());
    if (p.size() < 3) return p;
    std::vector<Vector2> h(2 * p.size());
    size_t k = 0;
    // Popping at zero too drops points in the middle of an edge: of (0,0), (1,0), (2,0) the middle
    // one goes.
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && Cross(h[k - 2], h[k - 1], p[i]) <= 0.f) --k;
        h[k++] = p[i];
    }
    // Starts at the last point but one, as the last is already in h; t keeps this pass from
    // popping the finished lower side.
    for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && Cross(h[k - 2], h[k - 1], p[i]) <= 0.f) --k;
        h[k++] = p[i];
    }
    // The way back ends on the first point again, so that copy is cut off.
    h.resize(k - 1);
    return h;
}

float InsideHull(const std::vector<Vector2>& hull, Vector2 p) {
    if (hull.size() < 3) return -1e30f;
    float inside = 1e30f;
    for (size_t i = 0; i < hull.size(); ++i) {
        const Vector2 a = hull[i], b = hull[(i + 1) % hull.size()];
        const Vector2 e = b - a;
        const float len = glm::length(e);
        if (len <= 0.f) continue;
        inside = std::min(inside, (e.x * (p.y - a.y) - e.y * (p.x - a.x)) / len);
    }
    return inside;
}

SupportResult CheckSupport(const std::vector<SupportBlock>& blocks, const std::vector<SupportTie>& ties,
                           const std::vector<int>& touched, float g) {
    SupportResult out;
    const size_t n = blocks.size();
    if (n == 0) return out;
    // Neighbours in the structure (standing on one another, or tied), the ties of each block and
    // what stands on each, as flat lists with offsets: no allocation per block.
    struct Lists {
        std::vector<int> start, items;
        // Counts go one slot further on, so the running sum turns them into offsets. With three
        // blocks and pairs from 0, 0 and 2, start becomes 0, 2, 2, 3, and block 1 has an empty
        // range.
        void Build(size_t count, const std::vector<std::pair<int, int>>& pairs) {
            start.assign(count + 1, 0);
            for (const auto& [from, to] : pairs) ++start[static_cast<size_t>(from) + 1];
            for (size_t i = 0; i < count; ++i) start[i + 1] += start[i];
            items.resize(pairs.size());
            std::vector<int> fill(start.begin(), start.end() - 1);
            for (const auto& [from, to] : pairs)
                items[static_cast<size_t>(fill[static_cast<size_t>(from)]++)] = to;
        }
        struct Range {
            const int *b, *e;
            const int* begin() const { return b; }
            const int* end() const { return e; }
        };
        Range operator[](size_t i) const { return {items.data() + start[i], items.data() + start[i + 1]}; }
    };
    std::vector<std::pair<int, int>> adjPairs, tiePairs, standPairs;
    adjPairs.reserve(2 * (n + ties.size()));
    tiePairs.reserve(2 * ties.size());
    standPairs.reserve(n);
    // A below index that is out of range or the block's own counts as standing on nothing.
    for (size_t i = 0; i < n; ++i)
        if (const int b = blocks[i].below; b >= 0 && static_cast<size_t>(b) < n && b != static_cast<int>(i)) {
            adjPairs.emplace_back(static_cast<int>(i), b);
            adjPairs.emplace_back(b, static_cast<int>(i));
            standPairs.emplace_back(b, static_cast<int>(i));
        }
    for (size_t t = 0; t < ties.size(); ++t) {
        const SupportTie& tie = ties[t];
        if (tie.a < 0 || tie.b < 0 || static_cast<size_t>(tie.a) >= n || static_cast<size_t>(tie.b) >= n ||
            tie.a == tie.b)
            continue;
        adjPairs.emplace_back(tie.a, tie.b);
        adjPairs.emplace_back(tie.b, tie.a);
        // These pairs hold the tie's index, not the neighbour's, so force and point can be looked
        // up later.
        tiePairs.emplace_back(tie.a, static_cast<int>(t));
        tiePairs.emplace_back(tie.b, static_cast<int>(t));
    }
    Lists adj, tiesOf, standingOn;
    adj.Build(n, adjPairs);
    tiesOf.Build(n, tiePairs);
    standingOn.Build(n, standPairs);

    std::vector<int> seen(n, 0);  // 0 unseen, else the piece's mark
    std::vector<char> held(n, 0), released(n, 0);
    std::vector<int> open, piece, group;
    int mark = 0;
    // Gathers the connected blocks from `start` over `adj` whose `ok` holds, marking them with `m`.
    auto flood = [&](int start, int m, auto&& ok, std::vector<int>& into) {
        into.clear();
        open.assign(1, start);
        // Blocks are marked when pushed, not when popped, so one reached over several edges is
        // gathered once. The start is not tested with ok; callers do that first.
        seen[static_cast<size_t>(start)] = m;
        while (!open.empty()) {
            const int i = open.back();
            open.pop_back();
            into.push_back(i);
            for (int k : adj[static_cast<size_t>(i)])
                if (seen[static_cast<size_t>(k)] != m && ok(k)) {
                    seen[static_cast<size_t>(k)] = m;
                    open.push_back(k);
                }
        }
    };

    std::vector<int> starts = touched;
    if (starts.empty())
        for (size_t i = 0; i < n; ++i) starts.push_back(static_cast<int>(i));
    std::vector<int> structure;
    for (int s : starts) {
        // A second touched block of the same structure already has a mark here, so no structure is
        // judged twice.
        if (s < 0 || static_cast<size_t>(s) >= n || seen[static_cast<size_t>(s)] != 0) continue;
        flood(
            s, ++mark, [](int) { return true; }, structure);

        // Held from below: the ground, then whatever stands on a held block.
        open.clear();
        for (int i : structure)
            if (blocks[static_cast<size_t>(i)].onGround) {
                held[static_cast<size_t>(i)] = 1;
                open.push_back(i);
            }
        // Spreads only to blocks standing on a held one; a tie to a held block does not make its
        // neighbour held.
        while (!open.empty()) {
            const int i = open.back();
            open.pop_back();
            for (int k : standingOn[static_cast<size_t>(i)])
                if (!held[static_cast<size_t>(k)]) {
                    held[static_cast<size_t>(k)] = 1;
                    open.push_back(k);
                }
        }

        // Hanging groups against the joints that tie them to held blocks.
        const int hangMark = ++mark;
        for (int s2 : structure) {
            if (held[static_cast<size_t>(s2)] || seen[static_cast<size_t>(s2)] == hangMark) continue;
            flood(
                s2, hangMark, [&](int k) { return !held[static_cast<size_t>(k)]; }, group);
            Mass mass;
            for (int i : group)
                mass.Add(blocks[static_cast<size_t>(i)].mass, blocks[static_cast<size_t>(i)].centre);
            const float weight = mass.m * g;
            float strength = 0.f;
            Vector3 tiePoint(0.f);
            std::vector<const SupportTie*> holding;
            for (int i : group)
                for (int t : tiesOf[static_cast<size_t>(i)]) {
                    const SupportTie& tie = ties[static_cast<size_t>(t)];
                    const int other = tie.a == i ? tie.b : tie.a;
                    // An unheld block at the other end is in this same group, so its tie carries
                    // nothing outward. A tie that passes has one end in the group and is counted
                    // once.
                    if (!held[static_cast<size_t>(other)]) continue;
                    holding.push_back(&tie);
                    strength += tie.force;
                    // Weighted by break force: ties of 3 N at x = 0 and 1 N at x = 4 have their
                    // centre at x = 1.
                    tiePoint += tie.force * tie.point;
                }
            SupportVerdict verdict = SupportVerdict::Hangs;
            bool falls = holding.empty() || weight > strength;
            // Ties with no strength get this far only if the group has no weight; the test keeps
            // the division below from a zero divisor.
            if (!falls && strength > 0.f) {
                // The weight's moment about the ties' centre, against what the ties carry about the
                // same axis: each its own break torque, plus its break force on its lever to that axis
                // (ties spread over a wall's height carry a long overhang by the couple they make).
                tiePoint /= strength;
                Vector3 lever = mass.Centre() - tiePoint;
                lever.y = 0.f;
                const float arm = glm::length(lever);
                if (arm > kNoLever) {
                    // The horizontal axis the weight turns the group about, at right angles to the
                    // lever; a zero lever could not be normalised.
                    const Vector3 axis = glm::normalize(glm::cross(lever, Vector3(0.f, 1.f, 0.f)));
                    float carried = 0.f;
                    for (const SupportTie* tie : holding) {
                        const Vector3 d = tie->point - tiePoint;
                        // Dropping the part of d along the axis leaves the tie's distance from it.
                        // Two 1000 N ties, one 1 m above the other and without torque, carry 2 *
                        // 1000 * 0.5 = 1000 N m: 900 N at an arm of 1 m holds, at 1.2 m (1080 N m)
                        // it falls.
                        carried += tie->torque + tie->force * glm::length(d - glm::dot(d, axis) * axis);
                    }
                    if (weight * arm > carried) {
                        falls = true;
                        verdict = SupportVerdict::Overhang;
                    }
                }
            }
            if (!falls) continue;
            for (int i : group) released[static_cast<size_t>(i)] = 1;
            out.released.push_back({verdict, group});
        }

        // What stays, piece by piece, against the faces it stands on.
        const int pieceMark = ++mark;
        for (int s2 : structure) {
            // Without the released groups a structure can split: two towers joined only by a
            // fallen bridge are weighed apart, each on its own feet.
            if (released[static_cast<size_t>(s2)] || seen[static_cast<size_t>(s2)] == pieceMark) continue;
            flood(
                s2, pieceMark, [&](int k) { return !released[static_cast<size_t>(k)]; }, piece);
            ++out.groupsChecked;
            Mass mass;
            std::vector<Vector2> feet;
            for (int i : piece) {
                const SupportBlock& b = blocks[static_cast<size_t>(i)];
                mass.Add(b.mass, b.centre);
                // Blocks off the ground add mass but no feet, so an overhang moves the centre of
                // mass without widening the base.
                if (!b.onGround) continue;
                const Vector2 c = Plan(b.centre), h = Plan(b.halfExtents);
                feet.insert(feet.end(), {c + Vector2(-h.x, -h.y), c + Vector2(h.x, -h.y),
                                         c + Vector2(h.x, h.y), c + Vector2(-h.x, h.y)});
            }
            if (feet.empty()) continue;  // carried by ties that held above
            // On one block with half extents of 0.5, a centre of mass 0.3 off the middle is 0.2
            // inside and stays; at 0.45 it is 0.05 inside and tips.
            if (InsideHull(PlanHull(std::move(feet)), Plan(mass.Centre())) >= kTipMargin) continue;
            for (int i : piece) released[static_cast<size_t>(i)] = 1;
            out.released.push_back({SupportVerdict::Tips, piece});
        }
    }
    return out;
}

}  // namespace demolab
