// Hand-worked cases of the support rule: blocks of 10 kg (98.1 N), unit cells, ground top at 0.5.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "destruction/SupportRule.h"

namespace demolab::test {
namespace {

constexpr float kG = 9.81f;
constexpr float kMass = 10.f;

struct Structure {
    std::vector<SupportBlock> blocks;
    std::vector<SupportTie> ties;

    // A block at cell (x, y, z); y = 1 stands on the ground, above that on the cell below if any.
    int Add(int x, int y, int z = 0) {
        SupportBlock b;
        b.centre = Vector3(x, y, z);
        b.mass = kMass;
        b.onGround = y == 1;
        for (size_t i = 0; i < blocks.size(); ++i)
            if (blocks[i].centre == Vector3(x, y - 1, z)) b.below = static_cast<int>(i);
        blocks.push_back(b);
        // Blocks already standing on this cell's top.
        for (SupportBlock& o : blocks)
            if (o.centre == Vector3(x, y + 1, z)) o.below = static_cast<int>(blocks.size() - 1);
        return static_cast<int>(blocks.size() - 1);
    }
    void Tie(int a, int b, float strength) {
        ties.push_back({a, b, 0.5f * (blocks[a].centre + blocks[b].centre), strength, strength});
    }
    int At(int x, int y, int z = 0) const {
        for (size_t i = 0; i < blocks.size(); ++i)
            if (blocks[i].centre == Vector3(x, y, z)) return static_cast<int>(i);
        return -1;
    }
    // Ties every pair of face neighbours with the given strength.
    void TieAll(float strength) {
        for (size_t i = 0; i < blocks.size(); ++i)
            for (size_t k = i + 1; k < blocks.size(); ++k) {
                const Vector3 d = blocks[i].centre - blocks[k].centre;
                if (std::abs(d.x) + std::abs(d.y) + std::abs(d.z) == 1.f)
                    Tie(static_cast<int>(i), static_cast<int>(k), strength);
            }
    }
    std::string Verdict() const {
        const SupportResult r = CheckSupport(blocks, ties, {}, kG);
        std::string out;
        for (const ReleasedGroup& g : r.released) {
            if (!out.empty()) out += " ";
            out += g.verdict == SupportVerdict::Hangs      ? "hangs"
                   : g.verdict == SupportVerdict::Overhang ? "overhang"
                                                           : "tips";
            out += ':';
            out += std::to_string(g.blocks.size());
        }
        return out.empty() ? "stands" : out;
    }
};

// A 2 x 2 tower six high with some of its four base blocks gone: centre of mass over (0.5, 0.5).
Structure Tower(const std::vector<std::pair<int, int>>& base) {
    Structure s;
    for (auto [x, z] : base) s.Add(x, 1, z);
    for (int y = 2; y <= 6; ++y)
        for (int x = 0; x < 2; ++x)
            for (int z = 0; z < 2; ++z) s.Add(x, y, z);
    s.TieAll(1e6f);
    return s;
}

TEST(SupportRule, AColumnOnOneCorner) {
    // On one corner block the centre is over that block's corner: 0 inside, short of the margin.
    EXPECT_EQ(Tower({{0, 0}}).Verdict(), "tips:21");
    // On two side by side it is on their edge; on two across a diagonal 0.71 inside their hull.
    EXPECT_EQ(Tower({{0, 0}, {1, 0}}).Verdict(), "tips:22");
    EXPECT_EQ(Tower({{0, 0}, {1, 1}}).Verdict(), "stands");
    EXPECT_EQ(Tower({{0, 0}, {1, 0}, {0, 1}}).Verdict(), "stands");
}

TEST(SupportRule, AnLShape) {
    // A column four high with an arm along its top, strongly tied: the arm is carried, and the
    // whole stands while its centre, x = (1 + ... + n) / (4 + n), is over the column's foot.
    auto lShape = [](int arm) {
        Structure s;
        for (int y = 1; y <= 4; ++y) s.Add(0, y);
        for (int x = 1; x <= arm; ++x) s.Add(x, 4);
        s.TieAll(1e6f);
        return s.Verdict();
    };
    EXPECT_EQ(lShape(1), "stands");  // centre at 0.2: 0.3 inside
    EXPECT_EQ(lShape(2), "tips:6");  // 3/6 = 0.5: on the foot's edge
    EXPECT_EQ(lShape(3), "tips:7");  // 6/7 = 0.86: off it
}

TEST(SupportRule, ABridgeWithOnePierGone) {
    // Piers (two high) under a deck at y = 3 from x = 0 to 4; one pier's base is broken.
    auto bridge = [](std::vector<int> piers, int broken, float strength) {
        Structure s;
        for (int x : piers)
            for (int y = 1; y <= 2; ++y)
                if (!(y == 1 && x == broken)) s.Add(x, y);
        for (int x = 0; x <= 4; ++x) s.Add(x, 3);
        s.TieAll(strength);
        return s.Verdict();
    };
    // The middle one: the deck's middle three and the pier's top (392 N) hang on two deck ties
    // around their centre, so nothing bends: the ties hold 4,000 N, not 300.
    EXPECT_EQ(bridge({0, 2, 4}, 2, 2000.f), "stands");
    EXPECT_EQ(bridge({0, 2, 4}, 2, 150.f), "hangs:4");
    // An end one of two: the deck's last four and the pier's top (490 N, centre at x = 2.8) hang off
    // one tie at x = 0.5: 1,128 N m, more than a tie of 1,000 N (m) carries, so the overhang comes
    // down; a tie of 2,000 carries it, and then the bridge (centre at x = 1.75) tips off its pier.
    EXPECT_EQ(bridge({0, 4}, 4, 1000.f), "overhang:5");
    EXPECT_EQ(bridge({0, 4}, 4, 2000.f), "tips:8");
}

TEST(SupportRule, ACantileverOfGrowingLength) {
    // n blocks off the top of a wall (three thick, six high, so it does not tip) on one tie of
    // 2,000: the moment 98.1 n * n / 2 N m passes it at n = 7.
    for (int n = 1; n <= 8; ++n) {
        Structure s;
        for (int x = -2; x <= 0; ++x)
            for (int y = 1; y <= 6; ++y) s.Add(x, y);
        s.TieAll(1e6f);
        int last = s.At(0, 6);
        for (int x = 1; x <= n; ++x) {
            const int b = s.Add(x, 6);
            s.Tie(last, b, x == 1 ? 2000.f : 1e6f);
            last = b;
        }
        std::string expected = "stands";
        if (n > 6) {
            expected = "overhang:";
            expected += std::to_string(n);
        }
        EXPECT_EQ(s.Verdict(), expected) << n << " blocks";
    }
}

TEST(SupportRule, WhatHangsOnNothingFalls) {
    Structure s;
    s.Add(0, 1);
    const int a = s.Add(3, 3), b = s.Add(4, 3);
    s.Tie(a, b, 1e6f);
    EXPECT_EQ(s.Verdict(), "hangs:2");
}

TEST(SupportRule, PlanHullAndInside) {
    const std::vector<Vector2> h = PlanHull({{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 0}});
    EXPECT_EQ(h.size(), 4u);
    EXPECT_FLOAT_EQ(InsideHull(h, {1, 1}), 1.f);
    EXPECT_FLOAT_EQ(InsideHull(h, {1.5f, 1}), 0.5f);
    EXPECT_LT(InsideHull(h, {3, 1}), 0.f);
}

}  // namespace
}  // namespace demolab::test
