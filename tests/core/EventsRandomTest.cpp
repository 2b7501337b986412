/*
 * Tests the event list and the random helpers. The event tests change or break the list during a
 * call and then invoke it again; the random tests check repeatable seeds, range ends and the
 * bounds of the noise.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/core/Event.h"
#include "platform/core/Random.h"

using namespace demolab;

TEST(EventTest, RemovalWhileInvokingTakesEffectNextTime) {
    Event<int> ev;
    std::vector<int> calls;
    // Declared before the first listener, which captures it by reference and reads the id assigned
    // later.
    Event<int>::Id second = 0;
    ev.AddListener([&](int v) {
        calls.push_back(v);
        ev.RemoveListener(second);
    });
    second = ev.AddListener([&](int v) { calls.push_back(v * 10); });
    // Gives 1, then 10 from the listener just removed; the next call gives only 2.
    ev.Invoke(1);
    ev.Invoke(2);
    EXPECT_EQ(calls, (std::vector<int>{1, 10, 2}));
}

TEST(RandomTest, SeededAndRangeEnds) {
    Random::InitState(42);
    std::vector<int> a;
    for (int i = 0; i < 20; ++i) a.push_back(Random::Range(0, 1000));
    Random::InitState(42);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::Range(0, 1000), a[static_cast<size_t>(i)]);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) seen.insert(Random::Range(0, 3));
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2})) << "max is exclusive for integers";
    EXPECT_EQ(Random::Range(5, 5), 5);
    for (int i = 0; i < 1000; ++i) {
        float f = Random::Range(1.f, 2.f);
        EXPECT_GE(f, 1.f);
        EXPECT_LE(f, 2.f);
    }
}

TEST(RandomTest, PerlinIsSmoothAndBounded) {
    for (float x = 0; x < 10; x += 0.37f)
        for (float y = 0; y < 10; y += 0.41f) {
            float v = PerlinNoise(x, y);
            EXPECT_GE(v, 0.f);
            EXPECT_LE(v, 1.f);
            EXPECT_LT(std::abs(PerlinNoise(x + 0.01f, y) - v), 0.05f);
        }
    // Gradient noise is zero at whole coordinates, which is 0.5 once mapped to 0..1.
    EXPECT_NEAR(PerlinNoise(3.f, 7.f), 0.5f, 1e-6f);
}

TEST(EventTest, ThrowingHandlerLeavesTheListUsable) {
    Event<> ev;
    int calls = 0;
    Event<>::Id thrower = ev.AddListener([] { throw 1; });
    ev.AddListener([&] { ++calls; });
    // The throw skips the second listener, so calls is still 0 here.
    EXPECT_THROW(ev.Invoke(), int);
    ev.RemoveListener(thrower);
    ev.Invoke();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ev.Count(), 1u);
}
