#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "DestructionTestSupport.h"
#include "common/RunStats.h"
#include "destruction/Connector.h"
#include "destruction/DestructableGroups.h"
#include "destruction/DestructableSupport.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Rigidbody.h"

namespace demolab::test {
namespace {

struct DestructableSupportTest : DestructionFixture {
    // Unit blocks standing on the ground (top at y = 0.5), made in the order given.
    std::vector<Destructable*> Blocks(const std::vector<Vector3>& at) {
        std::vector<Destructable*> out;
        for (const Vector3& p : at) out.push_back(Block(p)->GetComponent<Destructable>());
        return out;
    }
    // Arms the blocks and waits until their joints have relaxed (1 to 1.25 s of real time).
    void Arm() {
        BuildTemplates();
        Frames(80);
    }
    static std::vector<std::string> Released(const std::vector<Ref<Destructable>>& blocks) {
        std::vector<std::string> out;
        for (const auto& r : blocks)
            if (r && !r->anchored()) out.push_back(r->gameObject()->name());
        return out;
    }
    static void Name(Destructable* d, const std::string& name) { d->gameObject()->set_name(name); }
    // A 2 x 2 tower `high` blocks high: its base blocks but the one at (0, 0) when `keepCorner`, and
    // what stands on the base.
    void Tower(int high, bool keepCorner, std::vector<Destructable*>& base,
               std::vector<Ref<Destructable>>& upper) {
        for (int y = 1; y <= high; ++y)
            for (int x = 0; x < 2; ++x)
                for (int z = 0; z < 2; ++z) {
                    Destructable* d = Block(Vector3(x, y, z))->GetComponent<Destructable>();
                    if (y == 1 && (x || z || !keepCorner)) base.push_back(d);
                    if (y > 1) upper.emplace_back(d);
                }
    }
    // Breaks the block and takes its fragments away, so that what it held has room to fall.
    static void ClearAway(Destructable* d) {
        const std::vector<Ref<GameObject>> fragments = d->debri_list;
        d->BreakApart();
        for (const auto& f : fragments) Destroy(f.get());
    }
};

struct SupportCase {
    const char* name;
    float connectionForce;
    int maxJoints;
    std::vector<Vector3> blocks;  // the first is broken
    std::vector<std::string> released;
};

struct WhatComesDown : DestructableSupportTest, ::testing::WithParamInterface<SupportCase> {};

TEST_P(WhatComesDown, WhatHangsOnNothingOrOnTooLittleComesDown) {
    const SupportCase& c = GetParam();
    Manager()->connectionForce = c.connectionForce;
    manager->maxJointsPerBody = c.maxJoints;
    Ground();
    std::vector<Destructable*> blocks = Blocks(c.blocks);
    std::vector<Ref<Destructable>> refs;
    std::vector<Vector3> at;
    for (size_t i = 0; i < blocks.size(); ++i) {
        Name(blocks[i], "b" + std::to_string(i));
        refs.emplace_back(blocks[i]);
        at.push_back(blocks[i]->transform()->position());
    }
    Arm();
    for (const auto& r : refs) ASSERT_TRUE(r->anchored());
    ClearAway(blocks[0]);
    Frames(1);
    EXPECT_EQ(Released(refs), c.released);
    Frames(120);
    for (size_t i = 1; i < refs.size(); ++i) {
        if (!refs[i]) continue;  // broke where it landed: it came down too
        const std::string name = "b" + std::to_string(i);
        const bool fell = refs[i]->transform()->position().y < at[i].y - 0.3f;
        const bool released = std::find(c.released.begin(), c.released.end(), name) != c.released.end();
        EXPECT_EQ(fell, released) << name;
    }
}

// A 3 x 3 wall: the middle column hangs on four side joints when its base breaks.
const std::vector<Vector3> kWall = {{0, 1, 0}, {-1, 1, 0}, {1, 1, 0}, {-1, 2, 0}, {0, 2, 0},
                                    {1, 2, 0}, {-1, 3, 0}, {0, 3, 0}, {1, 3, 0}};

INSTANTIATE_TEST_SUITE_P(
    Structures, WhatComesDown,
    ::testing::Values(
        SupportCase{"HeldByItsNeighboursJoints", 2000.f, 2, kWall, {}},
        SupportCase{"JointsWeakerThanTheWeight", 1.f, 2, kWall, {"b4", "b7"}},
        // Made top down, so the upper blocks hold the joints to the ones below them.
        SupportCase{"LoneStack", 2000.f, 2, {{0, 1, 0}, {0, 3, 0}, {0, 2, 0}}, {"b1", "b2"}},
        SupportCase{"StandingWithoutJoints", 2000.f, 0, {{-1, 1, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}}, {}},
        // A deck between two piers on a middle pier whose base breaks: the span and the pier's top
        // come down between the piers, as one body, past the deck blocks that stay.
        SupportCase{"DeckSpanBetweenPiers",
                    1.f,
                    2,
                    {{2, 1, 0},
                     {0, 1, 0},
                     {0, 2, 0},
                     {4, 1, 0},
                     {4, 2, 0},
                     {0, 3, 0},
                     {4, 3, 0},
                     {2, 2, 0},
                     {1, 3, 0},
                     {2, 3, 0},
                     {3, 3, 0}},
                    {"b7", "b8", "b9", "b10"}}),
    [](const ::testing::TestParamInfo<SupportCase>& i) { return std::string(i.param.name); });

TEST_F(DestructableSupportTest, BlockOnABlockThatBreaksIsReleasedAgain) {
    Manager();
    Ground();
    // Without joints the upper block stands on the lower one alone.
    manager->maxJointsPerBody = 0;
    std::vector<Destructable*> stack = Blocks({{0, 1, 0}, {0, 2, 0}, {0, 3, 0}});
    Ref<Destructable> middle(stack[1]), top(stack[2]);
    Arm();
    ClearAway(stack[0]);
    Frames(1);
    ASSERT_FALSE(middle->anchored());
    ASSERT_FALSE(top->anchored());
    // Down on the fragments and lying still: kinematic again, out of the physics' work.
    for (int i = 0; i < 600 && !(middle && top && middle->settled() && top->settled()); ++i) Frames(1);
    ASSERT_TRUE(middle && top);
    ASSERT_TRUE(middle->settled());
    ASSERT_TRUE(top->settled());
    EXPECT_TRUE(top->GetComponent<Rigidbody>()->isKinematic());
    const float lay = top->transform()->position().y;
    ASSERT_GT(lay, middle->transform()->position().y + 0.5f);
    ClearAway(middle.get());
    EXPECT_FALSE(top->settled());
    EXPECT_FALSE(top->GetComponent<Rigidbody>()->isKinematic());
    Frames(120);
    if (top) {
        EXPECT_LT(top->transform()->position().y, lay - 0.3f);
    }
}

TEST_F(DestructableSupportTest, JointsToABrokenBlockGoWithIt) {
    Manager();
    Ground();
    // The upper block comes a frame later, so the joint between the two is its own.
    Destructable* below = Block(Vector3(0, 1, 0))->GetComponent<Destructable>();
    Frames(1);
    Destructable* above = Block(Vector3(0, 2, 0))->GetComponent<Destructable>();
    Arm();
    ASSERT_EQ(above->gameObject()->GetComponents<Joint>().size(), 1u);
    ASSERT_EQ(above->gameObject()->GetComponent<Joint>()->connectedBody(), below->GetComponent<Rigidbody>());
    const std::vector<Ref<GameObject>> fragments = below->debri_list;
    below->BreakApart();
    for (Joint* j : above->gameObject()->GetComponents<Joint>()) EXPECT_FALSE(j->enabled());
    for (const auto& f : fragments) Destroy(f.get());
    Frames(1);
    EXPECT_TRUE(above->gameObject()->GetComponents<Joint>().empty());
    // Not held by the world where the broken block was: it hangs on nothing and comes down.
    EXPECT_FALSE(above->anchored());
    Frames(60);
    EXPECT_LT(above->transform()->position().y, 1.2f);
}

TEST_F(DestructableSupportTest, AnchoredBlocksCostTheWorldNothing) {
    Manager();
    Ground();
    std::vector<Vector3> at;
    for (int x = 0; x < 4; ++x)
        for (int y = 1; y <= 6; ++y) at.emplace_back(static_cast<float>(x), static_cast<float>(y), 0.f);
    Blocks(at);
    Arm();
    const PhysicsStats s = Physics::stats();
    EXPECT_EQ(s.kinematicBodies, 24);
    EXPECT_EQ(s.dynamicBodies - s.sleepingBodies, 0);
    EXPECT_EQ(s.contacts, 0);
}

}  // namespace
}  // namespace demolab::test

namespace demolab::test {
namespace {

TEST_F(DestructableSupportTest, ATowerOnOneCornerTipsAsOneBodyTowardTheGap) {
    Manager();
    Ground();
    // 2 x 2, eight high; three of its four base blocks go, the one at (0, 0) stays.
    std::vector<Destructable*> base;
    std::vector<Ref<Destructable>> upper;
    Tower(8, true, base, upper);
    Arm();
    GameObject::Create("RunStats")->AddComponent<RunStats>();  // this case's counters
    for (Destructable* d : base) ClearAway(d);
    Frames(1);
    for (const auto& r : upper) ASSERT_TRUE(r->carried());
    EXPECT_EQ(BlockGroup::stats().made, 1);
    EXPECT_EQ(BlockGroup::stats().largest, 29);
    const Vector3 top = upper.back()->transform()->position();  // (1, 8, 1)
    Frames(240);
    // It went over its corner toward the gap (+x, +z), as one body.
    ASSERT_TRUE(upper.back());
    const Vector3 moved = upper.back()->transform()->position() - top;
    EXPECT_GT(std::max(moved.x, moved.z), 0.5f);
    EXPECT_GT(std::min(moved.x, moved.z), -0.1f);
    EXPECT_GT(BlockGroup::stats().tilt.back().second, 5.f);
}

TEST_F(DestructableSupportTest, AGroupThatComesToRestWhereItStoodIsHeldAgain) {
    Manager();
    Ground();
    manager->maxJointsPerBody = 6;
    // Four wide, five high, on the feet of its two east columns: its centre is 9 cm inside their
    // edge, within the margin, so it is released, and being stable it comes to rest where it stood.
    std::vector<Ref<Destructable>> wall;
    for (int x : {0, 1}) wall.emplace_back(Block(Vector3(x, 1, 0))->GetComponent<Destructable>());
    for (int y = 2; y <= 6; ++y)
        for (int x = -2; x <= 1; ++x)
            wall.emplace_back(Block(Vector3(x, y, 0))->GetComponent<Destructable>());
    Destructable* extra = Block(Vector3(5, 1, 0))->GetComponent<Destructable>();  // broken to ask for a check
    Arm();
    GameObject::Create("RunStats")->AddComponent<RunStats>();  // this case's counters
    ClearAway(extra);
    DestructableSupport::Request(wall[0].get());
    Frames(1);
    ASSERT_EQ(BlockGroup::stats().made, 1);
    for (const auto& r : wall) ASSERT_TRUE(r->carried());
    Frames(240);
    EXPECT_EQ(BlockGroup::stats().rested, 1);
    for (const auto& r : wall) {
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->anchored());
    }
}

TEST_F(DestructableSupportTest, ABigGroupStandsWhileItsBlocksJoinItAndABreakUpThenSetsThemAllMoving) {
    Manager();
    Ground();
    // 2 x 2 and 72 high on four base blocks that go: 284 blocks hang on nothing, more than join the
    // group's body in one frame.
    std::vector<Destructable*> base;
    std::vector<Ref<Destructable>> upper;
    Tower(72, false, base, upper);
    ASSERT_GT(upper.size(), BlockGroup::kJoinPerFrame);
    Arm();
    GameObject::Create("RunStats")->AddComponent<RunStats>();  // this case's counters
    const Vector3 top = upper.back()->transform()->position();
    for (Destructable* d : base) ClearAway(d);
    Frames(2);  // the release, then the first blocks join
    ASSERT_EQ(BlockGroup::stats().made, 1);
    BlockGroup* group = nullptr;
    size_t joined = 0;
    for (const auto& r : upper) {
        ASSERT_TRUE(r->carried());
        if (BlockGroup* g = r->GetComponentInParent<BlockGroup>()) {
            group = g;
            ++joined;
        }
    }
    ASSERT_TRUE(group);
    EXPECT_EQ(joined, BlockGroup::kJoinPerFrame);
    EXPECT_LT(glm::length(upper.back()->transform()->position() - top), 1e-3f);  // held meanwhile
    // Broken up half-way: the blocks in its body and those still joining it all fall on their own.
    group->BreakUp();
    Frames(1);
    for (const auto& r : upper) {
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->carried());
        EXPECT_FALSE(r->anchored());
        EXPECT_FALSE(r->GetComponentInParent<BlockGroup>());
        EXPECT_FALSE(r->GetComponent<Rigidbody>()->isKinematic());
        EXPECT_TRUE(r->GetComponent<Rigidbody>()->enabled());
    }
    Frames(30);
    ASSERT_TRUE(upper.back());
    EXPECT_LT(upper.back()->transform()->position().y, top.y - 0.5f);
}

}  // namespace
}  // namespace demolab::test

namespace demolab::test {
namespace {

// The kept graph of the structure against a walk over the blocks' connectors themselves: the same
// groups, verdicts and blocks in the same order, before and after breaks and a joint that went.
struct GraphCase {
    const char* name;
    std::vector<Vector3> blocks;
    std::vector<int> broken;  // broken one after the other, a check between each
};

struct TheGraphWalk : DestructableSupportTest, ::testing::WithParamInterface<GraphCase> {
    static std::vector<std::string> Describe(const std::vector<DestructableSupport::Found>& found) {
        std::vector<std::string> out;
        for (const auto& f : found) {
            std::string s = std::to_string(static_cast<int>(f.verdict)) + ":";
            for (Destructable* d : f.blocks) s += " " + d->gameObject()->name();
            out.push_back(s);
        }
        return out;
    }
    static void Same(const std::vector<Ref<Destructable>>& touched,
                     std::vector<std::string>* groups = nullptr) {
        const auto byGraph = Describe(DestructableSupport::WouldRelease(touched, false));
        EXPECT_EQ(byGraph, Describe(DestructableSupport::WouldRelease(touched, true)));
        if (groups) *groups = byGraph;
    }
};

TEST_P(TheGraphWalk, ReleasesWhatTheWalkOverTheConnectorsReleases) {
    const GraphCase& c = GetParam();
    Manager()->connectionForce = 2000.f;
    Ground();
    std::vector<Destructable*> blocks = Blocks(c.blocks);
    std::vector<Ref<Destructable>> all;
    for (size_t i = 0; i < blocks.size(); ++i) {
        Name(blocks[i], "b" + std::to_string(i));
        all.emplace_back(blocks[i]);
    }
    Arm();
    Same(all);  // the graph is built here, before anything changed
    bool released = false;
    for (int b : c.broken) {
        ASSERT_TRUE(all[static_cast<size_t>(b)]);
        ClearAway(all[static_cast<size_t>(b)].get());
        std::vector<std::string> groups;
        Same(all, &groups);
        released = released || !groups.empty();
        Frames(2);  // the scheduled check releases them
        Same(all);
    }
    EXPECT_TRUE(released) << "the case should bring something down";
    // A joint that went (burnt) between two standing blocks counts the same in both walks.
    for (const auto& r : all)
        if (r && r->anchored())
            for (Joint* j : r->gameObject()->GetComponents<Joint>())
                if (j->enabled() && j->connectedBody()) {
                    j->set_enabled(false);
                    Same(all);
                    return;
                }
}

std::vector<Vector3> TowerOnCorner() {
    std::vector<Vector3> at;
    for (int y = 1; y <= 6; ++y)
        for (int x = 0; x < 2; ++x)
            for (int z = 0; z < 2; ++z) at.emplace_back(x, y, z);
    return at;
}

std::vector<Vector3> Cantilever() {
    // A column, an arm off its top and a prop under the arm's end.
    std::vector<Vector3> at = {{0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {8, 1, 0}, {8, 2, 0}};
    for (int x = 1; x <= 8; ++x) at.emplace_back(x, 3, 0);
    return at;
}

std::vector<Vector3> Bridge() {
    std::vector<Vector3> at;
    for (int y = 1; y <= 3; ++y) {
        at.emplace_back(0, y, 0);
        at.emplace_back(6, y, 0);
    }
    for (int x = 0; x <= 6; ++x) at.emplace_back(x, 4, 0);
    return at;
}

INSTANTIATE_TEST_SUITE_P(Structures, TheGraphWalk,
                         ::testing::Values(GraphCase{"tower_on_one_corner", TowerOnCorner(), {1, 2, 3}},
                                           GraphCase{"cantilever_loses_its_prop", Cantilever(), {3, 0}},
                                           GraphCase{"bridge_loses_a_pier", Bridge(), {1, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace demolab::test
