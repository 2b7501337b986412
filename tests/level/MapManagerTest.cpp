/*
 * Covers choosing a level and replacing the structure that stands in the scene. Navigation, map
 * keys and direct selection change the pack and level ids and the labels at once, while the
 * structure follows over the next frames: the old copy goes, the new one is made, and its blocks
 * then register with the debris manager. That is why the tests tick a few frames before looking at
 * the live structure. Many of them recognise a level by its number of blocks.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "LevelTestSupport.h"
#include "common/MapInstance.h"
#include "destruction/Destructable.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/ui/Widgets.h"

namespace demolab::test {
namespace {

struct MapManagerTest : LevelFixture {
    MapManagerTest() {
        // Level L of pack P has P + L + 1 blocks, so the levels within a pack all differ in size
        // and a leftover or wrong copy shows up in the block count.
        Build(SmallCatalogue(3, 8));
        GameObject* labels = GameObject::Create("Labels");
        packT = labels->AddComponent<Text>();
        levelT = labels->AddComponent<Text>();
        mpT = labels->AddComponent<Text>();
        // The labels can be attached only after Build, which is what sets mm.
        mm->packNameT = packT;
        mm->curLevelT = levelT;
        mm->currentMPmapT = mpT;
        Frames(6);
    }
    std::string LiveName() { return mm->currentMap ? mm->currentMap->name() : ""; }
    Text* packT = nullptr;
    Text* levelT = nullptr;
    Text* mpT = nullptr;
};

TEST_F(MapManagerTest, NavigationWrapsAround) {
    // Going back from pack 0 wraps to the last of three, index 2. The label is the pack's name in
    // capitals.
    mm->NextPackID(false);
    EXPECT_EQ(mm->cpackid, 2);
    EXPECT_EQ(mm->cmapid, 0);
    EXPECT_EQ(packT->text, "PACK 2");
    mm->cmapid = 7;
    mm->NextMapID(true);
    // Stepping past the last level returns to the first level of the same pack and does not move
    // on to the next pack.
    EXPECT_EQ(mm->cpackid, 2);
    EXPECT_EQ(mm->cmapid, 0);
    mm->NextMapID(false);
    EXPECT_EQ(mm->cmapid, 7);
    // This label counts from 1, so index 7 of eight levels reads "8/8".
    EXPECT_EQ(levelT->text, "8/8");
    mm->NextPackID(true);
    EXPECT_EQ(mm->cpackid, 0);
    // Five selections were made without a frame between them, and just the last one may end up
    // standing.
    Frames(3);
    EXPECT_EQ(LiveName(), "Level 0-0");
}

TEST_F(MapManagerTest, SelectingALevelOfAnotherPackRetitlesThePack) {
    mm->SelectLevel(2, 5);
    EXPECT_EQ(packT->text, "PACK 2");
    Frames(3);
    EXPECT_EQ(LiveName(), "Level 2-5");
}

TEST_F(MapManagerTest, RecreationRemovesTheOldCopyAFrameBeforeTheNewOne) {
    // The Ref tests false once its object has been destroyed, which is how the removal is observed
    // below.
    Ref<GameObject> old = mm->currentMap;
    ASSERT_TRUE(old);
    EXPECT_FALSE(dm->destructableList.empty());
    mm->cmapid = 3;
    mm->RecreateMap();
    // RecreateMap empties the list itself, before the old blocks are gone, so the debris manager
    // is not left holding blocks about to be destroyed.
    EXPECT_TRUE(dm->destructableList.empty());
    Frames(1);  // the old copy is gone at this frame's end, the new one made then
    EXPECT_FALSE(old);
    EXPECT_EQ(LiveName(), "Level 0-3");
    EXPECT_TRUE(dm->destructableList.empty());
    Frames(1);  // the new blocks register on their first frame
    // Level 0-3 has 0 + 3 + 1 = 4 blocks. Finding the same number in the whole scene shows that
    // none of the old ones remain.
    EXPECT_EQ(dm->destructableList.size(), 4u);
    EXPECT_EQ(scene.FindObjectsOfType<Destructable>().size(), 4u);
}

TEST_F(MapManagerTest, TwoRecreationsInOneFrameLeaveOneStructure) {
    mm->cmapid = 2;
    mm->RecreateMap();
    mm->cmapid = 5;
    mm->RecreateMap();
    Frames(3);
    EXPECT_EQ(LiveName(), "Level 0-5");
    // Level 0-5 has 6 blocks. If the first request had also been carried out, the 3 of level 0-2
    // would make it 9.
    EXPECT_EQ(scene.FindObjectsOfType<Destructable>().size(), 6u);
}

TEST_F(MapManagerTest, LevelJointStrengthAndHealthComeFromItsSettings) {
    GameObject* tmpl = mm->mappacks[1]->maps[2].get();
    // Set on the template, and before RecreateMap, because the structure is made as a copy of it.
    tmpl->GetComponent<MapInstance>()->connectionForceMult = 1.5f;
    tmpl->GetComponent<MapInstance>()->objectHealth = 2.f;
    mm->SwitchToPack(1);
    mm->cmapid = 2;
    mm->RecreateMap();
    Frames(3);
    EXPECT_FLOAT_EQ(dm->connectionForce, 3000.f);
    EXPECT_FLOAT_EQ(GameManager::instance->objectHealth, 2.f);
    // Concrete: health 220 in the built-in set; this level's own multiplier applies to its blocks.
    for (Destructable* d : scene.FindObjectsOfType<Destructable>())
        EXPECT_FLOAT_EQ(d->health, d->materialType->health * 2.f);
}

TEST_F(MapManagerTest, MapKeys) {
    struct Case {
        const char* key;
        int pack, level;
        const char* label;
        const char* warning;
    };
    // The second field picks the pack and the third the level. Spaces around a number are ignored,
    // and a pack that is not a number ends up as 0. This label shows the index itself, so level 5
    // reads "5/8" and not "6/8" as the level label would.
    const Case cases[] = {
        {"0/2/5", 2, 5, "5/8", nullptr},
        {"0/x/5", 0, 5, "5/8", nullptr},
        {"0/1/ 3 ", 1, 3, "3/8", nullptr},
        {"0/9/0", 0, 0, "", "Map key \"0/9/0\" names no level of this catalogue; the map stays"},
        {"0/1", 0, 0, "", "Map key \"0/1\" has fewer than three fields; the map stays"},
    };
    for (const Case& c : cases) {
        // The ids and the label are put back directly, so that a rejected key can be seen to leave
        // them as they were.
        mm->cpackid = 0;
        mm->cmapid = 0;
        mpT->text = "";
        // A new capture for each row, so a warning from an earlier key cannot satisfy this one.
        LogCapture log;
        mm->LoadServerMap(c.key);
        EXPECT_TRUE(log.Contains(std::string("LoadServer:") + c.key));
        EXPECT_EQ(mm->cpackid, c.pack) << c.key;
        EXPECT_EQ(mm->cmapid, c.level) << c.key;
        EXPECT_EQ(mpT->text, c.label) << c.key;
        if (c.warning) {
            EXPECT_TRUE(log.Contains(c.warning)) << c.key;
        }
        Frames(3);
    }
}

TEST_F(MapManagerTest, CustomMapKeyLeavesTheStructure) {
    Ref<GameObject> live = mm->currentMap;
    // A first field of 1 marks a custom map. The label changes, but the standing structure must
    // remain the very same object.
    mm->LoadServerMap("1/whatever");
    EXPECT_EQ(mpT->text, "CUSTOM");
    Frames(3);
    EXPECT_TRUE(live);
    EXPECT_EQ(mm->currentMap.get(), live.get());
}

TEST_F(MapManagerTest, LevelRootFallsBackToTheManagersParent) {
    GameObject* holder = GameObject::Create("Holder");
    mm->transform()->SetParent(holder->transform());
    mm->DestroyCurMap();
    // The destruction takes effect during this frame. Before it the old structure could still be
    // found as the level's root.
    Frames(1);
    LogCapture log;
    // With no structure left, the manager's parent serves as the root and a line is logged. Once
    // GetNewEmptyMap has made a root, that one is returned instead.
    EXPECT_EQ(mm->GetMapTransform(), holder->transform());
    EXPECT_TRUE(log.Contains("Null parent map"));
    Transform* empty = mm->GetNewEmptyMap();
    EXPECT_EQ(empty->gameObject()->name(), "BuilderMapParent");
    EXPECT_EQ(mm->GetMapTransform(), empty);
}

// A large level is copied a batch a frame, lowest blocks first, and only counts as the level (for
// the preview and the map's edge) once it stands whole; a start then arms every block.
TEST_F(MapManagerTest, ALargeLevelIsCopiedOverFramesLowestFirstAndArmedWhole) {
    Frames(10);  // the fragment templates
    GameObject* tmpl = mm->mappacks[2]->maps[7].get();
    constexpr int kWide = 10, kHigh = 20;
    for (int y = 1; y <= kHigh; ++y)
        for (int x = 0; x < kWide; ++x) {
            // The level's own row has 2 + 7 + 1 = 10 blocks. Adding 10 x 20 copies of its first
            // block makes 210, at heights from 1.5 to 20.5 and set off by 2 in z.
            GameObject* b = Instantiate(tmpl->transform()->GetChild(0)->gameObject(), tmpl->transform());
            b->transform()->SetLocalPosition(
                Vector3(static_cast<float>(x), static_cast<float>(y) + 0.5f, 2.f));
        }
    const size_t total = tmpl->transform()->children().size();
    mm->SelectLevel(2, 7);
    int frames = 0;
    size_t seenPartly = 0;
    for (; frames < 2000 && mm->recreating(); ++frames) {
        Frames(1);
        GameObject* root = mm->currentMap.get();
        // There may be no root yet after the old copy has gone, and the checks below apply just to
        // a structure still being copied.
        if (!root || !mm->recreating()) continue;
        EXPECT_EQ(mm->CurrentMapRoot(), nullptr);
        // What stands so far is the lowest part: nothing copied lies above anything not yet copied.
        const auto& copied = root->transform()->children();
        if (copied.size() < total) ++seenPartly;
        float top = -1e9f;
        for (const Transform* t : copied) top = std::max(top, t->localPosition().y);
        EXPECT_LE(static_cast<int>(copied.size()), static_cast<int>(total));
        size_t under = 0;
        // Counts the template's blocks strictly below the highest one copied. With the top at 3.5
        // these are the row of 10 and the 20 at 1.5 and 2.5, so at least 30 must have been copied.
        // Blocks of equal height may come in any order.
        for (const Transform* t : tmpl->transform()->children()) under += t->localPosition().y < top ? 1 : 0;
        EXPECT_LE(under, copied.size()) << "a block copied while one below it is not";
    }
    // Without a frame that saw a partial copy, the checks in the loop would have proved nothing
    // about the order.
    EXPECT_GT(seenPartly, 0u);
    ASSERT_FALSE(mm->recreating());
    ASSERT_NE(mm->CurrentMapRoot(), nullptr);
    EXPECT_EQ(mm->CurrentMapRoot()->children().size(), total);
    mm->StartSelectedLevel();
    for (int i = 0; i < 200 && (mm->recreating() || dm->reqDestrutableUpd); ++i) Frames(1);
    ASSERT_EQ(dm->destructableList.size(), total);
    // Tests the reference as well as the flag, since the right list size alone would not reveal an
    // empty or unarmed entry.
    for (const auto& d : dm->destructableList) EXPECT_TRUE(d && d->destroyable);
    EXPECT_EQ(dm->totalDestructables, static_cast<int>(total));
}

TEST_F(MapManagerTest, StarterArmsTheFirstStructure) {
    Frames(10);  // the templates take ten frames; the starter asked for the assignment four frame ends in
    // The first structure is level 0-0 with a single block. It is armed here without a call to
    // StartSelectedLevel.
    EXPECT_EQ(dm->totalDestructables, 1);
    EXPECT_TRUE(dm->destructableList[0]->destroyable);
}

}  // namespace
}  // namespace demolab::test
