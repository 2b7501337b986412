/*
 * Checks the generated terrain for its flat play area, hills and trees, then the editing of trees
 * by index and the interpolation of heights. The tests on generated terrain create a Scene, call
 * MakeTerrain and mostly query in world coordinates. The last test sets up a bare TerrainData by
 * hand, small enough for its results to be worked out on paper.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/terrain/Terrain.h"

namespace demolab {
namespace {

Terrain* MakeTerrain() {
    GameObject* go = GameObject::Create("Terrain");
    auto* t = go->AddComponent<Terrain>();
    t->terrainData = MakeDemolabTerrainData(7);
    // Moving the terrain back by half its size puts its centre at the world origin, so the tests
    // can use coordinates such as -80 and 80.
    go->transform()->SetPosition({-t->terrainData->size.x * 0.5f, 0.f, -t->terrainData->size.z * 0.5f});
    return t;
}

TEST(TerrainTest, PlayAreaIsFlatAndHillsRiseBeyondIt) {
    Scene scene;
    Terrain* t = MakeTerrain();
    for (Vector3 p : {Vector3(0, 0, 0), Vector3(79, 0, -79), Vector3(-80, 0, 40), Vector3(30, 0, 80)})
        EXPECT_FLOAT_EQ(t->SampleHeight(p), 0.f) << p.x << "," << p.z;
    // Only the average of the four sides has to exceed 6, so one low side is allowed: 3, 8, 8 and
    // 8 give 6.75.
    float edge = 0.f;
    for (Vector3 p : {Vector3(185, 0, 0), Vector3(-185, 0, 0), Vector3(0, 0, 185), Vector3(0, 0, -185)})
        edge += t->SampleHeight(p);
    EXPECT_GT(edge / 4.f, 6.f);
    EXPECT_EQ(Terrain::activeTerrains().size(), 1u);
}

TEST(TerrainTest, TreesStandOnTheHillsOutsideThePlayAreaAndInTheForestAtItsEastEdge) {
    Scene scene;
    Terrain* t = MakeTerrain();
    const TerrainData& d = *t->terrainData;
    ASSERT_GT(d.treeInstanceCount(), 100);
    ASSERT_EQ(d.treePrototypes.size(), 3u);
    for (const TreeInstance& tree : d.treeInstances()) {
        const Vector3 w = t->TreeWorldPosition(tree);
        // The forest on the east side starts at x = 30, beyond every level's structure.
        EXPECT_TRUE(std::max(std::abs(w.x), std::abs(w.z)) > 80.f || w.x > 29.f) << w.x << ", " << w.z;
        EXPECT_NEAR(w.y, t->SampleHeight(w), 1e-3f);
        ASSERT_LT(tree.prototypeIndex, 3);
    }
    for (const TreePrototype& p : d.treePrototypes) {
        EXPECT_GT(p.trunkMesh->TriangleCount(), 0u);
        EXPECT_GT(p.crownMesh->TriangleCount(), 0u);
    }
}

// A tree is hidden by setting its scales to 0, not by removing it, so the indices of the others
// stay valid and the saved copy can be put back at the same place. A write must also raise the
// version number.
TEST(TerrainTest, TreeInstancesCanBeHiddenAndRestoredByIndex) {
    Scene scene;
    Terrain* t = MakeTerrain();
    TerrainData& d = *t->terrainData;
    const TreeInstance before = d.GetTreeInstance(5);
    const uint64_t version = d.treesVersion();
    TreeInstance hidden = before;
    hidden.widthScale = hidden.heightScale = 0.f;
    d.SetTreeInstance(5, hidden);
    EXPECT_EQ(d.GetTreeInstance(5).widthScale, 0.f);
    EXPECT_EQ(d.GetTreeInstance(4).widthScale, d.treeInstances()[4].widthScale);
    EXPECT_GT(d.treesVersion(), version);
    d.SetTreeInstance(5, before);
    EXPECT_EQ(d.GetTreeInstance(5).heightScale, before.heightScale);
    // Out of range: ignored on write, a default tree on read.
    d.SetTreeInstance(-1, hidden);
    d.SetTreeInstance(d.treeInstanceCount(), hidden);
    EXPECT_EQ(d.GetTreeInstance(d.treeInstanceCount()).widthScale, 1.f);
}

TEST(TerrainTest, HeightsInterpolateAndTheMeshFollowsThem) {
    TerrainData d;
    d.size = {10.f, 20.f, 10.f};
    // Two samples per side give one cell with four corners. Heights are fractions of size.y, so
    // 0.5 means 10 and the centre is 0.375 * 20 = 7.5.
    d.SetResolution(2);
    d.SetHeight(1, 0, 0.5f);
    d.SetHeight(1, 1, 1.0f);
    EXPECT_FLOAT_EQ(d.GetInterpolatedHeight(0.5f, 0.5f), (0.f + 0.5f + 0.f + 1.f) / 4.f * 20.f);
    EXPECT_FLOAT_EQ(d.GetInterpolatedHeight(1.f, 0.f), 10.f);
    EXPECT_FLOAT_EQ(d.GetInterpolatedHeight(2.f, -1.f), 10.f);  // clamped to the edge
    MeshPtr m = d.BuildMesh();
    ASSERT_EQ(m->positions.size(), 4u);
    EXPECT_EQ(m->TriangleCount(), 2u);
    // Vertex 3 is the corner at x = 1, z = 1, where the full height of 1.0 gives 20.
    EXPECT_EQ(m->positions[3], Vector3(10.f, 20.f, 10.f));
}

}  // namespace
}  // namespace demolab
