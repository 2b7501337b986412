/*
 * Stores a body's settings and passes changes, velocities and forces on to its Bullet body while
 * the physics world keeps a record for it. Enabling and disabling announce the body to the world;
 * the record pointer tells the other methods whether there is anything to forward to. Most setters
 * store the clamped value first and then notify the world, which reads it back from here.
 * Velocities come from Bullet while the record exists and from the stored fields otherwise,
 * whereas the pose is read from the transform. Forces on a body without a record, or on a
 * kinematic one, are dropped.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace demolab {

using namespace detail;

// Velocities are read through the getters because the source's stored fields are not updated while
// Bullet moves it. The record pointer is left null, so the copy never shares the source's Bullet
// body.
Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o),
      mass_(o.mass_),
      inertiaTensor_(o.inertiaTensor_),
      drag_(o.drag_),
      angularDrag_(o.angularDrag_),
      useGravity_(o.useGravity_),
      isKinematic_(o.isKinematic_),
      freezeRotation_(o.freezeRotation_),
      interpolation_(o.interpolation_),
      ccd_(o.ccd_),
      solverIterations_(o.solverIterations_),
      maxAngularVelocity_(o.maxAngularVelocity_),
      velocity_(o.velocity()),
      angularVelocity_(o.angularVelocity()) {}

Rigidbody::~Rigidbody() = default;

void Rigidbody::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Of(this, true)) w->BodyEnabled(this);
}

void Rigidbody::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Of(this, false)) w->BodyDisabled(this);
}

void Rigidbody::set_mass(float m) {
    // Bullet treats mass zero as a static body, so the mass is kept just above it.
    mass_ = std::max(m, 1e-7f);
    if (actor_) actor_->world->BodyMassChanged(this);
}
void Rigidbody::set_inertiaTensor(const Vector3& moments) {
    // Negative moments become zero, which on that axis means no value was given.
    inertiaTensor_ = glm::max(moments, Vector3(0.f));
    if (actor_) actor_->world->BodyMassChanged(this);
}
void Rigidbody::set_drag(float d) {
    drag_ = std::max(0.f, d);
    if (actor_) actor_->world->BodySettingsChanged(this);
}
void Rigidbody::set_angularDrag(float d) {
    angularDrag_ = std::max(0.f, d);
    if (actor_) actor_->world->BodySettingsChanged(this);
}
void Rigidbody::set_useGravity(bool on) {
    useGravity_ = on;
    if (actor_) {
        actor_->world->BodySettingsChanged(this);
        // A sleeping body would not react to the change, so it is woken.
        actor_->rigid->activate();
    }
}
// Returns early when nothing changes, so the world is not asked to switch the body for nothing.
// Going kinematic clears the stored velocities, so no old speed is left in them for a later switch
// back to dynamic.
void Rigidbody::set_isKinematic(bool on) {
    if (on == isKinematic_) return;
    if (on && actor_) {
        velocity_ = Vector3(0.f);
        angularVelocity_ = Vector3(0.f);
    }
    isKinematic_ = on;
    if (actor_) actor_->world->BodyKinematicChanged(this);
}
void Rigidbody::set_freezeRotation(bool on) {
    freezeRotation_ = on;
    if (actor_) actor_->world->BodySettingsChanged(this);
}
void Rigidbody::set_collisionDetectionMode(CollisionDetectionMode m) {
    ccd_ = m;
    if (actor_) actor_->world->BodySettingsChanged(this);
}
void Rigidbody::set_solverIterations(int n) {
    // At least one iteration, because BuildJoint would read zero as no override.
    solverIterations_ = std::max(1, n);
    if (actor_) actor_->world->BodySettingsChanged(this);
}

Vector3 Rigidbody::velocity() const {
    return actor_ ? FromBt(actor_->rigid->getLinearVelocity()) : velocity_;
}
void Rigidbody::set_velocity(const Vector3& v) {
    velocity_ = v;
    if (actor_ && !isKinematic_) {
        actor_->rigid->setLinearVelocity(ToBt(v));
        actor_->rigid->activate();
    }
}
Vector3 Rigidbody::angularVelocity() const {
    return actor_ ? FromBt(actor_->rigid->getAngularVelocity()) : angularVelocity_;
}
void Rigidbody::set_angularVelocity(const Vector3& w) {
    angularVelocity_ = w;
    if (actor_ && !isKinematic_) {
        actor_->rigid->setAngularVelocity(ToBt(w));
        actor_->rigid->activate();
    }
}
// Adds the part due to spin: turning at 2 rad/s about z, a point 3 along x from the centre moves
// at 6 along y on top of the linear velocity.
Vector3 Rigidbody::GetPointVelocity(const Vector3& p) const {
    return velocity() + glm::cross(angularVelocity(), p - worldCenterOfMass());
}

Vector3 Rigidbody::position() const {
    return transform()->position();
}
Quaternion Rigidbody::rotation() const {
    return transform()->rotation();
}
void Rigidbody::set_position(const Vector3& p) {
    transform()->SetPosition(p);
}
void Rigidbody::set_rotation(const Quaternion& q) {
    transform()->SetRotation(q);
}
void Rigidbody::MovePosition(const Vector3& p) {
    transform()->SetPosition(p);
}
void Rigidbody::MoveRotation(const Quaternion& q) {
    transform()->SetRotation(q);
}
// The arms in GetPointVelocity and AddForceAtPosition are measured from here, so this must agree
// with the centre of mass Bullet uses.
Vector3 Rigidbody::worldCenterOfMass() const {
    return transform()->position();
}

// Bullet gathers forces until the next step, while impulses and velocity changes act at once. The
// body is woken first, as a sleeping one would not be moved.
void Rigidbody::AddForce(const Vector3& f, ForceMode mode) {
    if (!actor_ || isKinematic_) return;
    btRigidBody* r = actor_->rigid.get();
    r->activate();
    switch (mode) {
        case ForceMode::Force:
            r->applyCentralForce(ToBt(f));
            break;
        case ForceMode::Acceleration:
            // Multiplying by the mass cancels Bullet's division: 3 m/s² on 4 kg becomes a force of
            // 12 and accelerates by 3 again.
            r->applyCentralForce(ToBt(f * mass_));
            break;
        case ForceMode::Impulse:
            r->applyCentralImpulse(ToBt(f));
            break;
        case ForceMode::VelocityChange:
            r->setLinearVelocity(r->getLinearVelocity() + ToBt(f));
            break;
    }
}

void Rigidbody::AddRelativeForce(const Vector3& f, ForceMode mode) {
    // Only the direction is turned into world axes; the force still acts at the centre.
    AddForce(rotation() * f, mode);
}

void Rigidbody::AddTorque(const Vector3& t, ForceMode mode) {
    if (!actor_ || isKinematic_ || freezeRotation_) return;
    btRigidBody* r = actor_->rigid.get();
    r->activate();
    const btVector3 bt = ToBt(t);
    switch (mode) {
        case ForceMode::Force:
            r->applyTorque(bt);
            break;
        case ForceMode::Impulse:
            r->applyTorqueImpulse(bt);
            break;
        // Mass-independent modes scale by the inertia, so the spin change is what was asked.
        case ForceMode::Acceleration:
            // Bullet multiplies torque by the inverse inertia, so the world inertia, obtained by
            // inverting that matrix, is applied beforehand to cancel it.
            r->applyTorque(r->getInvInertiaTensorWorld().inverse() * bt);
            break;
        case ForceMode::VelocityChange:
            r->setAngularVelocity(r->getAngularVelocity() + bt);
            break;
    }
}

void Rigidbody::AddRelativeTorque(const Vector3& t, ForceMode mode) {
    AddTorque(rotation() * t, mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& f, const Vector3& p, ForceMode mode) {
    if (!actor_ || isKinematic_) return;
    btRigidBody* r = actor_->rigid.get();
    r->activate();
    // The arm from the centre of mass is in world axes; Bullet derives the added torque as arm
    // cross force.
    const btVector3 rel = ToBt(p - worldCenterOfMass());
    switch (mode) {
        case ForceMode::Force:
            r->applyForce(ToBt(f), rel);
            break;
        case ForceMode::Acceleration:
            r->applyForce(ToBt(f * mass_), rel);
            break;
        case ForceMode::Impulse:
            r->applyImpulse(ToBt(f), rel);
            break;
        case ForceMode::VelocityChange:
            // The mass cancels for the linear part, so the centre changes speed by exactly f; the
            // spin gained still depends on the inertia.
            r->applyImpulse(ToBt(f * mass_), rel);
            break;
    }
}

void Rigidbody::AddExplosionForce(float force, const Vector3& centre, float radius, float upwards,
                                  ForceMode mode) {
    if (!actor_ || isKinematic_) return;
    const Vector3 closest = ClosestPointOnBounds(centre);
    const float dist = glm::length(closest - centre);
    float falloff = 1.f;
    if (radius > 0) {
        // Leaving here also keeps the fall-off from going negative, which would pull the body in.
        // With radius 10 and distance 4 the factor is 0.6, so a force of 500 pushes with 300.
        if (dist >= radius) return;
        falloff = 1.f - dist / radius;
    }
    // The lowered centre affects only the direction, not the distance used above. For a point
    // level with the centre and 3 away, lowering by 4 gives the direction (3, 4) / 5, that is 0.6
    // outward and 0.8 up.
    const Vector3 from = centre - Vector3(0, upwards, 0);
    Vector3 dir = closest - from;
    const float len = glm::length(dir);
    // When the point and the lowered centre coincide there is no direction to normalise, so the
    // push goes straight up.
    dir = len > 1e-6f ? dir / len : Vector3(0, 1, 0);
    AddForceAtPosition(dir * (force * falloff), closest, mode);
}

bool Rigidbody::IsSleeping() const {
    return actor_ && actor_->rigid->getActivationState() == ISLAND_SLEEPING;
}
void Rigidbody::Sleep() {
    if (!actor_) return;
    // Velocities are cleared before sleeping, otherwise the body would resume its old motion when
    // woken.
    actor_->rigid->setLinearVelocity(btVector3(0, 0, 0));
    actor_->rigid->setAngularVelocity(btVector3(0, 0, 0));
    actor_->rigid->setActivationState(ISLAND_SLEEPING);
}
void Rigidbody::WakeUp() {
    // The forced form also activates kinematic bodies, which Bullet's plain activate skips.
    if (actor_) actor_->rigid->activate(true);
}

Bounds Rigidbody::bounds() const {
    Bounds b;
    bool any = false;
    auto add = [&](const Collider* c) {
        const Bounds cb = c->bounds();
        // The first collider replaces the default box instead of growing it, so the default box
        // never becomes part of the result.
        if (!any) {
            b = cb;
            any = true;
        } else {
            b.Encapsulate(cb.min());
            b.Encapsulate(cb.max());
        }
    };
    if (actor_) {
        for (const ColliderActor* s : actor_->solids) add(s->col);
    } else {
        // Without a record there is no list of solid colliders, so the children are searched and
        // triggers skipped.
        for (const Collider* c : GetComponentsInChildren<Collider>())
            if (!c->isTrigger()) add(c);
    }
    if (!any) b.center = position();
    return b;
}

Vector3 Rigidbody::ClosestPointOnBounds(const Vector3& p) const {
    return bounds().ClosestPoint(p);
}

}  // namespace demolab
