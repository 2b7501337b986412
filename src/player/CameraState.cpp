#include "player/CameraState.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Transform.h"

namespace demolab {

namespace {

constexpr float kLn001 = -4.605171f;       // ln 0.01: 99 % of the gap closed in the lerp time
constexpr float kDegToRad = 0.017453292f;  // as the engine converts

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

float Wrap360(float deg) {
    float w = std::fmod(deg, 360.f);
    if (w < 0.f) w += 360.f;
    return w >= 360.f ? 0.f : w;
}

}  // namespace

float SmoothingFactor(float dt, float lerpTime) {
    return 1.f - std::exp(dt * (kLn001 / lerpTime));
}

Vector3 EulerAnglesOf(const Quaternion& q) {
    // The rotation is yaw * pitch * roll: the forward axis gives pitch and yaw, the right and up
    // axes the roll.
    const Vector3 fwd = q * Vector3(0, 0, 1);
    const Vector3 right = q * Vector3(1, 0, 0);
    const Vector3 up = q * Vector3(0, 1, 0);
    const float pitch = std::asin(std::clamp(-fwd.y, -1.f, 1.f));
    float yaw = 0.f, roll = 0.f;
    if (std::abs(fwd.y) < 0.9999f) {
        yaw = std::atan2(fwd.x, fwd.z);
        roll = std::atan2(right.y, up.y);
    } else {
        // Straight up or down: yaw and roll turn about the same axis; give it all to yaw.
        yaw = std::atan2(-right.z, right.x);
    }
    return {Wrap360(pitch / kDegToRad), Wrap360(yaw / kDegToRad), Wrap360(roll / kDegToRad)};
}

Quaternion CameraState::rotation() const {
    const Quaternion qx = glm::angleAxis(pitch * kDegToRad, Vector3(1, 0, 0));
    const Quaternion qy = glm::angleAxis(yaw * kDegToRad, Vector3(0, 1, 0));
    const Quaternion qz = glm::angleAxis(roll * kDegToRad, Vector3(0, 0, 1));
    return qy * qx * qz;
}

void CameraState::SetFromTransform(const Transform& t) {
    const Vector3 e = EulerAnglesOf(t.rotation());
    pitch = e.x;
    yaw = e.y;
    roll = e.z;
    const Vector3 p = t.position();
    x = p.x;
    y = p.y;
    z = p.z;
}

void CameraState::Translate(const Vector3& translation) {
    const Vector3 d = rotation() * translation;
    x += d.x;
    y += d.y;
    z += d.z;
}

void CameraState::LerpTowards(CameraState& target, float positionLerpPct, float rotationLerpPct) {
    positionLerpPct = std::clamp(positionLerpPct, 0.f, 1.f);
    rotationLerpPct = std::clamp(rotationLerpPct, 0.f, 1.f);
    target.x = std::clamp(target.x, -kLevelBoxHalfXZ, kLevelBoxHalfXZ);
    target.y = std::clamp(target.y, kTargetMinY, kTargetMaxY);
    target.z = std::clamp(target.z, -kLevelBoxHalfXZ, kLevelBoxHalfXZ);
    yaw = Lerp(yaw, target.yaw, rotationLerpPct);
    pitch = Lerp(pitch, target.pitch, rotationLerpPct);
    roll = Lerp(roll, target.roll, rotationLerpPct);
    x = Lerp(x, target.x, positionLerpPct);
    y = Lerp(y, target.y, positionLerpPct);
    z = Lerp(z, target.z, positionLerpPct);
}

void CameraState::UpdateTransform(Transform& t) const {
    t.SetPositionAndRotation(position(), rotation());
}

void CameraState::UpdatePhysBodyTransform(Transform& body, Transform& cam) const {
    CameraState bodyPose;
    bodyPose.yaw = yaw;
    body.SetRotation(bodyPose.rotation());
    CameraState camPose = *this;
    camPose.roll = 0.f;
    cam.SetRotation(camPose.rotation());
    const Vector3 p = body.position();
    const Vector3 clamped(std::clamp(p.x, -kLevelBoxHalfXZ, kLevelBoxHalfXZ),
                          std::clamp(p.y, kBodyMinY, kBodyMaxY),
                          std::clamp(p.z, -kLevelBoxHalfXZ, kLevelBoxHalfXZ));
    // Only a position that left the box is written: writing an unchanged one would still count as a
    // teleport of the body.
    if (clamped != p) body.SetPosition(clamped);
}

}  // namespace demolab
