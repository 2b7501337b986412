// Terrain trees near fire: replaced by burning copies by their own index, given back when unlit,
// removed when burnt, and restored on quitting.
#include "FireTestSupport.h"
#include "fire/TerrainTreeFire.h"
#include "platform/terrain/Terrain.h"
#include "platform/terrain/TerrainData.h"

namespace demolab::test {
namespace {

// A 100 by 100 terrain with two tree kinds: prototype 0 can burn and prototype 1 is a stone
// without a FlammableObject. Trees and fires are placed by each test.
struct TerrainTreeFireTest : FireFixture {
    TerrainTreeFireTest() {
        Engine();
        auto data = std::make_shared<TerrainData>();
        data->size = {100.f, 10.f, 100.f};
        data->SetResolution(9);
        GameObject* tmpl = GameObject::Create("TreeTemplate");
        tmpl->SetTemplate(true);
        tmpl->AddComponent<MeshFilter>()->mesh = MakeCubeMesh();
        tmpl->AddComponent<MeshRenderer>();
        auto* f = tmpl->AddComponent<FlammableObject>();
        f->calculateFlammationAreaFromMesh = CalculationArea::Object;
        // The copies begin to fade after 1 s and are burnt out after 2 s. The 2.2 s wait in the
        // burnt-copy test depends on these two values.
        f->burnOutStart_s = 1.f;
        f->burnOutLength_s = 1.f;
        GameObject* rock = GameObject::Create("RockTemplate");
        rock->SetTemplate(true);
        rock->AddComponent<MeshFilter>()->mesh = MakeCubeMesh();
        data->treePrototypes.push_back({"Burnable", nullptr, nullptr, nullptr, nullptr, tmpl});
        data->treePrototypes.push_back({"Stone", nullptr, nullptr, nullptr, nullptr, rock});
        GameObject* tgo = GameObject::Create("Terrain");
        terrain = tgo->AddComponent<Terrain>();
        terrain->terrainData = data;
        fire = engine->triggerParent->gameObject()->AddComponent<TerrainTreeFire>();
    }
    // Tree positions are stored as fractions of the terrain size, so x = 10 becomes 0.1; the
    // divisor must match data->size. The height scale is twice the width scale, so a test can tell
    // whether both were carried over.
    void Tree(float x, float z, int proto, float scale = 1.f) {
        TreeInstance t;
        t.position = {x / 100.f, 0.f, z / 100.f};
        t.widthScale = scale;
        t.heightScale = scale * 2.f;
        t.prototypeIndex = proto;
        terrain->terrainData->AddTreeInstance(t);
    }
    // Lights a plank at p and returns it, so that a test can destroy it later and take the fire
    // away.
    FlammableObject* FireAt(const Vector3& p) {
        FlammableObject* f = Plank(p);
        Frames(1);
        f->SetOnFireFromCenter();
        return f;
    }
    // A width of 0 is how a replaced tree is hidden. The instance stays in the terrain data, so
    // the indexes of the other trees do not move.
    float Width(int i) const { return terrain->terrainData->GetTreeInstance(i).widthScale; }
    Terrain* terrain = nullptr;
    TerrainTreeFire* fire = nullptr;
};

TEST_F(TerrainTreeFireTest, ATreeJustInsideTheDistanceIsReplacedAndOneAtItIsNot) {
    Tree(10.f, 10.f, 0);
    Tree(20.f, 10.f, 0);
    FireAt({10.f, 0.f, 15.f - 0.1f});  // 4.9 from the first tree's foot
    FireAt({20.f, 0.f, 15.f});         // 5.0 from the second
    Frames(1);
    fire->UpdateTrees();
    EXPECT_EQ(Width(0), 0.f);
    EXPECT_EQ(Width(1), 1.f);
    EXPECT_EQ(fire->closeEnoughObjs.size(), 1u);
}

TEST_F(TerrainTreeFireTest, AnUnlitCopyGoesBackWithItsSizeAndOtherKindsDoNotShiftTheIndex) {
    Tree(10.f, 10.f, 1);  // stone kind: never replaced
    Tree(12.f, 10.f, 0, 1.3f);
    FlammableObject* src = FireAt({12.f, 0.f, 12.f});
    Frames(1);
    fire->UpdateTrees();
    EXPECT_EQ(Width(0), 1.f) << "the stone kind's template cannot burn";
    EXPECT_EQ(Width(1), 0.f);
    // The second number of the key is the tree's index among all instances. It is 1 here although
    // this is the first tree that can burn.
    ASSERT_EQ(fire->closeEnoughObjs.count({0, 1}), 1u);
    // The Ref turns empty once the copy is destroyed, which is what the last check of this test
    // looks at.
    Ref<GameObject> copy = fire->closeEnoughObjs[{0, 1}];
    ASSERT_TRUE(copy);
    // The copy takes the tree's own scale: 1.3 wide and 2 * 1.3 = 2.6 high.
    EXPECT_FLOAT_EQ(copy->transform()->localScale().y, 2.6f);
    Destroy(src->gameObject());
    Frames(2);
    fire->UpdateTrees();
    EXPECT_FLOAT_EQ(Width(1), 1.3f);
    EXPECT_FLOAT_EQ(terrain->terrainData->GetTreeInstance(1).heightScale, 2.6f);
    EXPECT_TRUE(fire->closeEnoughObjs.empty());
    // The copy is not gone as soon as UpdateTrees gives the tree back; the destruction is
    // completed during the next frame.
    Frames(1);
    EXPECT_FALSE(copy);
}

TEST_F(TerrainTreeFireTest, ABurntCopyIsRemovedAndItsTreeStaysHiddenThroughQuitting) {
    Tree(10.f, 10.f, 0);
    Tree(30.f, 30.f, 0);
    FlammableObject* src = FireAt({10.f, 0.f, 12.f});
    FlammableObject* other = FireAt({30.f, 0.f, 32.f});
    Frames(1);
    fire->UpdateTrees();
    // operator[] would add an empty entry if the tree had not been replaced, so the assertion on
    // the next line is what proves the copy exists.
    Ref<GameObject> copy = fire->closeEnoughObjs[{0, 0}];
    ASSERT_TRUE(copy);
    FlammableObject* tree = copy->GetComponent<FlammableObject>();
    Frames(1);  // its first frame makes its burnable box
    tree->SetOnFireFromCenter();
    Destroy(src->gameObject());
    Seconds(2.2f);
    ASSERT_TRUE(tree->burntOut);
    // Its own trigger keeps the tree "near" until the trigger goes, 7 s after burn-out.
    Seconds(7.5f);
    fire->UpdateTrees();
    Frames(1);
    EXPECT_FALSE(copy);
    EXPECT_EQ(fire->closeEnoughObjs.count({0, 0}), 1u) << "kept, so it is not replaced again";
    // A further update with the entry still in the map must neither show the burnt tree again nor
    // give it a new copy.
    fire->UpdateTrees();
    EXPECT_EQ(Width(0), 0.f);

    // Quitting gives back the trees whose copies still exist (the second one), not the burnt one.
    EXPECT_EQ(Width(1), 0.f);
    (void)other;
    // The quit notice is sent by hand while the scene is still alive, so the terrain data can be
    // read afterwards.
    scene.NotifyApplicationQuit();
    EXPECT_EQ(Width(0), 0.f);
    EXPECT_EQ(Width(1), 1.f);
}

}  // namespace
}  // namespace demolab::test
