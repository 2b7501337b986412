#pragma once
// A simulated body. Colliders on this object and on its children (down to the next body) make up its
// shape; without any it still moves under gravity and forces but touches nothing. The centre of mass is
// the object's origin. It exists in the world only while enabled and active in the hierarchy.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace demolab {

namespace detail {
struct BodyActor;
}

enum class ForceMode {
    Force,           // mass * distance / time^2, applied over the next step
    Acceleration,    // distance / time^2 (ignores mass), over the next step
    Impulse,         // mass * distance / time, at once
    VelocityChange,  // distance / time (ignores mass), at once
};

enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };

enum class CollisionDetectionMode {
    Discrete,
    Continuous,         // swept against static geometry
    ContinuousDynamic,  // swept against everything
    ContinuousSpeculative,
};

class Rigidbody final : public Component {
    DEMOLAB_COMPONENT(Rigidbody)
  public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& o);  // settings and velocities; no native state
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void set_mass(float m);
    // Principal moments of inertia (kg m^2) about the body's own axes through its origin; zero (the
    // default) takes them from the shape. A body made of many colliders (a compound) is given them by
    // whoever knows the parts' masses: Bullet's compound uses its bounding box.
    const Vector3& inertiaTensor() const { return inertiaTensor_; }
    void set_inertiaTensor(const Vector3& moments);
    // Linear drag: each step velocity *= 1 / (1 + drag * dt). Angular drag likewise on spin.
    float drag() const { return drag_; }
    void set_drag(float d);
    float angularDrag() const { return angularDrag_; }
    void set_angularDrag(float d);
    bool useGravity() const { return useGravity_; }
    void set_useGravity(bool on);
    // Kinematic bodies follow their transform, push dynamic bodies and are never pushed back.
    bool isKinematic() const { return isKinematic_; }
    void set_isKinematic(bool on);
    bool freezeRotation() const { return freezeRotation_; }
    void set_freezeRotation(bool on);
    RigidbodyInterpolation interpolation() const { return interpolation_; }
    void set_interpolation(RigidbodyInterpolation i) { interpolation_ = i; }
    CollisionDetectionMode collisionDetectionMode() const { return ccd_; }
    void set_collisionDetectionMode(CollisionDetectionMode m);
    // Iterations for the joints of this body (contacts use the world's count).
    int solverIterations() const { return solverIterations_; }
    void set_solverIterations(int n);
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void set_maxAngularVelocity(float w) { maxAngularVelocity_ = w; }

    Vector3 velocity() const;
    void set_velocity(const Vector3& v);
    Vector3 angularVelocity() const;  // radians per second, world axes
    void set_angularVelocity(const Vector3& w);
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;

    // Pose of the body (the object's pose, also between a transform change and the next step).
    Vector3 position() const;
    Quaternion rotation() const;
    // Teleports body and transform at once.
    void set_position(const Vector3& p);
    void set_rotation(const Quaternion& q);
    // Kinematic bodies move there during the next step (and push what is in the way);
    // dynamic bodies are teleported.
    void MovePosition(const Vector3& p);
    void MoveRotation(const Quaternion& q);
    Vector3 worldCenterOfMass() const;

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& localTorque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint,
                            ForceMode mode = ForceMode::Force);
    // A push away from explosionPosition applied at the body's closest point to it: strength
    // explosionForce * (1 - distance / explosionRadius), nothing at or beyond the radius (radius 0: no
    // fall-off). The direction is taken from the centre lowered by upwardsModifier, which lifts bodies.
    void AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float explosionRadius,
                           float upwardsModifier = 0.f, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    // World bounds of the body's colliders (the body's position when it has none).
    Bounds bounds() const;
    Vector3 ClosestPointOnBounds(const Vector3& p) const;

    void OnEnable() override;
    void OnDisable() override;

    // For the physics layer only: the world's record of this body while it is in a world.
    detail::BodyActor* actorInternal() const { return actor_; }
    void SetActorInternal(detail::BodyActor* a) { actor_ = a; }

  private:
    float mass_ = 1.f;
    Vector3 inertiaTensor_{0.f};
    float drag_ = 0.f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool freezeRotation_ = false;
    RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
    CollisionDetectionMode ccd_ = CollisionDetectionMode::Discrete;
    int solverIterations_ = 6;
    float maxAngularVelocity_ = 7.f;
    Vector3 velocity_{0.f};  // kept while the body is not in a world
    Vector3 angularVelocity_{0.f};
    detail::BodyActor* actor_ = nullptr;
};

}  // namespace demolab
