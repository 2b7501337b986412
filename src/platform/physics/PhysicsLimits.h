#pragma once
// The hard limits of the simulation, in one place. Nothing the game authors (weapons at full
// upgrade, the tornado, chains of barrels) comes near them; they exist so that a freak push (a
// scenario's impulse of thousands of m/s, a solver blow-up) cannot send a body across the level in a
// step or two, nor stretch its broadphase box over everything in its path.

namespace demolab {

// m/s. The fastest authored motion is a straight missile, whose thrust stops at ten times its
// nominal speed (10 m/s, +10 % spread): 110 m/s; a blast pushes a fragment by tens of m/s. 300 m/s
// is nearly three times that and still only 13.5 m per step at the game's 0.045 s step.
inline constexpr float kMaxLinearSpeed = 300.f;

// rad/s. Bodies already stop at their own maxAngularVelocity (7 by default); the spin that a
// straight missile gives itself is twice its speed, 22 rad/s. 100 rad/s (16 turns a second) bounds
// the bodies that lift their own cap.
inline constexpr float kMaxAngularSpeed = 100.f;

}  // namespace demolab
