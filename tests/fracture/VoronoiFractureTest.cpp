/*
 * Checks that a box, or a box cut by planes, is split into closed convex fragments that fill it
 * exactly, and that the same seed gives the same result down to the last bit. The helpers turn
 * each fragment's mesh back into triangles in box coordinates and test edges, winding, convexity,
 * material slots and volume from the mesh alone, so the figures reported by the fracture code are
 * compared with independent ones. ExpectWellFormed combines them for plain boxes; the test of cut
 * solids calls the single helpers, because its outer faces also lie on the cuts. Helpers that use
 * ASSERT return only from themselves, so the loops over seeds ask HasFailure to stop at the first
 * bad case.
 */
#include "platform/fracture/VoronoiFracture.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace demolab {
namespace {

// Distance tolerance for deciding that a point lies on a plane or behind it, in the same units as
// the box size.
constexpr float kEps = 1e-4f;

// One face of a fragment, moved back into the box, with the index of the submesh it came from as
// its slot.
struct Triangle {
    Vector3 a, b, c;  // box coordinates
    Vector3 normal;
    int slot;
};

// Mesh positions are relative to the fragment's centre, so the centre is added to each corner. The
// normal of the first corner stands for the whole triangle, which fits flat faces whose corners
// share one normal.
std::vector<Triangle> Triangles(const Fragment& f) {
    std::vector<Triangle> out;
    const Mesh& m = *f.mesh;
    for (size_t s = 0; s < m.submeshes.size(); ++s) {
        const std::vector<uint32_t>& idx = m.submeshes[s];
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            out.push_back({m.positions[idx[i]] + f.center, m.positions[idx[i + 1]] + f.center,
                           m.positions[idx[i + 2]] + f.center, m.normals[idx[i]], static_cast<int>(s)});
        }
    }
    return out;
}

bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Index of the welded position, so that edges can be matched across faces. A corner shared by
// several faces must come out bitwise the same in each of them.
int Weld(std::vector<Vector3>& welded, const Vector3& p) {
    for (size_t i = 0; i < welded.size(); ++i) {
        // The comparison is exact on purpose. Two corners a hair apart get different indexes, and
        // ExpectClosed then reports the crack as an open edge; a tolerance would hide it.
        if (welded[i] == p) return static_cast<int>(i);
    }
    welded.push_back(p);
    return static_cast<int>(welded.size()) - 1;
}

// Every directed edge once and its reverse once: closed, and consistently wound.
void ExpectClosed(const Fragment& f) {
    std::vector<Vector3> welded;
    // Counts how often each edge is walked, keyed by start and end corner, so that a-b and b-a are
    // separate entries.
    std::map<std::pair<int, int>, int> edges;
    const Mesh& m = *f.mesh;
    for (const std::vector<uint32_t>& idx : m.submeshes) {
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            const int v[3] = {Weld(welded, m.positions[idx[i]]), Weld(welded, m.positions[idx[i + 1]]),
                              Weld(welded, m.positions[idx[i + 2]])};
            // Two corners that weld to the same index mean a triangle without area, whose edges
            // would spoil the count below.
            EXPECT_TRUE(v[0] != v[1] && v[1] != v[2] && v[2] != v[0]) << m.name << " degenerate triangle";
            // The modulo closes the loop, giving the edges 0-1, 1-2 and 2-0. Two neighbours with
            // the same winding walk their shared edge in opposite directions.
            for (int k = 0; k < 3; ++k) ++edges[{v[k], v[(k + 1) % 3]}];
        }
    }
    for (const auto& [edge, uses] : edges) {
        EXPECT_EQ(uses, 1) << f.mesh->name << " edge " << edge.first << "-" << edge.second;
        // find is used because operator[] would insert the missing reverse edge into the map while
        // the loop is walking it.
        const auto back = edges.find({edge.second, edge.first});
        EXPECT_TRUE(back != edges.end() && back->second == 1) << f.mesh->name << " open edge";
    }
}

// Convexity is tested by brute force: every vertex of the mesh must lie on or behind the plane of
// every triangle.
void ExpectConvexAndOutward(const Fragment& f) {
    const Mesh& m = *f.mesh;
    for (const Triangle& t : Triangles(f)) {
        EXPECT_NEAR(glm::length(t.normal), 1.f, 1e-5f);
        // Counter-clockwise seen from outside: the winding agrees with the normal.
        EXPECT_GE(glm::dot(glm::cross(t.b - t.a, t.c - t.a), t.normal), -1e-7f) << m.name;
        // The centre of mass is inside, behind every face.
        EXPECT_GT(glm::dot(t.normal, t.a - f.center), 0.f) << m.name;
        for (const Vector3& p : m.positions) {
            EXPECT_LE(glm::dot(t.normal, p + f.center - t.a), kEps) << m.name;
        }
    }
}

// Outer faces lie on the box surface, inner faces are cuts through it.
void ExpectSlots(const Fragment& f, const Vector3& size, bool twoSlots) {
    // With one slot the mesh has a single submesh, and outer and inner faces share it.
    ASSERT_EQ(f.mesh->submeshes.size(), twoSlots ? 2u : 1u);
    for (const Triangle& t : Triangles(f)) {
        int boundaryAxis = -1;
        for (int a = 0; a < 3; ++a) {
            // The box face on the side the normal points to. For a size of 0.5 along z and a
            // normal of -z the plane is at -0.25.
            const float plane = 0.5f * size[a] * (t.normal[a] > 0 ? 1.f : -1.f);
            // A face counts as outer only if its normal runs along the axis and all three corners
            // lie on that plane. A cut that happens to be parallel to a box face fails the second
            // condition.
            if (std::abs(std::abs(t.normal[a]) - 1.f) < 1e-6f && std::abs(t.a[a] - plane) < kEps &&
                std::abs(t.b[a] - plane) < kEps && std::abs(t.c[a] - plane) < kEps) {
                boundaryAxis = a;
            }
        }
        // Slot 1 is expected only for a cut face of a two-slot mesh; in every other case the slot
        // is 0.
        EXPECT_EQ(t.slot, twoSlots && boundaryAxis < 0 ? 1 : 0) << f.mesh->name;
    }
}

// Checks each fragment by itself and then the set as a whole: the volumes must add up to the box
// and the centres must balance. A gap or an overlap between fragments shows up in these sums.
void ExpectWellFormed(const std::vector<Fragment>& fragments, const Vector3& size, bool twoSlots) {
    double volume = 0.0;
    Vector3 moment(0.f);
    for (size_t i = 0; i < fragments.size(); ++i) {
        const Fragment& f = fragments[i];
        // A missing mesh ends this helper at once, because everything below reads through the
        // pointer.
        ASSERT_TRUE(f.mesh);
        const Mesh& m = *f.mesh;
        EXPECT_EQ(m.name, "Fragment_" + std::to_string(i));
        ASSERT_FALSE(m.positions.empty());
        ASSERT_EQ(m.normals.size(), m.positions.size());
        ASSERT_EQ(m.uvs.size(), m.positions.size());
        EXPECT_TRUE(Finite(f.center));
        EXPECT_GT(f.volume, 0.f);
        for (int a = 0; a < 3; ++a) EXPECT_LE(std::abs(f.center[a]), 0.5f * size[a]);
        for (const Vector3& p : m.positions) {
            EXPECT_TRUE(Finite(p));
            for (int a = 0; a < 3; ++a) {
                EXPECT_GE(p[a], m.bounds.min()[a] - 1e-6f);
                EXPECT_LE(p[a], m.bounds.max()[a] + 1e-6f);
                EXPECT_LE(std::abs(p[a] + f.center[a]), 0.5f * size[a] + 1e-5f);
            }
        }
        for (const Vector2& uv : m.uvs) {
            // Texture coordinates must stay within 0..1, apart from rounding of about 1e-5.
            EXPECT_TRUE(uv.x >= -1e-5f && uv.x <= 1.00001f && uv.y >= -1e-5f && uv.y <= 1.00001f);
        }
        // Four points are the fewest that can enclose a volume.
        EXPECT_GE(f.hullPoints.size(), 4u);
        EXPECT_LE(f.hullPoints.size(), kMaxHullPoints);
        for (size_t h = 0; h < f.hullPoints.size(); ++h) {
            // Hull points are relative to the fragment's centre, like the mesh positions, so they
            // are compared with the mesh bounds without adding the centre.
            EXPECT_TRUE(glm::all(
                glm::lessThanEqual(glm::abs(f.hullPoints[h] - m.bounds.center), m.bounds.extents + 1e-6f)));
            // Each pair is compared once, since a repeated hull point would use up part of the
            // limited count for nothing.
            for (size_t k = 0; k < h; ++k) EXPECT_NE(f.hullPoints[h], f.hullPoints[k]);
        }

        // Volume from the mesh itself agrees with the reported one.
        double meshVolume = 0.0;
        for (const Triangle& t : Triangles(f)) {
            // Each triangle and the centre form a tetrahedron whose signed volume is the triple
            // product divided by 6. With outward winding the parts are positive and add up to the
            // fragment; an inverted face would be subtracted.
            meshVolume += glm::dot(t.a - f.center, glm::cross(t.b - f.center, t.c - f.center)) / 6.0;
        }
        EXPECT_NEAR(meshVolume, f.volume, 1e-5);
        volume += f.volume;
        moment += f.volume * f.center;

        ExpectClosed(f);
        ExpectConvexAndOutward(f);
        ExpectSlots(f, size, twoSlots);
    }
    // The first factor is cast so that the product is computed in double, like the sum it is
    // compared with.
    EXPECT_NEAR(volume, double(size.x) * size.y * size.z, 1e-4);
    // Centres are centres of mass: together they balance at the box centre.
    EXPECT_NEAR(glm::length(moment), 0.f, 1e-4f);
}

// One parameter set for the box test. The size defaults to the unit cube.
struct FractureCase {
    int count;
    uint32_t seed;
    Vector3 size{1, 1, 1};
};

class FractureCaseTest : public testing::TestWithParam<FractureCase> {};

TEST_P(FractureCaseTest, FillsTheBoxWithClosedConvexFragments) {
    const FractureCase& c = GetParam();
    for (bool twoSlots : {true, false}) {
        SCOPED_TRACE(twoSlots ? "two slots" : "one slot");
        const std::vector<Fragment> fragments = FractureCube({c.count, c.seed, twoSlots, c.size});
        ASSERT_EQ(fragments.size(), static_cast<size_t>(c.count));
        ExpectWellFormed(fragments, c.size, twoSlots);
    }
}

// The last case is a box with three different sides, which catches axes that are mixed up. Its
// volume is still 2 * 1 * 0.5 = 1.
INSTANTIATE_TEST_SUITE_P(Counts, FractureCaseTest,
                         testing::Values(FractureCase{1, 0}, FractureCase{2, 7}, FractureCase{3, 11},
                                         FractureCase{4, 123}, FractureCase{8, 999}, FractureCase{16, 42},
                                         FractureCase{27, 5}, FractureCase{64, 500},
                                         FractureCase{6, 31, {2.f, 1.f, 0.5f}}));

TEST(VoronoiFracture, OneFragmentIsTheWholeCube) {
    const std::vector<Fragment> fragments = FractureCube({1, 77});
    ASSERT_EQ(fragments.size(), 1u);
    const Fragment& f = fragments[0];
    EXPECT_NEAR(f.volume, 1.f, 1e-6f);
    EXPECT_NEAR(glm::length(f.center), 0.f, 1e-6f);
    EXPECT_EQ(f.hullPoints.size(), 8u);
    // The second submesh exists even though a single fragment has no cut faces; it is just empty,
    // so code may index slot 1 without asking.
    EXPECT_TRUE(f.mesh->submeshes[1].empty());
    EXPECT_NEAR(f.mesh->bounds.extents.x, 0.5f, 1e-6f);
}

// Compares exactly and in order, so the same shape with its vertices listed differently counts as
// different. Submeshes are left out, which lets a one-slot result be compared with a two-slot one.
bool SameMeshes(const std::vector<Fragment>& a, const std::vector<Fragment>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const Mesh& x = *a[i].mesh;
        const Mesh& y = *b[i].mesh;
        if (x.positions != y.positions || x.normals != y.normals || x.uvs != y.uvs) return false;
        if (a[i].center != b[i].center || a[i].hullPoints != b[i].hullPoints) return false;
    }
    return true;
}

TEST(VoronoiFracture, SameSeedGivesIdenticalFragmentsAndOtherSeedsDiffer) {
    // The last seed is larger than a signed 32-bit integer can hold, so a seed that is narrowed on
    // the way would be noticed.
    const std::pair<int, uint32_t> cases[] = {{2, 0}, {4, 17}, {8, 999}, {16, 4000000000u}};
    for (const auto& [count, seed] : cases) {
        SCOPED_TRACE(std::to_string(count) + " fragments, seed " + std::to_string(seed));
        const auto first = FractureCube({count, seed});
        EXPECT_TRUE(SameMeshes(first, FractureCube({count, seed})));
        EXPECT_FALSE(SameMeshes(first, FractureCube({count, seed + 1})));
        // Flipping bit 8 turns seed 17 into 273 with the same low byte, so a generator that used
        // only that byte would fail here.
        EXPECT_FALSE(SameMeshes(first, FractureCube({count, seed ^ 0x100u})));
        // The slot layout changes nothing of the geometry.
        EXPECT_TRUE(SameMeshes(first, FractureCube({count, seed, false})));
    }
}

// FNV-1a over the bit patterns of every position.
uint64_t PositionHash(const std::vector<Fragment>& fragments) {
    uint64_t h = 1469598103934665603ull;
    for (const Fragment& f : fragments) {
        for (const Vector3& p : f.mesh->positions) {
            for (int a = 0; a < 3; ++a) {
                uint32_t bits;
                // The bits are copied, not converted, so any change of a float alters the hash,
                // even one between 0 and -0.
                std::memcpy(&bits, &p[a], sizeof bits);
                for (int k = 0; k < 4; ++k) {
                    // The shifts take the lowest byte first whatever the byte order of the
                    // machine, so the hash itself does not vary between platforms.
                    h ^= (bits >> (8 * k)) & 0xFFu;
                    h *= 1099511628211ull;
                }
            }
        }
    }
    return h;
}

// Fixed figures, so a compiler, library or machine that fractures differently is caught: every
// player must get the same templates from the same seed.
TEST(VoronoiFracture, SeedGivesTheSameFragmentsOnEveryMachine) {
    // The hash also depends on the order of fragments and vertices. A deliberate change to the
    // fracture code that moves or reorders anything needs new figures here.
    EXPECT_EQ(PositionHash(FractureCube({8, 12345})), 0x5858ac52b73e6831ull);
    EXPECT_EQ(PositionHash(FractureCube({64, 7})), 0x37fa1ce81f2d7a5full);
}

// Corners from all fragments that meet at one point and face along the same main axis must have
// the same texture coordinates, so that a pattern runs on across a cut.
TEST(VoronoiFracture, UvsMatchAcrossCuts) {
    const std::vector<Fragment> fragments = FractureCube({8, 3});
    struct Corner {
        Vector3 position;
        int axis;
        Vector2 uv;
    };
    std::vector<Corner> corners;
    for (const Fragment& f : fragments) {
        const Mesh& m = *f.mesh;
        for (size_t i = 0; i < m.positions.size(); ++i) {
            const Vector3 n = glm::abs(m.normals[i]);
            // The largest part of the normal picks the axis, and ties go to x before y before z. A
            // normal of (0.6, 0.6, 0.5) therefore gives axis 0.
            const int axis = (n.x >= n.y && n.x >= n.z) ? 0 : (n.y >= n.z ? 1 : 2);
            corners.push_back({m.positions[i] + f.center, axis, m.uvs[i]});
        }
    }
    int shared = 0;
    for (size_t i = 0; i < corners.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (corners[i].axis != corners[j].axis ||
                glm::length(corners[i].position - corners[j].position) > 1e-5f)
                continue;
            ++shared;
            EXPECT_NEAR(corners[i].uv.x, corners[j].uv.x, 1e-5f);
            EXPECT_NEAR(corners[i].uv.y, corners[j].uv.y, 1e-5f);
        }
    }
    // Without this count the test would pass even if no two corners had ever been compared.
    EXPECT_GT(shared, 0);
}

// ValidateFractureSettings reports each bad value and FractureCube works with the replacement, so
// bad settings still give fragments. Two faults are joined in one message by a semicolon, and an
// empty message means the settings are fine.
TEST(VoronoiFracture, BadSettingsAreNamedAndReplaced) {
    struct Case {
        FractureSettings settings;
        std::string message;
        size_t fragments;
    };
    const Case cases[] = {
        {{4, 1}, "", 4},
        {{0, 1}, "Fracture: fragment count 0 is outside 1..256, using 1", 1},
        {{-3, 1}, "Fracture: fragment count -3 is outside 1..256, using 1", 1},
        {{300, 1}, "Fracture: fragment count 300 is outside 1..256, using 256", 256},
        {{2, 1, true, {1.f, -2.f, NAN}}, "Fracture: size (1, -2, nan) is not positive, using (1, 1, 1)", 2},
        {{0, 1, true, {0.f, 1.f, 1.f}},
         "Fracture: fragment count 0 is outside 1..256, using 1; Fracture: size (0, 1, 1) is not positive, "
         "using "
         "(1, 1, 1)",
         1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValidateFractureSettings(c.settings), c.message);
        const std::vector<Fragment> fragments = FractureCube(c.settings);
        ASSERT_EQ(fragments.size(), c.fragments);
        // The result is checked against the unit cube because a bad size is replaced as a whole by
        // (1, 1, 1). The case with 256 fragments is checked by its count alone.
        if (c.fragments <= 64) ExpectWellFormed(fragments, {1, 1, 1}, true);
    }
}

// The builder's solids: the box cut by planes. Their fragments fill the solid and nothing outside
// it, faces on a cut count as outer faces, and the whole solid is one closed convex piece.
struct SolidCase {
    const char* name;
    // Each cut keeps the points p with dot(normal, p) <= offset.
    FractureCuts cuts;
    double volume;
};

std::vector<SolidCase> Solids() {
    // With d = sqrt(0.5), a normal with two parts of d has length 1, as 0.5 + 0.5 = 1, so the
    // offsets are true distances from the box centre.
    const float d = std::sqrt(0.5f);
    // The slab keeps y <= 0 and the ramp y + z <= 0, half the box each. The column cuts the four
    // upright edges at distance 0.5, leaving a regular octagon of area 8 * 0.25 * (sqrt(2) - 1),
    // about 0.828, with height 1.
    return {
        {"slab", {{{0, 1, 0}, 0.f}}, 0.5},
        {"ramp", {{{0, d, d}, 0.f}}, 0.5},
        {"column",
         {{{d, 0, d}, 0.5f}, {{d, 0, -d}, 0.5f}, {{-d, 0, d}, 0.5f}, {{-d, 0, -d}, 0.5f}},
         8.0 * 0.25 * (std::sqrt(2.0) - 1.0)},
    };
}

TEST(VoronoiFracture, CutSolidsFillTheirVolumeAndNoMore) {
    for (const SolidCase& solid : Solids()) {
        for (int count : {1, 2, 4, 7, 16, 33}) {
            for (uint32_t seed : {0u, 17u, 999u}) {
                SCOPED_TRACE(std::string(solid.name) + ", " + std::to_string(count) + " fragments, seed " +
                             std::to_string(seed));
                const FractureSettings settings{count, seed, true, {1, 1, 1}};
                // An empty message shows that the cuts were accepted; a rejected cut would be left
                // out and the volume check would fail for another reason.
                EXPECT_EQ(ValidateFractureSettings(settings, solid.cuts), "");
                const std::vector<Fragment> fragments = FractureCube(settings, solid.cuts);
                ASSERT_EQ(fragments.size(), static_cast<size_t>(count));
                double volume = 0.0;
                for (const Fragment& f : fragments) {
                    volume += f.volume;
                    ExpectClosed(f);
                    ExpectConvexAndOutward(f);
                    for (const Triangle& t : Triangles(f)) {
                        bool onSurface = false;
                        for (const Vector3& p : {t.a, t.b, t.c})
                            for (int a = 0; a < 3; ++a) EXPECT_LE(std::abs(p[a]), 0.5f + 1e-5f);
                        for (const FracturePlane& cut : solid.cuts) {
                            for (const Vector3& p : {t.a, t.b, t.c})
                                EXPECT_LE(glm::dot(cut.normal, p), cut.offset + 1e-5f);
                            // One corner is enough for the distance test here, because the
                            // triangle is flat and its normal has already been matched to the cut.
                            onSurface |= glm::dot(cut.normal, t.normal) > 1.f - 1e-5f &&
                                         std::abs(glm::dot(cut.normal, t.a) - cut.offset) < kEps;
                        }
                        for (int a = 0; a < 3; ++a)
                            onSurface |= std::abs(std::abs(t.normal[a]) - 1.f) < 1e-6f &&
                                         std::abs(std::abs(t.a[a]) - 0.5f) < kEps;
                        EXPECT_EQ(t.slot, onSurface ? 0 : 1);
                    }
                }
                EXPECT_NEAR(volume, solid.volume, 1e-4);
                // Stops after the first failing combination, so one fault does not fill the log
                // for the remaining seeds and counts.
                if (testing::Test::HasFailure()) return;
            }
        }
        // The whole solid, in box coordinates, as a block of that shape shows it.
        const Fragment whole = SolidOf({4, 0, true, {1, 1, 1}}, solid.cuts);
        // SolidOf gives one piece with the full volume although the settings ask for 4 fragments.
        EXPECT_NEAR(whole.volume, solid.volume, 1e-5);
        EXPECT_EQ(whole.mesh->submeshes.size(), 1u);
        for (const Vector3& p : whole.hullPoints)
            for (const FracturePlane& cut : solid.cuts)
                EXPECT_LE(glm::dot(cut.normal, p), cut.offset + 1e-5f);
    }
}

TEST(VoronoiFracture, ACutThatLeavesNothingIsNamedAndLeftOut) {
    const FractureSettings settings{4, 1, true, {1, 1, 1}};
    // The first cut keeps y <= -2, which misses a box reaching only from -0.5 to 0.5. The second
    // has a zero normal and so no direction. Both are dropped, and the full volume of 1 remains.
    const FractureCuts cuts{{{0, 1, 0}, -2.f}, {{0, 0, 0}, 0.f}};
    EXPECT_NE(ValidateFractureSettings(settings, cuts).find("2 cut(s)"), std::string::npos);
    double volume = 0.0;
    for (const Fragment& f : FractureCube(settings, cuts)) volume += f.volume;
    EXPECT_NEAR(volume, 1.0, 1e-4);
}

// Many seeds at awkward counts: no seed may yield an open, inverted or missing fragment.
TEST(VoronoiFracture, EverySeedYieldsSoundFragments) {
    // Five counts with 40 seeds each make 200 fractures, all of which go through the complete set
    // of checks.
    for (int count : {3, 5, 7, 12, 20}) {
        for (uint32_t seed = 0; seed < 40; ++seed) {
            SCOPED_TRACE(std::to_string(count) + " fragments, seed " + std::to_string(seed));
            const std::vector<Fragment> fragments = FractureCube({count, seed});
            ASSERT_EQ(fragments.size(), static_cast<size_t>(count));
            ExpectWellFormed(fragments, {1, 1, 1}, true);
            if (testing::Test::HasFailure()) return;
        }
    }
}

}  // namespace
}  // namespace demolab
