// Fire passing on through fire triggers: the reach test with the fire front and the put-out area,
// the check rate and its random first delay, progress from every trigger that records a
// neighbour, and what a burnt-out fire's triggers find.
#include <glm/geometric.hpp>

#include "FireTestSupport.h"
#include "fire/FireHookSamples.h"
#include "fire/FlameCollisionCallbacks.h"
#include "platform/core/Log.h"

namespace demolab::test {
namespace {

// Lights unit planks, steps the game and reads what the fire triggers recorded and how much
// ignition progress the neighbours gained. The engine is built in the constructor, so it exists
// before a plank burns. The tests run a frame between creating planks and lighting them. Where the
// reach of the front is not the subject, fireSpread is raised by hand so that the front covers the
// neighbour without waiting for it to crawl.
struct FireTriggerTest : FireFixture {
    FireTriggerTest() { Engine(); }
};

TEST_F(FireTriggerTest, ANeighbourBeyondTheFrontGetsNothingUntilTheFrontReachesIt) {
    FlammableObject* src = Plank({0, 1, 0});
    FlammableObject* next = Plank({1.1f, 1, 0});
    next->ignitionTime = 100.f;
    // Nearly stops the front, so that only the jump of fireSpread further down can bring it to the
    // neighbour.
    src->fireCrawlSpeed = 0.00001f;
    Frames(1);
    // The fire starts at x = -0.5 and the neighbour's near face is at 1.1 - 0.5 = 0.6, which makes
    // the 1.1 the front must cover.
    src->TryToSetOnFireIgniteProgressIncrease({-0.5f, 1.f, 0.f}, 1.f);  // origin on the far face
    ASSERT_EQ(src->fireTriggers.size(), 1u);
    Seconds(1.f);
    EXPECT_EQ(next->GetCurrentIgnitionProgress(), 0.f) << "in the box, but the front is 1.1 away";
    src->fireSpread = 5.f;
    Seconds(0.3f);  // the next check (5 a second) records it
    const float p0 = next->GetCurrentIgnitionProgress();
    EXPECT_GT(p0, 0.f);
    // With ignitionTime at 100 the neighbour cannot light here, so its progress keeps rising and
    // the difference over a second gives the rate.
    Seconds(1.f);
    EXPECT_NEAR(next->GetCurrentIgnitionProgress() - p0, 1.f, 0.05f) << "one unit per second of contact";
}

TEST_F(FireTriggerTest, TwoBurningBoxesTouchingANeighbourIgniteItTwiceAsFast) {
    FlammableObject* a = Plank({-1.1f, 1, 0});
    FlammableObject* b = Plank({1.1f, 1, 0});
    FlammableObject* mid = Plank({0, 1, 0});
    mid->ignitionTime = 100.f;
    Frames(1);
    a->SetOnFireFromCenter();
    a->fireSpread = 5.f;
    Seconds(1.f);
    const float one = mid->GetCurrentIgnitionProgress();
    b->SetOnFireFromCenter();
    b->fireSpread = 5.f;
    // Gives b's trigger time for its first check, which comes within 0.2 s, so both triggers feed
    // the neighbour for the whole measured second.
    Seconds(0.3f);
    const float start = mid->GetCurrentIgnitionProgress();
    Seconds(1.f);
    EXPECT_GT(one, 0.f);
    EXPECT_NEAR(mid->GetCurrentIgnitionProgress() - start, 2.f, 0.1f);
}

TEST_F(FireTriggerTest, APointInsideThePutOutAreaIsNeverReached) {
    FlammableObject* src = Plank({0, 1, 0});
    Frames(1);
    src->SetOnFireFromCenter();
    // The front covers everything nearby, so a refused point can only be due to the put-out area.
    src->fireSpread = 100.f;
    FireTrigger* t = src->fireTriggers.at(0).get();
    EXPECT_TRUE(t->Reached({0.5f, 1.f, 0.f}));
    src->approxSize = 100.f;
    src->IncrementalExtinguish({0.5f, 1.f, 0.f}, 0.3f, 0.f);
    EXPECT_FALSE(t->Reached({0.5f, 1.f, 0.f}));
    // About 0.14 from the centre of the put-out area, inside its radius of 0.3; the point on the
    // opposite face is 1.0 away.
    EXPECT_FALSE(t->Reached({0.6f, 1.1f, 0.f}));
    EXPECT_TRUE(t->Reached({-0.5f, 1.f, 0.f}));
}

TEST_F(FireTriggerTest, ChecksRunFiveTimesASecondAfterARandomFirstDelay) {
    std::vector<FlammableObject*> fires;
    for (int i = 0; i < 12; ++i) fires.push_back(Plank({3.f * static_cast<float>(i), 1, 0}));
    Frames(1);
    for (FlammableObject* f : fires) f->SetOnFireFromCenter();
    std::vector<FireTrigger*> triggers;
    for (FlammableObject* f : fires) triggers.push_back(f->fireTriggers.at(0).get());
    std::vector<int> firstFrame(triggers.size(), -1);
    // Frames of 0.01 s cut the 0.2 s check period into 20, fine enough to tell the random first
    // delays apart.
    constexpr float kDt = 0.01f;
    for (int frame = 1; frame <= 200; ++frame) {  // 2 s
        Frames(1, kDt);
        for (size_t i = 0; i < triggers.size(); ++i)
            if (firstFrame[i] < 0 && triggers[i]->checkCount > 0) firstFrame[i] = frame;
    }
    int earliest = 1000, latest = 0;
    for (size_t i = 0; i < triggers.size(); ++i) {
        ASSERT_GT(firstFrame[i], 0);
        EXPECT_LE(static_cast<float>(firstFrame[i]) * kDt, 0.2f + 2 * kDt) << "within one period";
        earliest = std::min(earliest, firstFrame[i]);
        latest = std::max(latest, firstFrame[i]);
        // Two seconds at 5 a second make 10 checks; the random first delay can shift the count by
        // one.
        EXPECT_NEAR(static_cast<float>(triggers[i]->checkCount), 10.f, 1.f) << "5 a second";
    }
    EXPECT_GT(latest - earliest, 3) << "the first checks are spread, not all in one frame";
}

TEST_F(FireTriggerTest, TheBurningObjectIsNotItsOwnNeighbourAndBurntOutTriggersFindNothing) {
    FlammableObject* src = Plank({0, 1, 0}, 0.5f, 0.5f);
    FlammableObject* next = Plank({1.1f, 1, 0});
    next->ignitionTime = 100.f;
    Frames(1);
    src->SetOnFireFromCenter();
    src->fireSpread = 5.f;
    FireTrigger* t = src->fireTriggers.at(0).get();
    Seconds(0.3f);
    ASSERT_EQ(t->flamsAndPositions.size(), 1u);
    EXPECT_EQ(t->flamsAndPositions[0].flamObj.get(), next);
    // Takes the burn to about 1.3 s, past the 0.5 + 0.5 s after which the plank is burnt out.
    Seconds(1.f);
    ASSERT_TRUE(src->burntOut);
    Seconds(0.3f);
    // Also guards the next line, since t is a plain pointer into this trigger.
    ASSERT_TRUE(src->fireTriggers.at(0)) << "not removed before 7 s";
    EXPECT_TRUE(t->flamsAndPositions.empty());
}

TEST_F(FireTriggerTest, ABurningNeighbourThatMayNotRelightIsStillAListenerAndCallbackTarget) {
    FlammableObject* src = Plank({0, 1, 0});
    FlammableObject* next = Plank({1.1f, 1, 0});
    next->gameObject()->AddComponent<SimpleInteractWithFire>();
    next->gameObject()->set_tag("Haystack");
    auto* cb = Engine()->gameObject()->AddComponent<FlameCollisionCallbacks>();
    cb->affectedTags = {"Haystack"};
    auto* second = Engine()->gameObject()->AddComponent<FlameCollisionCallbacks>();
    second->affectedTags = {"Haystack"};
    int first = 0, other = 0;
    cb->CallbackFunctions.AddListener([&] { ++first; });
    second->CallbackFunctions.AddListener([&] { ++other; });
    Frames(1);
    // Lit before the source, so the neighbour is already burning when the source's trigger makes
    // its first check.
    next->SetOnFireFromCenter();
    src->SetOnFireFromCenter();
    src->fireSpread = 5.f;
    Log::ResetCounts();
    Seconds(0.5f);
    FireTrigger* t = src->fireTriggers.at(0).get();
    EXPECT_TRUE(t->flamsAndPositions.empty()) << "burning, and No re-ignition";
    EXPECT_EQ(t->interactWithFires.size(), 1u);
    EXPECT_EQ(t->collisionCallbackObjs.size(), 1u);
    EXPECT_GT(first, 0);
    EXPECT_EQ(other, 0) << "only the first callbacks component that lists it";
}

}  // namespace
}  // namespace demolab::test
