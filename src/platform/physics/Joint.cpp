/*
 * Stores the settings of joints and tells the physics world when they change. OnEnable and
 * OnDisable hand the joint to its world and take it back, and in between the setters report
 * through Changed. They store the value before they report, since the world receives just the
 * joint and reads the settings from it.
 */
#include "platform/physics/Joint.h"

#include <algorithm>

#include "platform/physics/PhysicsWorld.h"

namespace demolab {

// Load, broken and warned flags and the world's record are left at their defaults, so a copy of a
// broken joint starts whole.
Joint::Joint(const Joint& o)
    : Component(o),
      kind_(o.kind_),
      connectedBody_(o.connectedBody_),
      anchor_(o.anchor_),
      connectedAnchor_(o.connectedAnchor_),
      autoConfigure_(o.autoConfigure_),
      axis_(o.axis_),
      enableCollision_(o.enableCollision_),
      breakForce_(o.breakForce_),
      breakTorque_(o.breakTorque_) {}

Joint::~Joint() = default;

void Joint::OnEnable() {
    if (broken_) return;
    if (PhysicsWorld* w = PhysicsWorld::Of(this, true)) w->JointEnabled(this);
}

void Joint::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Of(this, false)) w->JointDisabled(this);
}

// A disabled joint needs no notice, because OnEnable hands it over with its settings of that
// moment.
void Joint::Changed() {
    if (broken_ || !isActiveAndEnabled()) return;
    if (PhysicsWorld* w = PhysicsWorld::Of(this, false)) w->JointChanged(this);
}

void Joint::set_connectedBody(Rigidbody* body) {
    connectedBody_ = body;
    Changed();
}
void Joint::set_anchor(const Vector3& a) {
    anchor_ = a;
    Changed();
}
void Joint::set_connectedAnchor(const Vector3& a) {
    connectedAnchor_ = a;
    // With auto configuration on, the value is computed when the joint is made, so a new one gives
    // no cause to rebuild.
    if (!autoConfigure_) Changed();
}
void Joint::set_autoConfigureConnectedAnchor(bool on) {
    autoConfigure_ = on;
    Changed();
}
void Joint::set_axis(const Vector3& a) {
    axis_ = a;
    Changed();
}
void Joint::set_enableCollision(bool on) {
    enableCollision_ = on;
    Changed();
}

void ConfigurableJoint::SetMotion(int i, ConfigurableJointMotion m) {
    if (motion_[i] == m) return;
    motion_[i] = m;
    Changed();
}
void ConfigurableJoint::LockAllMotions() {
    for (auto& m : motion_) m = ConfigurableJointMotion::Locked;
    Changed();
}
void ConfigurableJoint::set_linearLimit(float d) {
    // A negative distance becomes 0, so -2 acts like a locked distance of 0.
    linearLimit_ = std::max(0.f, d);
    Changed();
}
void ConfigurableJoint::set_angularXLimits(float low, float high) {
    lowAngularX_ = low;
    highAngularX_ = high;
    Changed();
}
void ConfigurableJoint::set_angularYZLimits(float y, float z) {
    angularY_ = y;
    angularZ_ = z;
    Changed();
}

void CharacterJoint::set_swingAxis(const Vector3& a) {
    swingAxis_ = a;
    Changed();
}
void CharacterJoint::set_twistLimits(float low, float high) {
    lowTwist_ = low;
    highTwist_ = high;
    Changed();
}
void CharacterJoint::set_swingLimits(float s1, float s2) {
    swing1_ = s1;
    swing2_ = s2;
    Changed();
}

}  // namespace demolab
