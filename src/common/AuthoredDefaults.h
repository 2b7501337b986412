#pragma once
// Authored defaults that more than one part of the game reads, each once, with its unit and, where
// it is not obvious, why it has its value. A preference's default is the value read while the
// player has stored none; the keys themselves are in player/PlayerPrefKeys.h.
namespace demolab::defaults {

// ---- joints of structures (the debris manager's authored values; a level scales the force)

// Break force and torque of a block's joints before the level's multiplier, in newtons (and
// newton metres). Also the "ConnectionForce" preference's default.
inline constexpr float kConnectionForce_N = 2000.f;
// Fragments jointed to an intact block hold sqrt(this) + 100 times the force: loose enough that a
// hit shakes them off, firm enough that they do not drop off a standing wall on their own.
inline constexpr float kDebriConnectionForceMultiplier = 0.1f;
// Neighbours a fragment joints to. Two hold a heap together; every one more adds solver work in a
// collapse of thousands of pieces.
inline constexpr int kMaxJointsPerBody = 2;

// A fresh structure's joints (block to block, block to ground) start at force * scale + floor and
// are eased down to the level's force about a second later: a building settling onto the ground in
// its first steps must not break under that jolt. The floor holds levels whose multiplier is
// near zero.
inline constexpr float kSettlingJointForceScale = 8.f;
inline constexpr float kSettlingJointForceFloor_N = 500.f;
constexpr float SettlingJointForce(float connectionForce_N) {
    return connectionForce_N * kSettlingJointForceScale + kSettlingJointForceFloor_N;
}

// ---- preferences

// Fragments a block breaks into: the "DebrisPerBlock" setting's default, low on its 2..12 slider
// so that a collapse of a large level stays smooth on an ordinary machine.
inline constexpr int kDebrisPerBlock = 4;

}  // namespace demolab::defaults
