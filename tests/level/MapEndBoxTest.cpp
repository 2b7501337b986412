// Whatever leaves the level box by moving is taken out of the level, however fast it went: the
// map-end triggers only see what overlaps them during a step.
#include <gtest/gtest.h>

#include <algorithm>

#include "LevelTestSupport.h"
#include "destruction/Debri.h"
#include "destruction/Destructable.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsLimits.h"
#include "platform/physics/Rigidbody.h"

namespace demolab::test {
namespace {

struct MapEndBoxTest : LevelFixture {
    MapEndBoxTest() {
        CatalogueData data = SmallCatalogue(1, 3);
        // Trigger walls 4 thick just outside the box, as in the game's scene.
        const Bounds& box = data.levelBox;
        const Vector3 c = box.center, e = box.extents;
        data.mapEnds = {
            {{c.x + e.x + 2.f, c.y, c.z}, {4.f, 2.f * e.y, 2.f * e.z + 8.f}},
            {{c.x - e.x - 2.f, c.y, c.z}, {4.f, 2.f * e.y, 2.f * e.z + 8.f}},
            {{c.x, c.y + e.y + 2.f, c.z}, {2.f * e.x + 8.f, 4.f, 2.f * e.z + 8.f}},
        };
        levelBox = box;
        Build(data);
        Frames(6);
    }
    bool Listed(const Debri* d) const {
        auto has = [d](const std::vector<Ref<Debri>>& l) {
            return std::any_of(l.begin(), l.end(), [d](const Ref<Debri>& r) { return r.get() == d; });
        };
        return has(dm->debrisList) || has(dm->debrisActiveList);
    }
    Bounds levelBox;
};

TEST_F(MapEndBoxTest, FragmentsLeaveTheLevelWhateverTheirSpeed) {
    struct Case {
        const char* name;
        Vector3 from;  // from the box's centre
        Vector3 velocity;
    };
    const Case cases[] = {
        {"a slow piece through the side", {30, 0, 0}, {15, 0, 0}},
        {"at the speed cap through the side", {30, 5, 0}, {kMaxLinearSpeed, 0, 0}},
        {"far over the cap, where no trigger stands", {0, 10, 0}, {0, 0, -20000}},
        {"a freak push out of the top", {-10, 0, 0}, {0, 1e7f, 0}},
    };
    StartLevel(0, 2);
    Destructable* block = dm->destructableList.back().get();
    std::vector<Ref<GameObject>> pieces = block->debri_list;
    ASSERT_GE(pieces.size(), std::size(cases));
    block->BreakApart();
    for (Joint* j : scene.FindObjectsOfType<Joint>()) scene.Destroy(j);  // each piece flies alone
    Frames(1);
    std::vector<Debri*> frags;
    for (size_t i = 0; i < std::size(cases); ++i) {
        Debri* d = pieces[i]->GetComponent<Debri>();
        ASSERT_TRUE(Listed(d));
        // Far apart, so that they do not meet on the way.
        d->myrigidbody->set_position(levelBox.center + cases[i].from + Vector3(0, 0, 3.f * float(i)));
        d->myrigidbody->set_velocity(cases[i].velocity);
        frags.push_back(d);
    }
    Frames(300);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_FALSE(pieces[i]) << cases[i].name;
        EXPECT_FALSE(Listed(frags[i])) << cases[i].name;
    }
}

TEST_F(MapEndBoxTest, AnIntactBlockThrownOutCountsAsDestroyed) {
    StartLevel(0, 0);  // one block, held only by its ground joint
    ASSERT_EQ(dm->destructableList.size(), 1u);
    Destructable* block = dm->destructableList[0].get();
    Ref<GameObject> go(block->gameObject());
    for (Joint* j : scene.FindObjectsOfType<Joint>()) scene.Destroy(j);
    Frames(1);
    block->Release();  // intact blocks stand anchored; whatever throws one releases it first
    block->GetComponent<Rigidbody>()->set_velocity(Vector3(0, kMaxLinearSpeed, 0));
    Frames(60);
    EXPECT_FALSE(go);
    EXPECT_TRUE(dm->destructableList.empty());
    EXPECT_FLOAT_EQ(dm->mapProgress(), 1.f);
}

TEST_F(MapEndBoxTest, OnlyWhatBelongsToTheLevelIsRemoved) {
    StartLevel(0, 0);
    auto thrown = [&](const char* name, Transform* parent) {
        GameObject* go = GameObject::Create(name, parent);
        go->transform()->SetPosition(levelBox.center);
        go->AddComponent<SphereCollider>()->set_radius(0.2f);
        go->AddComponent<Rigidbody>()->set_velocity(Vector3(0, 0, 900));
        return Ref<GameObject>(go);
    };
    Ref<GameObject> charge = thrown("Charge", mm->GetMapTransform());
    Ref<GameObject> player = thrown("Player", nullptr);
    Frames(120);
    EXPECT_FALSE(charge);
    ASSERT_TRUE(player);
    // Left in play, but no faster than anything may go.
    EXPECT_LE(player->GetComponent<Rigidbody>()->velocity().z, kMaxLinearSpeed * 1.0001f);
    EXPECT_FALSE(levelBox.Contains(player->transform()->position()));
}

}  // namespace
}  // namespace demolab::test
