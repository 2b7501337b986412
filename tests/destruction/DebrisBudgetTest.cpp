// The debris frame budget: past it, breaks keep their largest fragments, resting fragments freeze
// sooner (high ones too) and, if that is not enough, the small and far ones dissolve first.
#include <gtest/gtest.h>

#include <vector>

#include "DestructionTestSupport.h"
#include "destruction/Debri.h"
#include "platform/physics/Physics.h"

namespace demolab::test {
namespace {

// Below any real step: every step is over it.
constexpr float kAlwaysOver_ms = 1e-6f;

struct DebrisBudgetTest : DestructionFixture {
    DebrisBudgetTest() {
        Ground();
        BuildTemplates(4);
    }
    // n blocks ten to a row, 1.5 m apart, rows along z.
    std::vector<Destructable*> Blocks(int n, float x0, float y = 1.f) {
        std::vector<Destructable*> out;
        for (int i = 0; i < n; ++i) {
            const Vector3 at(x0 + 1.5f * static_cast<float>(i % 10), y, 1.5f * static_cast<float>(i / 10));
            out.push_back(Block(at)->GetComponent<Destructable>());
        }
        Frames(2);  // registered on their first frame
        manager->SetDestructables();
        for (int i = 0; i < 60 && manager->reqDestrutableUpd; ++i) Frames(1);  // armed over frames
        return out;
    }
    static int Made(const Destructable* d) {
        int n = 0;
        for (const auto& ref : d->debri_list)
            if (const GameObject* f = ref.get())
                if (const Debri* frag = f->GetComponent<Debri>(); frag && !frag->dissolving()) ++n;
        return n;
    }
    static int GivenUp(const Destructable* d) {
        int n = 0;
        for (const auto& ref : d->debri_list)
            if (const GameObject* f = ref.get())
                if (const Debri* frag = f->GetComponent<Debri>(); frag && frag->dissolving()) {
                    ++n;
                    const Rigidbody* rb = frag->myrigidbody.get();
                    EXPECT_TRUE(rb && rb->isKinematic()) << "a given-up fragment shrinks where it broke";
                    EXPECT_EQ(frag->listID, -1);
                }
        return n;
    }
};

// A block breaking while the steps are over budget keeps two of its four fragments, the larger
// ones; within budget, or with the budget off, it keeps all four.
TEST_F(DebrisBudgetTest, ABreakOverBudgetKeepsItsLargestHalf) {
    struct Case {
        float budget_ms;
        int made, givenUp;
    };
    // Over budget last: the lean mode outlasts the case by a second and a half.
    for (const Case c : {Case{1e6f, 4, 0}, Case{0.f, 4, 0}, Case{kAlwaysOver_ms, 2, 2}}) {
        manager->stepBudgetMs = c.budget_ms;
        std::vector<Destructable*> blocks = Blocks(1, 0.f);
        Frames(4);  // a step or two seen by the budget
        Destructable* d = blocks[0];
        d->BreakApart();
        EXPECT_EQ(Made(d), c.made) << c.budget_ms;
        EXPECT_EQ(GivenUp(d), c.givenUp) << c.budget_ms;
        if (c.givenUp > 0) {
            float keptMin = 1e9f, lostMax = 0.f;
            for (const auto& ref : d->debri_list) {
                const GameObject* f = ref.get();
                const Vector3 e = f->GetComponent<MeshRenderer>()->bounds().extents;
                const float v = e.x * e.y * e.z;
                if (f->GetComponent<Debri>()->dissolving())
                    lostMax = std::max(lostMax, v);
                else
                    keptMin = std::min(keptMin, v);
            }
            EXPECT_GE(keptMin, lostMax);
        }
        for (Debri* f : scene.FindObjectsOfType<Debri>()) f->Vanish();
        Frames(1);
    }
    EXPECT_EQ(manager->budgetStats.leanBreaks, 1);
    EXPECT_EQ(manager->budgetStats.givenUpLean, 2);
}

// Many breaks in one frame go lean once they alone would admit more than a step carries, before
// any step has shown what they cost.
TEST_F(DebrisBudgetTest, ABurstOfBreaksInOneFrameGoesLeanPastFourHundredFragments) {
    manager->stepBudgetMs = 1e6f;  // no step is over it
    manager->maxDebris = 100000;
    std::vector<Destructable*> blocks = Blocks(110, 0.f);
    for (Destructable* d : blocks) d->BreakApart();
    int full = 0, lean = 0;
    for (const Destructable* d : blocks) (Made(d) == 4 ? full : lean) += 1;
    EXPECT_EQ(full, 101);  // 404 fragments: the 101st block still saw 400
    EXPECT_EQ(lean, 9);
    Frames(3);  // a step: the next breaks are full again
    const std::vector<Destructable*> more = Blocks(1, 0.f, 4.f);
    more[0]->BreakApart();
    EXPECT_EQ(Made(more[0]), 4);
}

// Over budget, fragments that lie still freeze within a fraction of a second, high ones too; when
// the steps stay over, resting fragments dissolve, the far ones before the near ones.
TEST_F(DebrisBudgetTest, OverBudgetRestingFragmentsFreezeSoonerThenTheFarOnesDissolveFirst) {
    manager->stepBudgetMs = 1e6f;  // the pieces come to rest within budget
    std::vector<Destructable*> near = Blocks(10, -7.f, 1.f);
    std::vector<Destructable*> far = Blocks(10, 30.f, 1.f);
    manager->freezeY = 0.f;  // the freezer's own looks would leave them all alone
    for (Destructable* d : near) d->BreakApart();
    for (Destructable* d : far) d->BreakApart();
    Frames(240);
    ASSERT_EQ(manager->budgetStats.stepsOver, 0);
    manager->stepBudgetMs = kAlwaysOver_ms;
    Frames(30);  // half a second at time scale 1
    EXPECT_GT(manager->budgetStats.frozenSooner, 0);
    EXPECT_EQ(manager->budgetStats.dissolved, 0) << "nothing given up before the freezing had its chance";
    EXPECT_GT(manager->debrisFrozenList.size(), 40u);
    // No camera: distances count from the origin, so the blocks at x 30 are the far ones.
    int nearGone = 0, farGone = 0;
    for (int i = 0; i < 120 && farGone == 0 && nearGone == 0; ++i) {
        Frames(1);
        for (Debri* f : scene.FindObjectsOfType<Debri>())
            if (f->dissolving()) (f->transform()->position().x > 20.f ? farGone : nearGone) += 1;
    }
    EXPECT_GT(farGone, 0);
    EXPECT_EQ(nearGone, 0);
    EXPECT_EQ(manager->budgetStats.dissolved, farGone);
}

}  // namespace
}  // namespace demolab::test
