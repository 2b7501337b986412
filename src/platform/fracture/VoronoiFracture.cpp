/*
 * Breaks a box, optionally shaped by cutting planes, into Voronoi fragments that are reproducible
 * from a seed. MakeSolid filters the cuts, MakeSites scatters one point per chosen grid cell,
 * MakeCells clips a copy of the solid by the bisectors between points, and MakeFragment turns each
 * cell into a mesh centred on its centroid. FractureCube runs these steps and retries with new
 * sites when a cell fails. ValidateFractureSettings uses the same clamping and filtering helpers,
 * so its message matches what FractureCube will do. Geometry is computed in double and narrowed to
 * float for the output.
 */
#include "platform/fracture/VoronoiFracture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include <glm/geometric.hpp>

#include "platform/fracture/ConvexCell.h"

namespace demolab {

namespace {

// Our own generator: std distributions differ between standard libraries, and the same seed
// must give the same templates everywhere.
class SplitMix64 {
  public:
    explicit SplitMix64(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        // Unsigned overflow wraps by definition, so the sequence is the same on every platform.
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits, as many as a double holds exactly, so rounding cannot reach 1.
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }  // [0, 1)
    // n must not be zero.
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }

  private:
    uint64_t state_;
};

// Attempts 0 to 7 jitter the sites; attempt 8, the last, does not.
constexpr int kSeedAttempts = 8;

int ClampedCount(int count) {
    return std::clamp(count, 1, kMaxFragmentCount);
}

glm::dvec3 UsableSize(const Vector3& size) {
    glm::dvec3 out;
    // Each axis is judged alone: (2, 0, -3) becomes (2, 1, 1). NaN and infinity also become 1.
    for (int a = 0; a < 3; ++a) out[a] = (std::isfinite(size[a]) && size[a] > 0.f) ? size[a] : 1.0;
    return out;
}

// Smallest near-cubic grid with at least n cells, largest count first.
std::array<int, 3> GridFor(int n) {
    // For n = 10, k is 3. The loop below tries to take one layer off each axis: 3x3x2 = 18 and
    // 3x2x2 = 12 still suffice, but 2x2x2 = 8 does not, so the result is 3, 2, 2.
    int k = 1;
    while (k * k * k < n) ++k;
    std::array<int, 3> dims{k, k, k};
    for (int a = 2; a >= 0; --a) {
        if (dims[a] > 1 && (dims[a] - 1) * dims[(a + 1) % 3] * dims[(a + 2) % 3] >= n) --dims[a];
    }
    std::sort(dims.begin(), dims.end(), [](int x, int y) { return x > y; });
    return dims;
}

// The solid being fractured: the box and the cuts that shape it, with its bounds.
struct Solid {
    glm::dvec3 size{1.0};
    std::vector<std::pair<glm::dvec3, double>> cuts;  // unit normal, offset
    glm::dvec3 lo{-0.5}, hi{0.5};

    // Tests the cuts alone, not the box faces. A positive margin moves each cut inwards, so p must
    // lie at least that deep.
    bool Inside(const glm::dvec3& p, double margin) const {
        for (const auto& [n, offset] : cuts)
            if (glm::dot(n, p) > offset - margin) return false;
        return true;
    }
    ConvexCell Cell(double eps) const {
        ConvexCell cell = ConvexCell::Box(0.5 * size);
        // Passing true marks the cut faces as outer, so they count as the solid's own surface. If
        // a cut empties the cell, the later clips leave it empty.
        for (const auto& [n, offset] : cuts) cell.Clip(n, offset, eps, true);
        return cell;
    }
};

// The cuts that leave part of the box, normalised; `dropped` counts the others.
Solid MakeSolid(const FractureSettings& settings, const FractureCuts& cuts, int* dropped) {
    // Each plane is tried on top of those already accepted, so the order of the cuts can decide
    // which one is dropped. A null `dropped` skips the counting.
    Solid solid;
    solid.size = UsableSize(settings.size);
    const double eps = 1e-9 * std::max({solid.size.x, solid.size.y, solid.size.z});
    for (const FracturePlane& plane : cuts) {
        const glm::dvec3 n(plane.normal);
        const double len = glm::length(n);
        bool usable = std::isfinite(len) && len > 1e-6 && std::isfinite(plane.offset);
        if (usable) {
            Solid trial = solid;
            // The offset is divided by the same length so that the plane stays put: normal (0, 2,
            // 0) with offset 1 becomes (0, 1, 0) with 0.5.
            trial.cuts.emplace_back(n / len, static_cast<double>(plane.offset) / len);
            ConvexCell cell = trial.Cell(eps);
            cell.Clean(1e-5);
            // A sliver under a millionth of the box's volume counts as nothing left.
            usable = !cell.Empty() && cell.Volume() > 1e-6 * solid.size.x * solid.size.y * solid.size.z;
            if (usable) solid.cuts = std::move(trial.cuts);
        }
        if (!usable && dropped) ++*dropped;
    }
    const ConvexCell cell = solid.Cell(eps);
    // Starting inverted lets the first vertex set both bounds. With cuts they can be tighter than
    // the box, which keeps the site grid close to the solid.
    solid.lo = glm::dvec3(std::numeric_limits<double>::max());
    solid.hi = -solid.lo;
    for (const glm::dvec3& v : cell.Vertices()) {
        solid.lo = glm::min(solid.lo, v);
        solid.hi = glm::max(solid.hi, v);
    }
    return solid;
}

// Jittered stratified sites in the solid's bounds: one per chosen grid cell, kept in the middle of
// its cell so that no two sites come closer than a fifth of a cell and no fragment becomes a
// sliver. A cut solid only takes grid cells whose centre lies well inside it, on a finer grid when
// too few do, and a jittered site that strays outside goes back to its cell's centre.
std::vector<glm::dvec3> MakeSites(int n, uint32_t seed, int attempt, const Solid& solid) {
    // The shift frees the low byte for the attempt number, so each pair of seed and attempt starts
    // from its own state.
    SplitMix64 rng((static_cast<uint64_t>(seed) << 8) ^ static_cast<uint64_t>(attempt) ^ 0xD3A7F00Dull);
    const glm::dvec3 size = solid.hi - solid.lo;
    std::array<int, 3> dims{};
    std::vector<int> cells;
    // Unpacks a cell number with the first axis running fastest: with dims 3, 2, 2, cell 7 is (1,
    // 0, 1). r is the place within the cell, 0.5 being its centre. dims is captured by reference,
    // so the result follows the grid currently being tried.
    auto centreOf = [&](int cell, double r) {
        const int index[3] = {cell % dims[0], (cell / dims[0]) % dims[1], cell / (dims[0] * dims[1])};
        glm::dvec3 p;
        for (int a = 0; a < 3; ++a) p[a] = (index[a] + r) / dims[a] * size[a] + solid.lo[a];
        return p;
    };
    // A tenth of the shortest grid cell edge, so it shrinks as the grid gets finer.
    auto margin = [&] { return 0.1 * std::min({size.x / dims[0], size.y / dims[1], size.z / dims[2]}); };
    // An uncut solid stops on the first round, since GridFor gives at least n cells. If no grid up
    // to the limit has enough usable cells, those of the last one are used, and there may be fewer
    // than n.
    for (int m = n; m <= 64 * n + 64; ++m) {
        const std::array<int, 3> counts = GridFor(m);
        // Which axis gets which count: random, but longer axes get more cells.
        std::array<int, 3> axes{0, 1, 2};
        for (int i = 2; i > 0; --i) std::swap(axes[i], axes[rng.Below(static_cast<uint32_t>(i + 1))]);
        // The sort must be stable: axes of equal length then keep their shuffled order, so the
        // random choice survives on a cube.
        std::stable_sort(axes.begin(), axes.end(), [&](int a, int b) { return size[a] > size[b]; });
        for (int i = 0; i < 3; ++i) dims[axes[i]] = counts[i];

        const int total = dims[0] * dims[1] * dims[2];
        cells.resize(total);
        for (int i = 0; i < total; ++i) cells[i] = i;
        // A full shuffle, so that the first n cells are a random selection.
        for (int i = total - 1; i > 0; --i)
            std::swap(cells[i], cells[rng.Below(static_cast<uint32_t>(i + 1))]);
        if (!solid.cuts.empty())
            std::erase_if(cells, [&](int c) { return !solid.Inside(centreOf(c, 0.5), margin()); });
        if (cells.size() >= static_cast<size_t>(n)) break;
    }
    if (cells.size() > static_cast<size_t>(n)) cells.resize(n);
    // Back to grid order, which makes fragment numbering follow position instead of the shuffle.
    std::sort(cells.begin(), cells.end());

    const bool jitter = attempt < kSeedAttempts;
    std::vector<glm::dvec3> sites;
    sites.reserve(n);
    for (int cell : cells) {
        const int index[3] = {cell % dims[0], (cell / dims[0]) % dims[1], cell / (dims[0] * dims[1])};
        glm::dvec3 p;
        for (int a = 0; a < 3; ++a) {
            // r stays within 0.2 to 0.8, so sites in cells next to each other along an axis are at
            // least 0.4 of a cell apart, from 0.8 to 1.2.
            const double r = jitter ? 0.2 + 0.6 * rng.Unit() : 0.5;
            p[a] = (index[a] + r) / dims[a] * size[a] + solid.lo[a];
        }
        // Uses half the margin that the centres had to meet, so the centre it falls back to passes
        // this test as well.
        if (!solid.cuts.empty() && !solid.Inside(p, 0.5 * margin())) p = centreOf(cell, 0.5);
        sites.push_back(p);
    }
    return sites;
}

// Returns one cell per site in the same order, or an empty list as soon as one site fails; the
// caller takes that as a request for other sites.
std::vector<ConvexCell> MakeCells(const std::vector<glm::dvec3>& sites, const Solid& solid) {
    const glm::dvec3& size = solid.size;
    const double scale = std::max({size.x, size.y, size.z});
    const double clipEps = 1e-9 * scale;
    const double weldEps = 1e-5 * scale;
    const double minVolume = 1e-6 * size.x * size.y * size.z;
    std::vector<ConvexCell> cells;
    cells.reserve(sites.size());
    for (size_t i = 0; i < sites.size(); ++i) {
        std::vector<std::pair<double, size_t>> others;
        for (size_t j = 0; j < sites.size(); ++j) {
            if (j == i) continue;
            const glm::dvec3 d = sites[j] - sites[i];
            others.emplace_back(glm::dot(d, d), j);
        }
        // Ties in distance fall back to the site index, so the clipping order is repeatable.
        std::sort(others.begin(), others.end());

        ConvexCell cell = solid.Cell(clipEps);
        for (const auto& [dist2, j] : others) {
            // Nearest first: once a bisector is beyond the cell's reach, so are all the rest.
            double reach2 = 0.0;
            for (const glm::dvec3& v : cell.Vertices()) {
                const glm::dvec3 d = v - sites[i];
                reach2 = std::max(reach2, glm::dot(d, d));
            }
            // A bisector lies halfway to the other site, so it can cut only if half the distance
            // is within reach; in squares that gives the factor 4. With reach 1, a site 2.1 away
            // has its bisector at 1.05 and ends the loop. The reach is measured again before each
            // clip because the cell shrinks, and the small factor absorbs rounding.
            if (dist2 > 4.0 * reach2 * (1.0 + 1e-9)) break;
            const double dist = std::sqrt(dist2);
            if (!(dist > weldEps)) return {};  // coincident sites
            const glm::dvec3 n = (sites[j] - sites[i]) / dist;
            // The plane passes through the midpoint with its normal towards the other site, so
            // Clip keeps the side nearer to site i.
            const double offset = glm::dot(n, 0.5 * (sites[i] + sites[j]));
            if (!cell.Clip(n, offset, clipEps)) return {};
        }
        // Welding waits until the last clip, so that the clips work on unmerged vertices.
        cell.Clean(weldEps);
        if (cell.Empty() || !(cell.Volume() > minVolume)) return {};
        cells.push_back(std::move(cell));
    }
    return cells;
}

// Box projection on the dominant axis of the face normal, in box coordinates scaled to 0..1.
// Both sides of a cut share the mapping, so a cut face shows the material it was cut from.
Vector2 BoxUv(const glm::dvec3& p, const glm::dvec3& normal, const glm::dvec3& size) {
    // p is in box space, not relative to the fragment, so the texture runs on across neighbouring
    // pieces. In a box 2 wide, x = -1 maps to 0 and x = 1 maps to 1.
    const glm::dvec3 q = p / size + 0.5;
    const double ax = std::abs(normal.x), ay = std::abs(normal.y), az = std::abs(normal.z);
    // Absolute values give opposite normals the same projection. Ties go to x first, then y.
    if (ax >= ay && ax >= az) return Vector2(static_cast<float>(q.z), static_cast<float>(q.y));
    if (ay >= az) return Vector2(static_cast<float>(q.x), static_cast<float>(q.z));
    return Vector2(static_cast<float>(q.x), static_cast<float>(q.y));
}

// Farthest-point sampling keeps the extremes of the cell, so the reduced hull stays close to it.
std::vector<Vector3> HullPoints(const std::vector<glm::dvec3>& verts, const glm::dvec3& centre) {
    std::vector<Vector3> points;
    for (const glm::dvec3& v : verts) {
        // Compared after narrowing to float, since distinct doubles can end up as the same point.
        const Vector3 p(v - centre);
        if (std::find(points.begin(), points.end(), p) == points.end()) points.push_back(p);
    }
    if (points.size() <= kMaxHullPoints) return points;

    std::vector<Vector3> chosen;
    std::vector<float> nearest(points.size());
    size_t next = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        // Distances are squared and start out measured from the centre, the origin here. The
        // farthest point becomes the first choice, and the centre keeps acting as if it were
        // already chosen.
        nearest[i] = glm::dot(points[i], points[i]);
        if (nearest[i] > nearest[next]) next = i;
    }
    while (chosen.size() < kMaxHullPoints) {
        chosen.push_back(points[next]);
        size_t best = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            const Vector3 d = points[i] - points[next];
            // Holds the squared distance to the closest choice so far. A chosen point drops to
            // zero, so the search passes it over while another point is still at some distance.
            nearest[i] = std::min(nearest[i], glm::dot(d, d));
        }
        for (size_t i = 1; i < points.size(); ++i) {
            // The next pick is the point worst covered by the choices so far.
            if (nearest[i] > nearest[best]) best = i;
        }
        next = best;
    }
    return chosen;
}

// Gives each face its own vertices, because the flat normal and the UV projection differ between
// faces that share a corner. Positions and hull points are relative to the centroid, which
// `center` records, while the UVs use the box position.
Fragment MakeFragment(const ConvexCell& cell, int index, bool twoSlots, const glm::dvec3& size) {
    const glm::dvec3 centre = cell.Centroid();
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Fragment_" + std::to_string(index);
    mesh->submeshes.resize(twoSlots ? 2 : 1);

    const std::vector<glm::dvec3>& verts = cell.Vertices();
    for (const ConvexCell::Face& face : cell.Faces()) {
        // Cut faces go to the second submesh only when two slots are wanted; otherwise everything
        // shares the first.
        std::vector<uint32_t>& indices = mesh->submeshes[twoSlots && !face.outer ? 1 : 0];
        const uint32_t base = static_cast<uint32_t>(mesh->positions.size());
        const Vector3 normal(face.normal);
        for (int v : face.verts) {
            mesh->positions.emplace_back(verts[v] - centre);
            mesh->normals.push_back(normal);
            mesh->uvs.push_back(BoxUv(verts[v], face.normal, size));
        }
        // A fan works because faces are convex, and it keeps their winding: five corners give 0 1
        // 2, 0 2 3 and 0 3 4, each offset by base.
        for (uint32_t k = 1; k + 1 < face.verts.size(); ++k) {
            indices.insert(indices.end(), {base, base + k, base + k + 1});
        }
    }

    mesh->RecalculateBounds();

    Fragment fragment;
    fragment.mesh = std::move(mesh);
    fragment.center = Vector3(centre);
    fragment.hullPoints = HullPoints(verts, centre);
    fragment.volume = static_cast<float>(cell.Volume());
    return fragment;
}

}  // namespace

// Changes nothing; it reports the replacements that FractureCube makes silently. An empty string
// means the settings are used as given, and several messages are joined with "; ".
std::string ValidateFractureSettings(const FractureSettings& settings, const FractureCuts& cuts) {
    std::string message;
    if (settings.fragmentCount != ClampedCount(settings.fragmentCount)) {
        message = "Fracture: fragment count " + std::to_string(settings.fragmentCount) + " is outside 1.." +
                  std::to_string(kMaxFragmentCount) + ", using " +
                  std::to_string(ClampedCount(settings.fragmentCount));
    }
    const glm::dvec3 size = UsableSize(settings.size);
    if (size != glm::dvec3(settings.size)) {
        char text[160];
        std::snprintf(text, sizeof text, "Fracture: size (%g, %g, %g) is not positive, using (%g, %g, %g)",
                      settings.size.x, settings.size.y, settings.size.z, size.x, size.y, size.z);
        message += (message.empty() ? "" : "; ") + std::string(text);
    }
    int dropped = 0;
    // Only the dropped count matters here, so the solid itself is discarded.
    MakeSolid(settings, cuts, &dropped);
    if (dropped > 0)
        message += (message.empty() ? "" : "; ") + std::string("Fracture: ") + std::to_string(dropped) +
                   " cut(s) leave nothing of the box or are not planes, left out";
    return message;
}

std::vector<Fragment> FractureCube(const FractureSettings& settings, const FractureCuts& cuts) {
    const int count = ClampedCount(settings.fragmentCount);
    const Solid solid = MakeSolid(settings, cuts, nullptr);

    std::vector<ConvexCell> cells;
    // One fragment needs no sites. Filling cells here also keeps the retry loop below from
    // running.
    if (count == 1) {
        ConvexCell whole = solid.Cell(1e-9 * std::max({solid.size.x, solid.size.y, solid.size.z}));
        whole.Clean(1e-5 * std::max({solid.size.x, solid.size.y, solid.size.z}));
        cells.push_back(std::move(whole));
    }
    // A cell that comes out empty or crushed draws new sites; the last attempt, unjittered
    // cell centres, always succeeds.
    for (int attempt = 0; attempt <= kSeedAttempts && cells.empty(); ++attempt) {
        cells = MakeCells(MakeSites(count, settings.seed, attempt, solid), solid);
    }

    std::vector<Fragment> fragments;
    fragments.reserve(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        fragments.push_back(
            MakeFragment(cells[i], static_cast<int>(i), settings.innerFacesOnSecondSlot, solid.size));
    }
    return fragments;
}

// Returns the unbroken solid in box space. Unlike the pieces from FractureCube, its mesh and hull
// points are no longer relative to `center`, which still holds the centroid, so adding it again
// would shift them twice.
Fragment SolidOf(const FractureSettings& settings, const FractureCuts& cuts) {
    FractureSettings one = settings;
    one.fragmentCount = 1;
    one.innerFacesOnSecondSlot = false;
    std::vector<Fragment> parts = FractureCube(one, cuts);
    // A count of 1 yields exactly one fragment, so front() is valid.
    Fragment solid = std::move(parts.front());
    auto mesh = std::make_shared<Mesh>(*solid.mesh);
    mesh->name = "Solid";
    for (Vector3& p : mesh->positions) p += solid.center;
    // The bounds were computed around the centroid and must follow the moved positions.
    mesh->RecalculateBounds();
    solid.mesh = std::move(mesh);
    for (Vector3& p : solid.hullPoints) p += solid.center;
    return solid;
}

}  // namespace demolab
