/*
 * Checks that catalogue data turns into the right level templates and scene objects. Two tests
 * edit a small catalogue, pass it to BuildLevelContent and read the result back component by
 * component, without placing a level in the scene. The last one goes through the fixture's Build,
 * because the ground exists only once the level systems have been added.
 */
#include <gtest/gtest.h>

#include "LevelTestSupport.h"
#include "common/MapCompaign.h"
#include "common/MapInstance.h"
#include "destruction/Destructable.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace demolab::test {
namespace {

using LevelContentTest = LevelFixture;

TEST_F(LevelContentTest, LevelTemplatesCarryTheirSettingsAndBlocks) {
    CatalogueData data = SmallCatalogue(1, 2);
    data.packs[0].levels[1].instance.connectionForceMult = 1.5f;
    data.packs[0].levels[1].campaign.star2Precentage = 60;
    // A record is x, y, z, then the material index and the shape index. The two blocks differ in
    // material, 9 and 6, and share shape 0.
    data.packs[0].levels[1].blocks = {{0, 1, 0, 9, 0}, {0, 2, 0, 6, 0}};
    LevelContent c = BuildLevelContent(data);
    ASSERT_EQ(c.packs.size(), 1u);
    GameObject* level = c.packs[0]->maps[1].get();
    EXPECT_FALSE(level->activeInHierarchy());
    EXPECT_FLOAT_EQ(level->GetComponent<MapInstance>()->connectionForceMult, 1.5f);
    EXPECT_EQ(level->GetComponent<MapCompaign>()->star2Precentage, 60);
    ASSERT_EQ(level->transform()->childCount(), 2);
    GameObject* wood = level->transform()->GetChild(0)->gameObject();
    EXPECT_EQ(wood->layer(), 0);
    EXPECT_EQ(wood->transform()->position(), Vector3(0, 1, 0));
    EXPECT_EQ(wood->GetComponent<Destructable>()->materialType, c.materials[9]);
    EXPECT_EQ(wood->GetComponent<MeshRenderer>()->sharedMaterial(), c.materials[9]->mainMaterial);
    EXPECT_FLOAT_EQ(wood->GetComponent<Rigidbody>()->mass(), data.shapes[0].mass);
    EXPECT_FLOAT_EQ(wood->GetComponent<BoxCollider>()->material().friction, data.materials[9].friction);
    // Blocks of one shape share a single mesh object even when their materials differ.
    EXPECT_EQ(wood->GetComponent<MeshFilter>()->mesh,
              level->transform()->GetChild(1)->gameObject()->GetComponent<MeshFilter>()->mesh);
    EXPECT_TRUE(c.materials[9]->burnable);
    EXPECT_EQ(c.materials[9]->mainMaterial->texture, data.materials[9].texture);
}

TEST_F(LevelContentTest, LevelNamingAMissingMaterialIsSkipped) {
    CatalogueData data = SmallCatalogue(1, 3);
    data.packs[0].levels[1].sourceFile = "packs/pack0.json";
    data.packs[0].levels[1].sourceLine = 12;
    // Level 0-1 already has 0 + 1 + 1 = 2 blocks, so this is the third. The message counts records
    // from 1, hence "record 3".
    data.packs[0].levels[1].blocks.push_back({5, 1, 0, 10, 0});
    LogCapture log;
    LevelContent c = BuildLevelContent(data);
    EXPECT_TRUE(
        log.Contains("packs/pack0.json:12: level \"Level 0-1\" record 3 names material 10 and shape 0, "
                     "which do not exist; the level is skipped"));
    ASSERT_EQ(c.packs[0]->maps.size(), 2u);
    // The skipped level leaves no gap, so the levels after it move down. An index into maps may
    // then differ from the index in the catalogue.
    EXPECT_EQ(c.packs[0]->maps[1]->name(), "Level 0-2");
}

TEST_F(LevelContentTest, TheGroundIsOnItsLayerWithItsTopAtTheGroundHeight) {
    Build(SmallCatalogue(1, 1));
    auto* box = objects.ground->GetComponent<BoxCollider>();
    EXPECT_EQ(objects.ground->layer(), 4);
    EXPECT_FLOAT_EQ(box->bounds().max().y, 0.5f);
    // It has to be solid, as a trigger would let the blocks fall through.
    EXPECT_FALSE(box->isTrigger());
    EXPECT_EQ(objects.ground->GetComponent<Rigidbody>(), nullptr);
}

}  // namespace
}  // namespace demolab::test
