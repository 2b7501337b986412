#include "platform/fracture/VoronoiFracture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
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
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }  // [0, 1)
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }

  private:
    uint64_t state_;
};

constexpr int kSeedAttempts = 8;

int ClampedCount(int count) {
    return std::clamp(count, 1, kMaxFragmentCount);
}

glm::dvec3 UsableSize(const Vector3& size) {
    glm::dvec3 out;
    for (int a = 0; a < 3; ++a) out[a] = (std::isfinite(size[a]) && size[a] > 0.f) ? size[a] : 1.0;
    return out;
}

// Smallest near-cubic grid with at least n cells, largest count first.
std::array<int, 3> GridFor(int n) {
    int k = 1;
    while (k * k * k < n) ++k;
    std::array<int, 3> dims{k, k, k};
    for (int a = 2; a >= 0; --a) {
        if (dims[a] > 1 && (dims[a] - 1) * dims[(a + 1) % 3] * dims[(a + 2) % 3] >= n) --dims[a];
    }
    std::sort(dims.begin(), dims.end(), [](int x, int y) { return x > y; });
    return dims;
}

// Jittered stratified sites: one per chosen grid cell, kept in the middle of its cell so that
// no two sites come closer than a fifth of a cell and no fragment becomes a sliver.
std::vector<glm::dvec3> MakeSites(int n, uint32_t seed, int attempt, const glm::dvec3& size) {
    SplitMix64 rng((static_cast<uint64_t>(seed) << 8) ^ static_cast<uint64_t>(attempt) ^ 0xD3A7F00Dull);
    const std::array<int, 3> counts = GridFor(n);

    // Which box axis gets which count: random, but longer axes get more cells.
    std::array<int, 3> axes{0, 1, 2};
    for (int i = 2; i > 0; --i) std::swap(axes[i], axes[rng.Below(static_cast<uint32_t>(i + 1))]);
    std::stable_sort(axes.begin(), axes.end(), [&](int a, int b) { return size[a] > size[b]; });
    std::array<int, 3> dims{};
    for (int i = 0; i < 3; ++i) dims[axes[i]] = counts[i];

    const int total = dims[0] * dims[1] * dims[2];
    std::vector<int> cells(total);
    for (int i = 0; i < total; ++i) cells[i] = i;
    for (int i = total - 1; i > 0; --i) std::swap(cells[i], cells[rng.Below(static_cast<uint32_t>(i + 1))]);
    cells.resize(n);
    std::sort(cells.begin(), cells.end());

    const bool jitter = attempt < kSeedAttempts;
    std::vector<glm::dvec3> sites;
    sites.reserve(n);
    for (int cell : cells) {
        const int index[3] = {cell % dims[0], (cell / dims[0]) % dims[1], cell / (dims[0] * dims[1])};
        glm::dvec3 p;
        for (int a = 0; a < 3; ++a) {
            const double r = jitter ? 0.2 + 0.6 * rng.Unit() : 0.5;
            p[a] = (index[a] + r) / dims[a] * size[a] - 0.5 * size[a];
        }
        sites.push_back(p);
    }
    return sites;
}

std::vector<ConvexCell> MakeCells(const std::vector<glm::dvec3>& sites, const glm::dvec3& size) {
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
        std::sort(others.begin(), others.end());

        ConvexCell cell = ConvexCell::Box(0.5 * size);
        for (const auto& [dist2, j] : others) {
            // Nearest first: once a bisector is beyond the cell's reach, so are all the rest.
            double reach2 = 0.0;
            for (const glm::dvec3& v : cell.Vertices()) {
                const glm::dvec3 d = v - sites[i];
                reach2 = std::max(reach2, glm::dot(d, d));
            }
            if (dist2 > 4.0 * reach2 * (1.0 + 1e-9)) break;
            const double dist = std::sqrt(dist2);
            if (!(dist > weldEps)) return {};  // coincident sites
            const glm::dvec3 n = (sites[j] - sites[i]) / dist;
            const double offset = glm::dot(n, 0.5 * (sites[i] + sites[j]));
            if (!cell.Clip(n, offset, clipEps)) return {};
        }
        cell.Clean(weldEps);
        if (cell.Empty() || !(cell.Volume() > minVolume)) return {};
        cells.push_back(std::move(cell));
    }
    return cells;
}

// Box projection on the dominant axis of the face normal, in box coordinates scaled to 0..1.
// Both sides of a cut share the mapping, so a cut face shows the material it was cut from.
Vector2 BoxUv(const glm::dvec3& p, const glm::dvec3& normal, const glm::dvec3& size) {
    const glm::dvec3 q = p / size + 0.5;
    const double ax = std::abs(normal.x), ay = std::abs(normal.y), az = std::abs(normal.z);
    if (ax >= ay && ax >= az) return Vector2(static_cast<float>(q.z), static_cast<float>(q.y));
    if (ay >= az) return Vector2(static_cast<float>(q.x), static_cast<float>(q.z));
    return Vector2(static_cast<float>(q.x), static_cast<float>(q.y));
}

// Farthest-point sampling keeps the extremes of the cell, so the reduced hull stays close to it.
std::vector<Vector3> HullPoints(const std::vector<glm::dvec3>& verts, const glm::dvec3& centre) {
    std::vector<Vector3> points;
    for (const glm::dvec3& v : verts) {
        const Vector3 p(v - centre);
        if (std::find(points.begin(), points.end(), p) == points.end()) points.push_back(p);
    }
    if (points.size() <= kMaxHullPoints) return points;

    std::vector<Vector3> chosen;
    std::vector<float> nearest(points.size());
    size_t next = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        nearest[i] = glm::dot(points[i], points[i]);
        if (nearest[i] > nearest[next]) next = i;
    }
    while (chosen.size() < kMaxHullPoints) {
        chosen.push_back(points[next]);
        size_t best = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            const Vector3 d = points[i] - points[next];
            nearest[i] = std::min(nearest[i], glm::dot(d, d));
        }
        for (size_t i = 1; i < points.size(); ++i) {
            if (nearest[i] > nearest[best]) best = i;
        }
        next = best;
    }
    return chosen;
}

Fragment MakeFragment(const ConvexCell& cell, int index, bool twoSlots, const glm::dvec3& size) {
    const glm::dvec3 centre = cell.Centroid();
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Fragment_" + std::to_string(index);
    mesh->submeshes.resize(twoSlots ? 2 : 1);

    const std::vector<glm::dvec3>& verts = cell.Vertices();
    for (const ConvexCell::Face& face : cell.Faces()) {
        std::vector<uint32_t>& indices = mesh->submeshes[twoSlots && !face.outer ? 1 : 0];
        const uint32_t base = static_cast<uint32_t>(mesh->positions.size());
        const Vector3 normal(face.normal);
        for (int v : face.verts) {
            mesh->positions.emplace_back(verts[v] - centre);
            mesh->normals.push_back(normal);
            mesh->uvs.push_back(BoxUv(verts[v], face.normal, size));
        }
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

std::string ValidateFractureSettings(const FractureSettings& settings) {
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
    return message;
}

std::vector<Fragment> FractureCube(const FractureSettings& settings) {
    const int count = ClampedCount(settings.fragmentCount);
    const glm::dvec3 size = UsableSize(settings.size);

    std::vector<ConvexCell> cells;
    // A cell that comes out empty or crushed draws new sites; the last attempt, unjittered
    // cell centres, always succeeds.
    for (int attempt = 0; attempt <= kSeedAttempts && cells.empty(); ++attempt) {
        cells = MakeCells(MakeSites(count, settings.seed, attempt, size), size);
    }

    std::vector<Fragment> fragments;
    fragments.reserve(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        fragments.push_back(
            MakeFragment(cells[i], static_cast<int>(i), settings.innerFacesOnSecondSlot, size));
    }
    return fragments;
}

}  // namespace demolab
