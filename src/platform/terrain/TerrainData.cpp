/*
 * Stores a square grid of heights normalised to 0..1, answers height and normal queries from it,
 * turns it into a mesh, and generates the game's ground with its trees. Changes made through the
 * setters raise one of two version counters, which lets a holder of derived data notice them; size
 * and treePrototypes are plain fields and raise neither. The generator must fill in the heights
 * before planting, since a tree's y is read from the finished surface.
 */
#include "platform/terrain/TerrainData.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/core/Random.h"
#include "platform/terrain/TreeMeshes.h"

namespace demolab {

void TerrainData::SetResolution(int resolution) {
    // At least two samples a side, so the divisions by resolution - 1 elsewhere never hit zero.
    // Existing heights are reset to 0.
    resolution_ = std::max(2, resolution);
    heights_.assign(static_cast<size_t>(resolution_) * static_cast<size_t>(resolution_), 0.f);
    ++heightsVersion_;
}

float TerrainData::GetHeight(int x, int z) const {
    if (resolution_ == 0) return 0.f;
    x = std::clamp(x, 0, resolution_ - 1);
    z = std::clamp(z, 0, resolution_ - 1);
    return heights_[static_cast<size_t>(z) * static_cast<size_t>(resolution_) + static_cast<size_t>(x)];
}

void TerrainData::SetHeight(int x, int z, float normalised) {
    if (x < 0 || z < 0 || x >= resolution_ || z >= resolution_) return;
    heights_[static_cast<size_t>(z) * static_cast<size_t>(resolution_) + static_cast<size_t>(x)] =
        std::clamp(normalised, 0.f, 1.f);
    ++heightsVersion_;
}

float TerrainData::GetInterpolatedHeight(float nx, float nz) const {
    if (resolution_ == 0) return 0.f;
    // With 161 samples, nx = 0.5 gives fx = 80; the integer part picks the cell and the fraction
    // blends its corners.
    const float fx = std::clamp(nx, 0.f, 1.f) * static_cast<float>(resolution_ - 1);
    const float fz = std::clamp(nz, 0.f, 1.f) * static_cast<float>(resolution_ - 1);
    const int x0 = static_cast<int>(std::floor(fx)), z0 = static_cast<int>(std::floor(fz));
    const float tx = fx - static_cast<float>(x0), tz = fz - static_cast<float>(z0);
    // At nx = 1, x0 is already the last sample and GetHeight clamps x0 + 1 back to it; tx is 0
    // there, so the edge value comes out unchanged.
    const float a = GetHeight(x0, z0), b = GetHeight(x0 + 1, z0);
    const float c = GetHeight(x0, z0 + 1), d = GetHeight(x0 + 1, z0 + 1);
    const float h = (a * (1 - tx) + b * tx) * (1 - tz) + (c * (1 - tx) + d * tx) * tz;
    return h * size.y;
}

Vector3 TerrainData::GetInterpolatedNormal(float nx, float nz) const {
    if (resolution_ < 2) return {0, 1, 0};
    // One sample step in normalised units. The slope is taken across two steps: at size 400 and
    // 161 samples that is a run of 5 units, so a rise of 5 towards +x gives (-1, 1, 0) before
    // normalising.
    const float e = 1.f / static_cast<float>(resolution_ - 1);
    const float hl = GetInterpolatedHeight(nx - e, nz), hr = GetInterpolatedHeight(nx + e, nz);
    const float hd = GetInterpolatedHeight(nx, nz - e), hu = GetInterpolatedHeight(nx, nz + e);
    return glm::normalize(Vector3((hl - hr) / (2 * e * size.x), 1.f, (hd - hu) / (2 * e * size.z)));
}

void TerrainData::SetTreeInstances(std::vector<TreeInstance> trees) {
    trees_ = std::move(trees);
    ++treesVersion_;
}

TreeInstance TerrainData::GetTreeInstance(int index) const {
    if (index < 0 || index >= treeInstanceCount()) return {};
    return trees_[static_cast<size_t>(index)];
}

void TerrainData::SetTreeInstance(int index, const TreeInstance& tree) {
    if (index < 0 || index >= treeInstanceCount()) return;
    trees_[static_cast<size_t>(index)] = tree;
    ++treesVersion_;
}

void TerrainData::AddTreeInstance(const TreeInstance& tree) {
    trees_.push_back(tree);
    ++treesVersion_;
}

MeshPtr TerrainData::BuildMesh() const {
    auto m = std::make_shared<Mesh>();
    m->name = "Terrain";
    m->submeshes.resize(1);
    const int n = resolution_;
    if (n < 2) return m;
    const float inv = 1.f / static_cast<float>(n - 1);
    m->positions.reserve(static_cast<size_t>(n * n));
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const float nx = static_cast<float>(x) * inv, nz = static_cast<float>(z) * inv;
            m->positions.push_back({nx * size.x, GetHeight(x, z) * size.y, nz * size.z});
            m->normals.push_back(GetInterpolatedNormal(nx, nz));
            // World-scale uvs: the ground texture repeats every 8 units.
            m->uvs.push_back({nx * size.x / 8.f, nz * size.z / 8.f});
        }
    auto& idx = m->submeshes[0];
    idx.reserve(static_cast<size_t>((n - 1) * (n - 1) * 6));
    for (int z = 0; z + 1 < n; ++z)
        for (int x = 0; x + 1 < n; ++x) {
            const uint32_t i = static_cast<uint32_t>(z * n + x);
            const uint32_t un = static_cast<uint32_t>(n);
            // Counter-clockwise seen from above.
            for (uint32_t k : {i, i + un, i + 1, i + 1, i + un, i + un + 1}) idx.push_back(k);
        }
    m->RecalculateBounds();
    return m;
}

namespace {
float Smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.f, 1.f);
    return t * t * (3 - 2 * t);
}
float Fbm(float x, float z) {
    float sum = 0, amp = 0.5f, freq = 1.f;
    for (int i = 0; i < 4; ++i) {
        sum += amp * PerlinNoise(x * freq, z * freq);
        amp *= 0.5f;
        freq *= 2.1f;
    }
    // The amplitudes 0.5, 0.25, 0.125 and 0.0625 add up to 0.9375, so dividing by it brings the
    // sum back to the range of a single octave.
    return sum / 0.9375f;
}
}  // namespace

TerrainDataPtr MakeDemolabTerrainData(uint32_t seed) {
    auto data = std::make_shared<TerrainData>();
    data->size = {400.f, 34.f, 400.f};
    data->SetResolution(161);
    const int n = data->heightmapResolution();
    // Moves the noise lookup by seed: 7 gives about 95.9. The remainder keeps the offset under
    // 13,700, so a float still resolves the small steps between samples; seeds 997 apart share the
    // same hills.
    const float off = static_cast<float>(seed % 997) * 13.7f;
    std::vector<float> hs(static_cast<size_t>(n * n));
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // World coordinates with the terrain centred on the origin.
            const float wx =
                static_cast<float>(x) / static_cast<float>(n - 1) * data->size.x - data->size.x * 0.5f;
            const float wz =
                static_cast<float>(z) / static_cast<float>(n - 1) * data->size.z - data->size.z * 0.5f;
            const float d = std::max(std::abs(wx), std::abs(wz));
            const float round = std::sqrt(wx * wx + wz * wz);
            // Square and flat inside the play area; the hills' foot rounds off in the corners.
            const float edge = d <= 86.f ? d : d + (round - d) * 0.5f;
            // 0 up to 86 units out and 1 from 170; at (128, 0) it is 0.5. Both noise terms are
            // multiplied by it, so the play area stays exactly flat.
            const float rise = Smooth(86.f, 170.f, edge);
            const float hills = 0.25f + 0.75f * Fbm(wx * 0.012f + off, wz * 0.012f + off);
            const float bumps = 0.08f * Fbm(wx * 0.05f + off * 2, wz * 0.05f + off * 2);
            hs[static_cast<size_t>(z * n + x)] = std::clamp(rise * (hills + bumps), 0.f, 1.f);
        }
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) data->SetHeight(x, z, hs[static_cast<size_t>(z * n + x)]);

    // Prototypes: two conifers and a broadleaf tree.
    auto bark = std::make_shared<Material>("Bark", "Demolab/Bark");
    bark->texture = "Bark";
    bark->color = {0.55f, 0.45f, 0.38f, 1};
    auto needles = std::make_shared<Material>("Needles", "Demolab/Foliage");
    needles->texture = "Leaves";
    needles->color = {0.45f, 0.62f, 0.4f, 1};
    auto leaves = std::make_shared<Material>("Leaves", "Demolab/Foliage");
    leaves->texture = "Leaves";
    leaves->color = {0.62f, 0.78f, 0.42f, 1};
    // Order matters: prototypeIndex counts into this list, so 0 is fir, 1 spruce and 2 oak in the
    // planting below.
    data->treePrototypes.push_back(
        {"Fir", MakeTreeTrunkMesh(3.f, 0.25f), MakeConiferCrownMesh(1.2f, 6.5f, 2.0f, 3), bark, needles, {}});
    data->treePrototypes.push_back({"Spruce",
                                    MakeTreeTrunkMesh(2.f, 0.2f),
                                    MakeConiferCrownMesh(0.8f, 4.5f, 1.5f, 4),
                                    bark,
                                    needles,
                                    {}});
    data->treePrototypes.push_back(
        {"Oak", MakeTreeTrunkMesh(3.5f, 0.3f), MakeBroadleafCrownMesh(4.6f, 2.4f, seed), bark, leaves, {}});

    // Trees on the hills around the play area, thinning towards the far edge.
    uint64_t s = seed * 2654435761ull + 1;
    auto rnd = [&s]() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        // Takes the top 24 bits, the better mixed ones in this kind of generator and as many as a
        // float holds exactly. The result can be exactly 1, which is why the index picks below are
        // capped at 2.
        return static_cast<float>((s >> 40) & 0xffffff) / static_cast<float>(0xffffff);
    };
    // A tree standing at world (wx, wz): size, slenderness, heading and tint drawn in that order,
    // so a seed always grows the same forest.
    auto plant = [&](float wx, float wz, float scaleLo, float scaleRange, float widthLo, float widthRange) {
        TreeInstance t;
        t.position = {wx / data->size.x + 0.5f, 0.f, wz / data->size.z + 0.5f};
        // The interpolated height is in world units, so it is divided back to 0..1;
        // Terrain::TreeWorldPosition multiplies it by size.y again.
        t.position.y = data->GetInterpolatedHeight(t.position.x, t.position.z) / data->size.y;
        const float scale = scaleLo + rnd() * scaleRange;
        t.widthScale = scale * (widthLo + rnd() * widthRange);
        t.heightScale = scale;
        t.rotation = rnd() * 6.2831853f;
        const float tint = 0.85f + rnd() * 0.15f;
        t.color = {tint, tint, tint, 1};
        return t;
    };
    std::vector<TreeInstance> trees;
    // Two limits: at most 1400 tries, so the loop ends even if the tests below reject nearly
    // everything, and at most 520 trees.
    for (int i = 0; i < 1400 && trees.size() < 520; ++i) {
        const float wx = (rnd() - 0.5f) * data->size.x * 0.96f;
        const float wz = (rnd() - 0.5f) * data->size.z * 0.96f;
        const float d = std::max(std::abs(wx), std::abs(wz));
        if (d < 90.f) continue;
        // Clumps: denser where the noise is high.
        if (Fbm(wx * 0.03f + 50, wz * 0.03f + 50) < 0.45f) continue;
        TreeInstance t = plant(wx, wz, 0.8f, 0.6f, 0.9f, 0.2f);
        t.prototypeIndex = std::min(2, static_cast<int>(rnd() * 3.f));
        trees.push_back(t);
    }
    // The forest on the east side of the field: its edge stands at x = 30, where the lumber camp
    // level builds against it, and it thins out toward the hills.
    for (float x = 29.8f; x < 76.f; x += 3.4f)
        for (float z = -34.f; z < 34.f; z += 3.4f) {
            const float depth = (x - 29.8f) / 46.f;  // 0 at the edge, 1 deep inside
            // The first column (x = 29.8) shifts by at most 0.3 to keep the forest edge straight,
            // later ones by up to 1.1.
            const float jx = (rnd() - 0.5f) * (x < 31.f ? 0.6f : 2.2f);
            const float jz = (rnd() - 0.5f) * 2.2f;
            // The chance of a gap grows from about 0.28 in the second column to 0.68 in the last.
            // The first column draws no number here because of the short circuit, so reordering
            // this test would change the forest a seed grows.
            if (x > 31.f && rnd() < 0.25f + 0.45f * depth) continue;  // clearings deeper in
            if (Fbm((x + jx) * 0.05f + 90, (z + jz) * 0.05f) < 0.3f) continue;
            TreeInstance t = plant(x + jx, z + jz, 1.f, 0.35f, 0.95f, 0.15f);
            // Broad oaks and firs at the sunny edge, spruce deeper in.
            t.prototypeIndex = x < 34.f ? (rnd() < 0.5f ? 2 : 0) : std::min(2, static_cast<int>(rnd() * 3.f));
            trees.push_back(t);
        }
    // Replaces the list in one call, so treesVersion_ rises once rather than once per tree.
    data->SetTreeInstances(std::move(trees));
    return data;
}

}  // namespace demolab
