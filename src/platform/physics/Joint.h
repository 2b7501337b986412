#pragma once
// Joints hold this object's body to a connected body or, without one, to a point in the world.
// Break force and torque are forces (newtons, newton-metres): after each step the joint's load is
// compared with them (the solver's impulse divided by the step, so the limit means the same at every
// fixed step); a joint over its limit tells the components on its object (IJointBreakHandler) and is
// destroyed. Joints are components: GetComponents<Joint>() lists an object's joints.
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace demolab {

class Rigidbody;
namespace detail {
struct JointActor;
}

// Components that want to hear about their object's joints breaking implement this.
class IJointBreakHandler {
  public:
    virtual ~IJointBreakHandler() = default;
    virtual void OnJointBreak(float breakForce) = 0;
};

class Joint : public Component {
  public:
    enum class Kind { Configurable, Fixed, Character };

    Joint(const Joint& o);  // settings; the connected body ref is remapped by template copies
    ~Joint() override;

    Kind kind() const { return kind_; }
    // Null: held by the world at connectedAnchor (world coordinates).
    Rigidbody* connectedBody() const { return connectedBody_.get(); }
    void set_connectedBody(Rigidbody* body);
    // In this object's local space.
    const Vector3& anchor() const { return anchor_; }
    void set_anchor(const Vector3& a);
    // In the connected body's local space, or world space without one. While
    // autoConfigureConnectedAnchor is on it is computed from the anchor when the joint is made.
    const Vector3& connectedAnchor() const { return connectedAnchor_; }
    void set_connectedAnchor(const Vector3& a);
    bool autoConfigureConnectedAnchor() const { return autoConfigure_; }
    void set_autoConfigureConnectedAnchor(bool on);
    // Primary axis in local space (twist axis of a character joint).
    const Vector3& axis() const { return axis_; }
    void set_axis(const Vector3& a);
    // Whether the two joined bodies still collide with each other.
    bool enableCollision() const { return enableCollision_; }
    void set_enableCollision(bool on);

    float breakForce() const { return breakForce_; }
    void set_breakForce(float f) { breakForce_ = f; }
    float breakTorque() const { return breakTorque_; }
    void set_breakTorque(float t) { breakTorque_ = t; }

    // Load carried in the last step, world axes (force on this body; torque about the anchor).
    Vector3 currentForce() const { return currentForce_; }
    Vector3 currentTorque() const { return currentTorque_; }

    // Broken joints are never made again; the component is destroyed after the step that broke it.
    bool broken() const { return broken_; }

    void OnEnable() override;
    void OnDisable() override;

    // For the physics layer only: the world's record of this joint while it is in a world, the load
    // of the last step, the connected anchor it computed, breaking, and whether a problem with it is
    // reported yet (true the first time: it is logged once).
    detail::JointActor* actorInternal() const { return actor_; }
    void SetActorInternal(detail::JointActor* a) { actor_ = a; }
    void SetLoadInternal(const Vector3& force, const Vector3& torque) {
        currentForce_ = force;
        currentTorque_ = torque;
    }
    void SetConnectedAnchorInternal(const Vector3& a) { connectedAnchor_ = a; }
    void MarkBrokenInternal() { broken_ = true; }
    bool WarnOnceInternal() { return !std::exchange(warned_, true); }

  protected:
    explicit Joint(Kind k) : kind_(k) {}
    void Changed();  // the native joint is rebuilt before the next step

  private:
    Kind kind_;
    Ref<Rigidbody> connectedBody_;
    Vector3 anchor_{0.f};
    Vector3 connectedAnchor_{0.f};
    bool autoConfigure_ = true;
    Vector3 axis_{1.f, 0.f, 0.f};
    bool enableCollision_ = false;
    float breakForce_ = kInfinity;
    float breakTorque_ = kInfinity;
    Vector3 currentForce_{0.f};
    Vector3 currentTorque_{0.f};
    bool broken_ = false;
    bool warned_ = false;
    detail::JointActor* actor_ = nullptr;
};

enum class ConfigurableJointMotion { Locked, Limited, Free };

// Each of the six motions locked, limited or free (free by default).
class ConfigurableJoint final : public Joint {
    DEMOLAB_COMPONENT(ConfigurableJoint)
  public:
    ConfigurableJoint() : Joint(Kind::Configurable) {}
    ConfigurableJointMotion xMotion() const { return motion_[0]; }
    ConfigurableJointMotion yMotion() const { return motion_[1]; }
    ConfigurableJointMotion zMotion() const { return motion_[2]; }
    ConfigurableJointMotion angularXMotion() const { return motion_[3]; }
    ConfigurableJointMotion angularYMotion() const { return motion_[4]; }
    ConfigurableJointMotion angularZMotion() const { return motion_[5]; }
    void set_xMotion(ConfigurableJointMotion m) { SetMotion(0, m); }
    void set_yMotion(ConfigurableJointMotion m) { SetMotion(1, m); }
    void set_zMotion(ConfigurableJointMotion m) { SetMotion(2, m); }
    void set_angularXMotion(ConfigurableJointMotion m) { SetMotion(3, m); }
    void set_angularYMotion(ConfigurableJointMotion m) { SetMotion(4, m); }
    void set_angularZMotion(ConfigurableJointMotion m) { SetMotion(5, m); }
    void LockAllMotions();
    ConfigurableJointMotion motion(int i) const { return motion_[i]; }  // 0..2 linear, 3..5 angular

    // Limits of the limited motions: distance from the anchor, angles in degrees.
    float linearLimit() const { return linearLimit_; }
    void set_linearLimit(float d);
    float lowAngularXLimit() const { return lowAngularX_; }
    float highAngularXLimit() const { return highAngularX_; }
    void set_angularXLimits(float low, float high);
    float angularYLimit() const { return angularY_; }
    float angularZLimit() const { return angularZ_; }
    void set_angularYZLimits(float y, float z);

  private:
    void SetMotion(int i, ConfigurableJointMotion m);
    ConfigurableJointMotion motion_[6] = {ConfigurableJointMotion::Free, ConfigurableJointMotion::Free,
                                          ConfigurableJointMotion::Free, ConfigurableJointMotion::Free,
                                          ConfigurableJointMotion::Free, ConfigurableJointMotion::Free};
    float linearLimit_ = 0.f;
    float lowAngularX_ = 0.f, highAngularX_ = 0.f, angularY_ = 0.f, angularZ_ = 0.f;
};

// Everything locked.
class FixedJoint final : public Joint {
    DEMOLAB_COMPONENT(FixedJoint)
  public:
    FixedJoint() : Joint(Kind::Fixed) {}
};

// A ragdoll joint: position locked, twist about the axis and two swings limited (degrees).
class CharacterJoint final : public Joint {
    DEMOLAB_COMPONENT(CharacterJoint)
  public:
    CharacterJoint() : Joint(Kind::Character) {}
    const Vector3& swingAxis() const { return swingAxis_; }
    void set_swingAxis(const Vector3& a);
    float lowTwistLimit() const { return lowTwist_; }
    float highTwistLimit() const { return highTwist_; }
    void set_twistLimits(float low, float high);
    float swing1Limit() const { return swing1_; }
    float swing2Limit() const { return swing2_; }
    void set_swingLimits(float swing1, float swing2);

  private:
    Vector3 swingAxis_{0.f, 1.f, 0.f};
    float lowTwist_ = -20.f, highTwist_ = 70.f, swing1_ = 40.f, swing2_ = 40.f;
};

}  // namespace demolab
