/*
 * Computes the block, terrain and particle textures pixel by pixel from hashed noise, with no
 * input beyond a name and a size. Generate resolves the name to its canonical spelling, sizes the
 * two pixel buffers, then asks Paint for one Texel at each pixel centre and packs it into bytes.
 * Paint picks its branch by exact string comparison, so it relies on that spelling, and it layers
 * Fbm and Voronoi patterns that all rest on Hash. The seeds are constants and no mutable state is
 * shared, so the same name and size give the same pixels on each call.
 */
#include "platform/render/ProceduralTextures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

namespace demolab {
namespace {

// No range is enforced on the channels: mixing and scaling may push them above 1, and the byte
// packing in Generate is what clamps them.
struct RGB {
    float r, g, b;
};
RGB Mix(const RGB& a, const RGB& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
RGB Scale(const RGB& a, float k) {
    return {a.r * k, a.g * k, a.b * k};
}
float Clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}
// The edges may be given in descending order: numerator and denominator then both change sign and
// the curve falls instead of rising. SmoothStep(0.05, 0, x) gives 1 at x = 0, 0.5 at 0.025 and 0
// from 0.05 on. Equal edges would divide by zero, so callers must keep them apart.
float SmoothStep(float e0, float e1, float x) {
    const float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Works in unsigned arithmetic, where overflow wraps by definition, so negative coordinates are
// fine as input. The shifts fold high bits into the low ones, which matter because callers mask or
// take a modulus of the result.
uint32_t Hash(int x, int y, uint32_t seed) {
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
// Keeps 24 bits because a float holds integers of that size exactly. Dividing by 2^24 - 1 makes
// both 0 and 1 reachable.
float Hash01(int x, int y, uint32_t seed) {
    return static_cast<float>(Hash(x, y, seed) & 0xffffff) / 16777215.f;
}

// The C++ remainder keeps the sign of v, hence the second step: Wrap(-1, 4) goes from -1 to 3. p
// must be positive.
int Wrap(int v, int p) {
    return ((v % p) + p) % p;
}

// Tileable value noise over [0,1)^2 with `period` cells.
float Noise(float u, float v, int period, uint32_t seed) {
    const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float tx = x - static_cast<float>(x0), ty = y - static_cast<float>(y0);
    // The eased weights have zero slope at the cell borders, so the lattice does not show up as
    // creases.
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    // Wrapping the corners is what makes the noise tile. With period 4, u = 0.95 gives x = 3.8,
    // whose right corner 4 wraps to 0, the same value found at the left edge.
    auto h = [&](int a, int b) { return Hash01(Wrap(a, period), Wrap(b, period), seed); };
    const float a = h(x0, y0), b = h(x0 + 1, y0), c = h(x0, y0 + 1), d = h(x0 + 1, y0 + 1);
    return (a * (1 - sx) + b * sx) * (1 - sy) + (c * (1 - sx) + d * sx) * sy;
}
// Each octave doubles the cell count and halves the weight. The period stays a whole number, so
// the sum still tiles, and dividing by the total weight (0.9375 for four octaves) brings it back
// to 0..1. At least one octave is needed, or this is 0 / 0.
float Fbm(float u, float v, int period, uint32_t seed, int octaves = 4) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * Noise(u, v, period << i, seed + static_cast<uint32_t>(i) * 17u);
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}
// Tileable Voronoi: distance to the nearest and second nearest feature point, and the cell id.
struct Cell {
    // Distances are in cell units, not in u and v. f2 - f1 nears zero on the border between two
    // cells, which the painters use to draw cracks and veins.
    float f1, f2;
    // Hashed from the wrapped cell, so a cell cut by the tile edge has the same id on both sides.
    uint32_t id;
};
Cell Voronoi(float u, float v, int cells, uint32_t seed) {
    const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
    const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
    // 9 exceeds any distance the 3 x 3 search can produce (below 3), so both values are replaced.
    Cell best{9.f, 9.f, 0};
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            const int gx = cx + i, gy = cy + j;
            const int wx = Wrap(gx, cells), wy = Wrap(gy, cells);
            // The random offset comes from the wrapped cell but the position from the unwrapped
            // one. With 5 cells and cx = 4, the right neighbour uses the offset of cell 0 yet lies
            // at 5 plus that offset, so distances stay right across the tile edge.
            const float px = static_cast<float>(gx) + Hash01(wx, wy, seed);
            const float py = static_cast<float>(gy) + Hash01(wx, wy, seed + 101u);
            const float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
            // The former nearest point becomes the second nearest, so it has to be moved to f2
            // before f1 is overwritten.
            if (d < best.f1) {
                best.f2 = best.f1;
                best.f1 = d;
                best.id = Hash(wx, wy, seed + 7u);
            } else if (d < best.f2) {
                best.f2 = d;
            }
        }
    return best;
}

// The defaults describe an opaque, white, half-height surface without glow, so a painter sets only
// what differs.
struct Texel {
    RGB c{1, 1, 1};
    float alpha = 1.f;
    float height = 0.5f;
    float specular = 0.2f;
    float glow = 0.f;
};
using Painter = std::function<Texel(float u, float v)>;

// Planks with grain along u; used by the three woods.
Texel WoodTexel(float u, float v, uint32_t seed) {
    const int planks = 4;
    const float pv = v * planks;
    // For example v = 0.6 gives pv = 2.4: plank 2, at 0.4 of its width.
    const int plank = static_cast<int>(std::floor(pv));
    const float inPlank = pv - static_cast<float>(plank);
    // One random value per plank slides the noise and the grain phase, so the grain does not run
    // on from one plank to the next.
    const float shift = Hash01(plank, 0, seed);
    const float warp = Fbm(u + shift, v, 4, seed + 3) * 0.6f;
    // The factor 7 with pi puts three and a half sine periods across a plank before the warp bends
    // them.
    const float grain = std::sin((v * planks * 7.f + warp * 9.f + shift * 20.f) * 3.14159f);
    const float rings = 0.5f + 0.5f * grain;
    // The first octave has 16 cells along u against 128 along v, which stretches the noise into
    // fibres along the grain.
    const float fine = Fbm(u * 1.f + shift, v * 8.f, 16, seed + 9);
    RGB light{0.74f, 0.53f, 0.31f}, dark{0.47f, 0.3f, 0.16f};
    RGB c = Mix(dark, light, 0.35f + 0.45f * rings * (0.6f + 0.4f * fine));
    c = Scale(c, 0.85f + 0.3f * Hash01(plank, 3, seed));
    // A knot in some planks.
    const float ku = Hash01(plank, 5, seed), kv = 0.5f;
    float du = std::abs(u - ku);
    // Takes the shorter way round the tile, so a knot near u = 0 continues at u = 1: a distance of
    // 0.85 becomes 0.15. The factor 4 turns it into plank widths, the unit of inPlank, which keeps
    // the knot in proportion.
    du = std::min(du, 1.f - du) * 4.f;
    const float kd = std::sqrt(du * du * 1.0f + (inPlank - kv) * (inPlank - kv) * 1.6f);
    if (Hash01(plank, 6, seed) > 0.4f && kd < 0.35f) {
        // Falls from 1 at the centre to 0 at the rim, so the knot blends in without an outline
        // while the sine draws its rings.
        const float k = 1.f - kd / 0.35f;
        c = Mix(c, {0.33f, 0.19f, 0.09f}, k * (0.55f + 0.45f * std::sin(kd * 60.f)));
    }
    // Zero at both edges of a plank and 1 between 0.05 and 0.95. Colour and height both use it, so
    // the dark joint and the groove coincide.
    const float seam = SmoothStep(0.f, 0.05f, inPlank) * SmoothStep(1.f, 0.95f, inPlank);
    c = Scale(c, 0.55f + 0.45f * seam);
    Texel t;
    t.c = c;
    t.height = 0.35f + 0.35f * seam + 0.1f * rings;
    t.specular = 0.12f;
    return t;
}

// Expects a name from the canonical list; one that matches no branch gets the mottled white at the
// end. Within a branch, later blends cover earlier ones, so their order decides what lies on top.
// Many heights reuse the mask that coloured a feature, which keeps relief and colour aligned.
Texel Paint(const std::string& n, float u, float v) {
    Texel t;
    if (n == "HeavyMetal") {
        // Dark steel plate: brushed, bevelled border, rivets along the edges.
        const float brushed = Fbm(u * 0.5f, v * 24.f, 4, 11) * 0.5f + Fbm(u, v * 64.f, 8, 12) * 0.5f;
        RGB c = Mix({0.2f, 0.22f, 0.25f}, {0.4f, 0.43f, 0.47f}, brushed);
        // Distance to the nearest tile border. The bevel below it is flat up to 0.03 and reaches
        // full height at 0.07.
        const float edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
        const float bevel = SmoothStep(0.03f, 0.07f, edge);
        c = Scale(c, 0.6f + 0.4f * bevel);
        t.height = 0.3f + 0.4f * bevel;
        // Rivets: five per edge, just inside the bevel.
        for (int i = 0; i < 5; ++i) {
            // Gives 0.1, 0.3, 0.5, 0.7 and 0.9. Near a corner two centres almost coincide, such as
            // (0.1, 0.11) and (0.11, 0.1), and the one drawn later wins.
            const float p = 0.1f + 0.2f * static_cast<float>(i);
            for (auto [ru, rv] : {std::pair{p, 0.11f}, {p, 0.89f}, {0.11f, p}, {0.89f, p}}) {
                const float d = std::sqrt((u - ru) * (u - ru) + (v - rv) * (v - rv));
                if (d < 0.032f) {
                    // Profile of a half sphere: 1 at the centre, about 0.87 at half the radius, 0
                    // at the rim. The test on d keeps the root's argument positive.
                    const float dome = std::sqrt(1.f - (d / 0.032f) * (d / 0.032f));
                    c = Mix({0.18f, 0.19f, 0.21f}, {0.62f, 0.64f, 0.68f}, dome * 0.8f + 0.1f);
                    t.height = 0.7f + 0.3f * dome;
                }
            }
        }
        // A little rust where water would sit.
        const float rust = SmoothStep(0.72f, 0.85f, Fbm(u, v, 6, 13));
        // Blended after the rivets, so rust covers them too. The same mask lowers specular from
        // 0.8 to 0.2.
        c = Mix(c, {0.42f, 0.23f, 0.12f}, rust * 0.7f);
        t.c = c;
        t.specular = 0.8f - rust * 0.6f;
    } else if (n == "LightMetal") {
        // Bright aluminium tread plate: raised diagonal lozenges.
        const float brushed = Fbm(u * 0.5f, v * 40.f, 4, 21);
        RGB c = Mix({0.62f, 0.65f, 0.68f}, {0.84f, 0.86f, 0.88f}, brushed);
        const float cells = 6.f;
        float gu = u * cells, gv = v * cells;
        const int iu = static_cast<int>(std::floor(gu)), iv = static_cast<int>(std::floor(gv));
        gu -= static_cast<float>(iu);
        gv -= static_cast<float>(iv);
        // Alternate the lozenge direction like real tread plate.
        const bool flip = ((iu + iv) & 1) != 0;
        // Both diagonals are zero at the cell centre; a measures across the lozenge and b along
        // it. Swapping them turns the lozenge by a quarter turn.
        const float a = flip ? (gu - gv) : (gu + gv - 1.f);
        const float b = flip ? (gu + gv - 1.f) : (gu - gv);
        const float loz = SmoothStep(0.16f, 0.1f, std::abs(a)) * SmoothStep(0.42f, 0.36f, std::abs(b));
        c = Mix(c, {0.92f, 0.93f, 0.95f}, loz * 0.6f);
        // Only the side with positive a darkens, by up to a quarter, which fakes light from one
        // side. The test on loz keeps the flat metal out of it.
        const float shade = loz > 0.f ? 1.f - 0.25f * SmoothStep(0.0f, 0.16f, a) : 1.f;
        c = Scale(c, shade);
        const float edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
        c = Scale(c, 0.75f + 0.25f * SmoothStep(0.01f, 0.04f, edge));
        t.c = c;
        t.height = 0.4f + 0.4f * loz;
        t.specular = 0.9f;
    } else if (n == "DenseRock") {
        // Dark granite: speckled with black and pale grains, a few fine veins.
        const float base = Fbm(u, v, 4, 31);
        RGB c = Mix({0.22f, 0.22f, 0.24f}, {0.38f, 0.38f, 0.4f}, base);
        // Truncating to a 256 grid gives one random value per grain. At a texture size of 256 a
        // grain is exactly one pixel.
        const float speck = Hash01(static_cast<int>(u * 256), static_cast<int>(v * 256), 32);
        if (speck > 0.9f) c = Mix(c, {0.75f, 0.74f, 0.72f}, (speck - 0.9f) * 8.f);
        if (speck < 0.12f) c = Scale(c, 0.45f);
        const Cell cell = Voronoi(u, v, 5, 33);
        // Reversed edges: the vein is strongest where two cells meet and gone once the distances
        // differ by 0.05.
        const float vein = SmoothStep(0.05f, 0.0f, cell.f2 - cell.f1);
        c = Mix(c, {0.55f, 0.55f, 0.56f}, vein * 0.5f);
        // The modulus brings the 32-bit id into a small range before the cast to int; the result
        // is one brightness per cell, from 0.9 to 1.1.
        c = Scale(c, 0.9f + 0.2f * Hash01(static_cast<int>(cell.id % 97), 0, 34));
        t.c = c;
        t.height = 0.5f + 0.3f * base - 0.2f * vein;
        t.specular = 0.35f;
    } else if (n == "PorousRock") {
        // Sandstone: warm bands with pores.
        const float band = 0.5f + 0.5f * std::sin((v * 5.f + Fbm(u, v, 4, 41) * 1.5f) * 6.2831f);
        // Five whole sine periods along v let the bands meet at the tile edge. The weights 0.6 and
        // 0.4 add up to 1, so the blend stays between the two colours.
        RGB c = Mix({0.67f, 0.55f, 0.38f}, {0.82f, 0.71f, 0.52f}, band * 0.6f + 0.4f * Fbm(u, v, 8, 42));
        const Cell pore = Voronoi(u, v, 14, 43);
        // Drawn from the cell id, so all pixels of a pore agree on its radius, between 0.12 and
        // 0.32 of a cell.
        const float size = 0.12f + 0.2f * Hash01(static_cast<int>(pore.id % 131), 1, 44);
        const float hole = SmoothStep(size, size * 0.4f, pore.f1);
        c = Mix(c, {0.3f, 0.23f, 0.15f}, hole * 0.9f);
        t.c = c;
        t.height = 0.6f - 0.5f * hole;
        t.specular = 0.08f;
    } else if (n == "Concrete") {
        const float base = Fbm(u, v, 8, 51);
        RGB c = Mix({0.55f, 0.55f, 0.53f}, {0.7f, 0.7f, 0.68f}, base);
        const float fine = Hash01(static_cast<int>(u * 256), static_cast<int>(v * 256), 52);
        c = Scale(c, 0.93f + 0.1f * fine);
        const Cell air = Voronoi(u, v, 20, 53);
        // The comparison counts as 0 or 1, so only cells whose hash exceeds 0.6 get a pit.
        const float pit =
            SmoothStep(0.1f, 0.04f, air.f1) * (Hash01(static_cast<int>(air.id % 89), 2, 54) > 0.6f);
        c = Mix(c, {0.32f, 0.32f, 0.31f}, pit);
        // Form-work seam across the middle and two tie holes.
        const float seam = SmoothStep(0.006f, 0.0f, std::abs(v - 0.5f));
        c = Scale(c, 1.f - 0.3f * seam);
        for (float hu : {0.25f, 0.75f}) {
            const float d = std::sqrt((u - hu) * (u - hu) + (v - 0.25f) * (v - 0.25f));
            if (d < 0.03f) c = Mix(c, {0.25f, 0.25f, 0.25f}, SmoothStep(0.03f, 0.015f, d));
        }
        const float stain = SmoothStep(0.6f, 0.8f, Fbm(u * 0.5f, v, 3, 55));
        c = Scale(c, 1.f - 0.15f * stain);
        t.c = c;
        t.height = 0.55f - 0.4f * pit - 0.2f * seam;
        t.specular = 0.1f;
    } else if (n == "Brick") {
        // Running bond: four courses per tile, two bricks per course.
        const int courses = 4;
        const float cv = v * courses;
        const int row = static_cast<int>(std::floor(cv));
        const float inRow = cv - static_cast<float>(row);
        // Odd courses shift by half a brick, which makes cu run from 0.5 to 2.5 there.
        const float cu = u * 2.f + ((row & 1) ? 0.5f : 0.f);
        const int col = static_cast<int>(std::floor(cu));
        const float inCol = cu - static_cast<float>(col);
        const float mortarW = 0.07f;
        const float mv = SmoothStep(0.f, mortarW, inRow) * SmoothStep(1.f, 1.f - mortarW, inRow);
        // A brick spans half the tile and a course a quarter, so half the mortar width here gives
        // equally thick joints: 0.035 / 2 and 0.07 / 4 are both 0.0175.
        const float mu =
            SmoothStep(0.f, mortarW * 0.5f, inCol) * SmoothStep(1.f, 1.f - mortarW * 0.5f, inCol);
        const float brick = mv * mu;
        // Wrapping the column joins the brick cut by the tile edge. In an odd course u = 0.9 lies
        // in column 2, which wraps to 0, the column at u = 0.1, so both halves share a colour.
        const float var = Hash01(Wrap(col, 2), row, 61);
        RGB bc = Mix({0.52f, 0.18f, 0.11f}, {0.72f, 0.32f, 0.2f}, var);
        bc = Scale(bc, 0.85f + 0.25f * Fbm(u, v, 16, 62));
        const float burnt = SmoothStep(0.5f, 0.9f, Fbm(u * 2.f, v, 4, 63));
        bc = Mix(bc, {0.35f, 0.12f, 0.08f}, burnt * 0.4f);
        RGB mortar = Mix({0.7f, 0.68f, 0.62f}, {0.82f, 0.8f, 0.75f}, Fbm(u, v, 32, 64));
        t.c = Mix(mortar, bc, brick);
        t.height = 0.25f + 0.6f * brick;
        t.specular = 0.1f;
    } else if (n == "Glass") {
        // Pale tint, darker frame, streaks of reflection.
        const float edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
        const float frame = SmoothStep(0.06f, 0.04f, edge);
        // Folds a slanted coordinate into periods of 0.5. The streak is brightest at the middle of
        // a period and fades out 0.04 to either side.
        const float streak = SmoothStep(0.04f, 0.0f, std::abs(std::fmod(u + v * 0.6f + 1.f, 0.5f) - 0.25f));
        RGB c = Mix({0.62f, 0.85f, 0.9f}, {0.95f, 1.f, 1.f}, streak * 0.8f);
        c = Mix(c, {0.35f, 0.55f, 0.6f}, frame);
        t.c = c;
        // Plain pane is 0.28, the middle of a streak 0.53. Frame and streak together reach 1.03,
        // which the byte packing clamps.
        t.alpha = 0.28f + 0.25f * streak + 0.5f * frame;
        t.height = 0.5f + 0.3f * frame;
        t.specular = 1.f;
    } else if (n == "Rubber") {
        // Near-black grip: staggered raised studs.
        const float cells = 8.f;
        float gu = u * cells, gv = v * cells;
        const int iv = static_cast<int>(std::floor(gv));
        // The half-cell shift has to come before the fraction is taken, so a shifted stud wraps
        // round instead of being cut off.
        gu += (iv & 1) ? 0.5f : 0.f;
        gu -= std::floor(gu);
        gv -= std::floor(gv);
        const float d = std::sqrt((gu - 0.5f) * (gu - 0.5f) + (gv - 0.5f) * (gv - 0.5f));
        const float stud = SmoothStep(0.32f, 0.26f, d);
        RGB c = Mix({0.08f, 0.08f, 0.09f}, {0.17f, 0.17f, 0.18f}, Fbm(u, v, 16, 71));
        c = Mix(c, {0.2f, 0.2f, 0.21f}, stud * 0.8f);
        t.c = c;
        t.height = 0.3f + 0.5f * stud;
        t.specular = 0.25f;
    } else if (n == "Ice") {
        const Cell cr = Voronoi(u, v, 4, 81);
        const float crack = SmoothStep(0.05f, 0.0f, cr.f2 - cr.f1);
        const Cell fine = Voronoi(u, v, 11, 82);
        const float crack2 = SmoothStep(0.03f, 0.0f, fine.f2 - fine.f1) * 0.5f;
        const float frost = Fbm(u, v, 8, 83);
        RGB c = Mix({0.6f, 0.8f, 0.95f}, {0.85f, 0.95f, 1.f}, frost * 0.6f);
        // Taking the larger mask instead of the sum keeps the weight within 0..1 where coarse and
        // fine cracks cross.
        c = Mix(c, {0.97f, 0.99f, 1.f}, std::max(crack, crack2));
        t.c = c;
        t.alpha = 0.6f + 0.25f * frost + 0.3f * std::max(crack, crack2);
        t.height = 0.6f - 0.4f * std::max(crack, crack2);
        t.specular = 0.9f;
    } else if (n == "Wood") {
        t = WoodTexel(u, v, 91);
    } else if (n == "BurningWood") {
        // Same seed as Wood, so planks and knots stay in place when a surface changes from one
        // texture to the other.
        t = WoodTexel(u, v, 91);
        const Cell cr = Voronoi(u, v, 6, 92);
        const float crack = SmoothStep(0.08f, 0.0f, cr.f2 - cr.f1);
        const float char_ = 0.35f + 0.3f * Fbm(u, v, 8, 93);
        RGB c = Scale(t.c, char_);
        c = Mix(c, {1.f, 0.45f, 0.08f}, crack);
        t.c = c;
        // Glow is confined to the cracks, the same mask that turns them orange and lowers them.
        t.glow = crack * (0.6f + 0.4f * Fbm(u, v, 8, 94));
        t.height = t.height - 0.3f * crack;
        t.specular = 0.05f;
    } else if (n == "BurntWood") {
        // Charcoal with alligator cracking.
        const Cell cr = Voronoi(u * 1.f, v * 1.f, 7, 101);
        const float crack = SmoothStep(0.07f, 0.0f, cr.f2 - cr.f1);
        const float tone =
            0.09f + 0.08f * Hash01(static_cast<int>(cr.id % 211), 0, 102) + 0.06f * Fbm(u, v, 16, 103);
        RGB c = {tone, tone * 0.95f, tone * 0.9f};
        const float ash = SmoothStep(0.65f, 0.85f, Fbm(u, v, 8, 104));
        c = Mix(c, {0.45f, 0.44f, 0.42f}, ash * 0.6f);
        // Applied after the ash, so the cracks cut through it as dark lines.
        c = Scale(c, 1.f - 0.8f * crack);
        t.c = c;
        t.height = 0.6f - 0.5f * crack;
        t.specular = 0.04f;
    } else if (n == "Grass") {
        const float big = Fbm(u, v, 4, 111);
        const float blades = Hash01(static_cast<int>(u * 256), static_cast<int>(v * 256), 112);
        RGB c = Mix({0.27f, 0.42f, 0.16f}, {0.44f, 0.58f, 0.24f}, big);
        c = Scale(c, 0.85f + 0.3f * blades);
        const float dry = SmoothStep(0.6f, 0.8f, Fbm(u, v, 8, 113));
        c = Mix(c, {0.55f, 0.52f, 0.3f}, dry * 0.5f);
        t.c = c;
        t.height = 0.4f + 0.3f * blades;
        t.specular = 0.05f;
    } else if (n == "Rock") {
        const float base = Fbm(u, v, 8, 121);
        RGB c = Mix({0.38f, 0.36f, 0.33f}, {0.55f, 0.53f, 0.5f}, base);
        const Cell cr = Voronoi(u, v, 6, 122);
        c = Scale(c, 0.8f + 0.3f * SmoothStep(0.0f, 0.2f, cr.f2 - cr.f1));
        t.c = c;
        t.height = base;
        t.specular = 0.1f;
    } else if (n == "Bark") {
        // Twelve whole ridges fit across u, so they meet at the tile edge; the noise only bends
        // them.
        const float ridges = 0.5f + 0.5f * std::sin((u * 12.f + Fbm(u, v, 4, 131) * 2.f) * 6.2831f);
        RGB c = Mix({0.2f, 0.14f, 0.09f}, {0.42f, 0.32f, 0.22f}, ridges * (0.6f + 0.4f * Fbm(u, v, 16, 132)));
        t.c = c;
        t.height = ridges;
        t.specular = 0.05f;
    } else if (n == "Leaves") {
        const Cell leaf = Voronoi(u, v, 12, 141);
        const float shade = 0.65f + 0.35f * Hash01(static_cast<int>(leaf.id % 301), 0, 142);
        RGB c = Scale({0.36f, 0.55f, 0.22f}, shade);
        c = Scale(c, 0.75f + 0.25f * SmoothStep(0.0f, 0.15f, leaf.f2 - leaf.f1));
        t.c = c;
        // Brighter leaves also stand higher, since one random shade per cell drives both.
        t.height = shade;
        t.specular = 0.15f;
    } else if (n == "Soft" || n == "Spark" || n == "Smoke" || n == "Flame") {
        // Particle sprites: white, shape in alpha.
        const float du = u - 0.5f, dv = v - 0.5f;
        // 0 at the centre, 1 at the middle of each side and about 1.41 in the corners, where the
        // clamped falloffs give zero.
        const float r = std::sqrt(du * du + dv * dv) * 2.f;
        float a = 0.f;
        if (n == "Soft") a = std::pow(Clamp01(1.f - r), 1.6f);
        // The second term reaches only to half the radius and adds a hot core. The sum is 1.6 at
        // the centre and is clamped when stored as alpha.
        if (n == "Spark") a = std::pow(Clamp01(1.f - r), 3.f) + 0.6f * std::pow(Clamp01(1.f - r * 2.f), 2.f);
        if (n == "Smoke") {
            const float puff = Fbm(u, v, 4, 151, 5);
            // Subtracting 0.1 makes alpha reach zero before r = 1, so no faint disc edge remains.
            a = Clamp01((1.f - r * r) * (0.4f + 1.0f * puff) - 0.1f);
        }
        if (n == "Flame") {
            // A tongue, wider at the bottom (v = 0) and licking up, with turbulent edges.
            const float w = 0.5f * (1.f - v * 0.55f);
            const float n2 = Fbm(u, v, 4, 161, 4);
            // w shrinks from 0.5 at v = 0 to 0.225 at v = 1, so the 0.05 floor matters only
            // outside that range. The noise shifts the edge by up to 0.25 either way.
            const float fx = std::abs(du) / std::max(0.05f, w) + (n2 - 0.5f) * 0.5f;
            const float fy = std::abs(v - 0.42f) * 2.2f;
            a = Clamp01(1.f - std::sqrt(fx * fx + fy * fy));
            a = std::pow(a, 0.9f);
        }
        t.c = {1, 1, 1};
        t.alpha = Clamp01(a);
        t.height = 0.5f;
        t.specular = 0.f;
    } else {  // Default: white with a faint mottling so flat colours still look like a surface.
        t.c = Scale({1, 1, 1}, 0.9f + 0.1f * Fbm(u, v, 8, 171));
    }
    return t;
}

struct Look {
    float shininess;
    float bump;
};
// Names without a row of their own, such as the woods and the sprites, get the last pair.
Look LookOf(const std::string& n) {
    if (n == "HeavyMetal") return {48.f, 2.f};
    if (n == "LightMetal") return {64.f, 2.5f};
    if (n == "Glass") return {128.f, 0.5f};
    if (n == "Ice") return {96.f, 1.5f};
    if (n == "Rubber") return {12.f, 2.f};
    if (n == "Brick") return {10.f, 3.f};
    if (n == "PorousRock") return {8.f, 3.f};
    if (n == "DenseRock") return {24.f, 1.5f};
    if (n == "Concrete") return {10.f, 1.5f};
    return {16.f, 2.f};
}

}  // namespace

// Built once on first use, so the reference stays valid for the rest of the run. A name added here
// also needs a branch in Paint, or it is painted like Default.
const std::vector<std::string>& ProceduralTextures::Names() {
    static const std::vector<std::string> names = {
        "HeavyMetal", "LightMetal", "DenseRock", "PorousRock",  "Concrete",  "Brick", "Glass",
        "Rubber",     "Ice",        "Wood",      "BurningWood", "BurntWood", "Grass", "Rock",
        "Bark",       "Leaves",     "Soft",      "Spark",       "Smoke",     "Flame", "Default"};
    return names;
}

// Reduces the input and each known name to lower case without separators, hyphens included, and
// returns the list's own spelling. An empty input matches nothing.
std::string ProceduralTextures::Canonical(const std::string& name) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char may hold.
    auto squash = [](const std::string& s) {
        std::string out;
        for (char ch : s)
            if (ch != ' ' && ch != '_' && ch != '-')
                out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return out;
    };
    const std::string key = squash(name);
    for (const std::string& n : Names())
        if (squash(n) == key) return n;
    return {};
}

// Leaves out untouched on failure and overwrites all its fields on success. The buffer size is
// computed as an int, so size must not exceed 23170.
bool ProceduralTextures::Generate(const std::string& name, int size, TextureImage& out) {
    const std::string n = Canonical(name);
    if (n.empty() || size <= 0) return false;
    out.width = out.height = size;
    out.albedo.assign(static_cast<size_t>(size * size * 4), 0);
    out.detail.assign(static_cast<size_t>(size * size * 4), 0);
    const Look look = LookOf(n);
    out.shininess = look.shininess;
    out.bumpScale = look.bump;
    // Adding 0.5 rounds to the nearest byte instead of down: 0.5 becomes 128.
    auto b = [](float v) { return static_cast<uint8_t>(Clamp01(v) * 255.f + 0.5f); };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Samples pixel centres: a size of 4 gives 0.125, 0.375, 0.625 and 0.875, so u and v
            // never reach 0 or 1.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            // Block faces run u upwards on their sides: courses, seams and strata follow v.
            const bool layered = n == "Brick" || n == "Concrete" || n == "PorousRock";
            const Texel t = layered ? Paint(n, v, u) : Paint(n, u, v);
            // Rows are packed without padding, and both buffers share this offset.
            const size_t i = static_cast<size_t>((y * size + x) * 4);
            out.albedo[i] = b(t.c.r);
            out.albedo[i + 1] = b(t.c.g);
            out.albedo[i + 2] = b(t.c.b);
            out.albedo[i + 3] = b(t.alpha);
            out.detail[i] = b(t.height);
            out.detail[i + 1] = b(t.specular);
            out.detail[i + 2] = b(t.glow);
            out.detail[i + 3] = 255;
        }
    return true;
}

}  // namespace demolab
