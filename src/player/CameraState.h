#pragma once
// A viewpoint as six plain numbers: yaw, pitch, roll in degrees and a world position. The player
// controller keeps two: the target the input moves, and the shown state that follows it smoothly.
// Angles are interpolated as plain numbers (no wrapping at 360), as the camera has always done.
#include "platform/core/Math.h"

namespace demolab {

class Transform;

// The level's box: where the viewpoint may go.
inline constexpr float kLevelBoxHalfXZ = 80.f;  // metres either side of the level's centre
inline constexpr float kTargetMinY = 2.f;       // the free camera stays above the ground
inline constexpr float kTargetMaxY = 100.f;
inline constexpr float kBodyMinY = 0.5f;  // the body may stand on the ground
inline constexpr float kBodyMaxY = 100.f;

// Share of the remaining gap closed in one frame of `dt` seconds so that 99 % of it is closed in
// `lerpTime` seconds (the constant is ln 0.01).
float SmoothingFactor(float dt, float lerpTime);

// Euler angles in degrees (pitch about x, yaw about y, roll about z; built roll first, then pitch,
// then yaw), each in [0, 360) as the editor shows them.
Vector3 EulerAnglesOf(const Quaternion& q);

struct CameraState {
    float yaw = 0.f;
    float pitch = 0.f;
    float roll = 0.f;
    float x = 0.f;
    float y = 0.f;
    float z = 0.f;

    void SetFromTransform(const Transform& t);
    // Moves by a vector given in the state's own frame (x right, y up, z forward).
    void Translate(const Vector3& translation);
    // Clamps `target` into the level's box (and keeps the clamped values there, so pushing against
    // an edge builds up no hidden offset), then moves this state towards it.
    void LerpTowards(CameraState& target, float positionLerpPct, float rotationLerpPct);
    void UpdateTransform(Transform& t) const;
    // Body form: the body turns about y only and the camera on it looks with pitch; the body's
    // position is its own (physics moves it) and is only kept inside the box.
    void UpdatePhysBodyTransform(Transform& body, Transform& cam) const;

    Vector3 position() const { return {x, y, z}; }
    Quaternion rotation() const;
};

}  // namespace demolab
