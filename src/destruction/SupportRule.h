#pragma once
// The rule that decides what of a structure still stands after blocks broke, on a plain
// description of its blocks and joints (no scene objects), so that hand-worked cases test it.
//
// A block is held from below when it stands on the ground or on a held block. Blocks that are not
// hang, in groups (tied by joints or resting on one another). A hanging group is released when it
// hangs on nothing, when its weight is more than the break force of the joints that tie it to held
// blocks, or when the bending moment of its weight about those joints is more than they carry.
// What stays (held blocks and the overhangs they carry) is then weighed as a whole, piece by
// piece: a piece whose centre of mass lies outside the convex hull (in plan) of the faces it rests
// on the ground with, or within kTipMargin of its edge, tips and is released as one.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace demolab {

struct SupportBlock {
    Vector3 centre{0.f};
    Vector3 halfExtents{0.5f};  // world-aligned box of the block, metres
    float mass = 0.f;           // kg
    bool onGround = false;      // rests on the ground
    int below = -1;             // index of the block it stands on, -1 for none
};

// A joint between two blocks: where it ties them, and what it takes before it breaks.
struct SupportTie {
    int a = -1, b = -1;
    Vector3 point{0.f};
    float force = 0.f;   // N, break force
    float torque = 0.f;  // N m, break torque
};

enum class SupportVerdict : uint8_t {
    Hangs,     // on nothing, or its weight is more than the joints that tie it
    Overhang,  // the moment of its weight about its ties is more than they carry
    Tips,      // its centre of mass is off the faces it stands on
};

struct ReleasedGroup {
    SupportVerdict verdict = SupportVerdict::Hangs;
    std::vector<int> blocks;
};

struct SupportResult {
    int groupsChecked = 0;  // connected pieces of structure looked at
    std::vector<ReleasedGroup> released;
};

// Metres: a centre of mass this close to the edge of its support is released, and the physics
// decides whether it falls (a group that comes to rest whole is held again). The blocks' corners
// are rounded by the contact margin and a solver lets a loaded edge sink a little, so a structure
// balanced on its edge rocks over; a tenth of a block is well beyond both.
inline constexpr float kTipMargin = 0.1f;

// Looks at every piece of structure (blocks connected by standing on one another or by ties) that
// holds one of the `touched` blocks, or all of them when `touched` is empty. Gravity g in m/s^2.
SupportResult CheckSupport(const std::vector<SupportBlock>& blocks, const std::vector<SupportTie>& ties,
                           const std::vector<int>& touched, float g);

// Convex hull of points in plan (x, z), counter-clockwise; exposed for tests.
std::vector<Vector2> PlanHull(std::vector<Vector2> points);
// Signed distance of p inside the hull (negative outside).
float InsideHull(const std::vector<Vector2>& hull, Vector2 p);

}  // namespace demolab
