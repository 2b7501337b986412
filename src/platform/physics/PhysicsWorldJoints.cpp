// The world's table of joints: built once both bodies are in the world, their load compared with
// the break limits after each step, removed at once when broken or when a body leaves.
#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"

namespace demolab {

using namespace detail;

namespace {

// An axis shorter than this is no axis: the joint's default x axis is used instead.
constexpr float kMinAxisLength = 1e-6f;

// Builds an orthonormal frame whose x is the joint axis; the secondary vector only picks the plane
// that y lies in, because y is recomputed from z and x at the end. It need not be perpendicular to
// the axis or of unit length.
btMatrix3x3 JointBasis(const Vector3& axisIn, const Vector3& secondaryIn) {
    Vector3 x = glm::length(axisIn) > kMinAxisLength ? glm::normalize(axisIn) : Vector3(1, 0, 0);
    Vector3 y = secondaryIn;
    Vector3 z = glm::cross(x, y);
    // A secondary vector parallel to the axis, or zero, gives a zero cross product that cannot be
    // normalised, so a world axis replaces it. With axis and secondary both (0,1,0), x.y is 1, so
    // y becomes (0,0,1) and z becomes (1,0,0). The 0.9 test keeps the substitute well away from
    // the axis itself.
    if (glm::length(z) < kMinAxisLength) {
        y = std::abs(x.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(0, 0, 1);
        z = glm::cross(x, y);
    }
    z = glm::normalize(z);
    y = glm::cross(z, x);
    // The constructor takes its values row by row, so x, y and z end up as the columns.
    return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}
float Rad(float deg) {
    return deg * SIMD_PI / 180.f;
}

}  // namespace

// Only queues the joint: at this moment the bodies it ties together may not have their records
// yet.
void PhysicsWorld::JointEnabled(Joint* j) {
    pendingJoints_.push_back(j);
    pending_ = true;
}

void PhysicsWorld::JointDisabled(Joint* j) {
    if (JointActor* ja = j->actorInternal()) RemoveJoint(ja, false);
}

// A changed joint is torn down and queued again instead of edited in place, so BuildJoint stays
// the one place where settings become a constraint.
void PhysicsWorld::JointChanged(Joint* j) {
    if (JointActor* ja = j->actorInternal()) RemoveJoint(ja, false);
    if (j->isActiveAndEnabled()) {
        pendingJoints_.push_back(j);
        pending_ = true;
    }
}

// The order matters: the constraint leaves the Bullet world while its record still owns it, then
// both bodies forget the record, and only then is it dropped from the table. The joint pointer is
// copied first because the requeue needs it after that.
void PhysicsWorld::RemoveJoint(JointActor* ja, bool requeue) {
    Joint* j = ja->joint;
    DEMOLAB_ASSERT(j && j->actorInternal() == ja, "a joint record that its joint does not know");
    world_->removeConstraint(ja->c.get());
    if (ja->a) std::erase(ja->a->joints, ja);
    if (ja->b) std::erase(ja->b->joints, ja);
    // A sleeping body would stay where it is after losing its support, so both ends are woken.
    if (ja->a) ja->a->rigid->activate();
    if (ja->b) ja->b->rigid->activate();
    j->SetActorInternal(nullptr);
    joints_.Remove(ja);
    if (requeue) {
        pendingJoints_.push_back(j);
        pending_ = true;
    }
}

void PhysicsWorld::BuildJoint(Joint* j) {
    // This guard makes a joint queued twice harmless, since the second pass finds the record
    // already set. It also keeps a broken joint from coming back.
    if (j->broken() || j->actorInternal() || !j->isActiveAndEnabled()) return;
    Rigidbody* own = j->GetComponent<Rigidbody>();
    if (!own) {
        if (j->WarnOnceInternal()) {
            Log::Warning("Joint on '" + j->name() + "' has no Rigidbody on its object; it holds nothing");
        }
        return;
    }
    BodyActor* A = own->actorInternal();
    if (!A) return;  // made when the body enters the world
    if (A->shapeDirty) RebuildBody(A);
    Rigidbody* other = j->connectedBody();
    // From here on a null B means the joint is fixed to the world: no connected body, a disabled
    // one, one without a record, or the joint's own body.
    BodyActor* B = other && other->isActiveAndEnabled() ? other->actorInternal() : nullptr;
    if (B == A) B = nullptr;
    if (B && B->shapeDirty) RebuildBody(B);

    const Transform* ta = own->transform();
    const Vector3 anchorWorld = ta->TransformPoint(j->anchor());
    btTransform frameA;
    // Constraint frames are rigid and carry no scale, so only position and rotation are undone and
    // the offset stays in world units.
    frameA.setOrigin(ToBt(glm::inverse(ta->rotation()) * (anchorWorld - ta->position())));
    Vector3 secondary(0, 1, 0);
    if (j->kind() == Joint::Kind::Character) secondary = static_cast<CharacterJoint*>(j)->swingAxis();
    frameA.setBasis(JointBasis(j->axis(), secondary));
    const btTransform poseA = PoseOf(ta);
    const btTransform worldFrame = poseA * frameA;
    const btTransform poseB = B ? PoseOf(other->transform()) : btTransform::getIdentity();
    // Both frames start out as the same world frame, so the relative pose at build time is the one
    // where all angles read zero.
    btTransform frameB = poseB.inverse() * worldFrame;
    if (j->autoConfigureConnectedAnchor() || (!B && other)) {
        // Held by the world when the connected body is gone: where it is now.
        if (j->autoConfigureConnectedAnchor())
            j->SetConnectedAnchorInternal(B ? other->transform()->InverseTransformPoint(anchorWorld)
                                            : anchorWorld);
    } else {
        // Without a connected body the anchor is taken as a world point. Only the origin of frameB
        // is replaced; if it differs from the joint's own anchor, the solver pulls the two
        // together.
        const Vector3 target =
            B ? other->transform()->TransformPoint(j->connectedAnchor()) : j->connectedAnchor();
        frameB.setOrigin(poseB.inverse() * ToBt(target));
    }

    JointActor* ja = joints_.Add(std::make_unique<JointActor>());
    ja->joint = j;
    ja->a = A;
    ja->b = B;
    ja->c = std::make_unique<btGeneric6DofSpring2Constraint>(
        *A->rigid, B ? *B->rigid : btTypedConstraint::getFixedBody(), frameA, frameB, RO_XYZ);
    btGeneric6DofSpring2Constraint* c = ja->c.get();
    // Equal lower and upper limits lock an axis, a lower limit above the upper one frees it.
    // Starting from zeros means everything is locked unless a case below opens it, so a character
    // joint keeps its linear axes locked and any kind not handled here is rigid.
    btVector3 linLo(0, 0, 0), linHi(0, 0, 0), angLo(0, 0, 0), angHi(0, 0, 0);
    if (j->kind() == Joint::Kind::Configurable) {
        auto* cj = static_cast<ConfigurableJoint*>(j);
        for (int i = 0; i < 3; ++i) {
            switch (cj->motion(i)) {
                case ConfigurableJointMotion::Locked:
                    break;
                case ConfigurableJointMotion::Limited:
                    linLo[i] = -cj->linearLimit();
                    linHi[i] = cj->linearLimit();
                    break;
                case ConfigurableJointMotion::Free:
                    linLo[i] = 1;
                    linHi[i] = -1;
                    break;
            }
        }
        // Only the x axis has separate low and high limits; y and z are symmetric. A y limit of 30
        // degrees becomes -0.524 to 0.524 radians.
        const float lo[3] = {Rad(cj->lowAngularXLimit()), -Rad(cj->angularYLimit()),
                             -Rad(cj->angularZLimit())};
        const float hi[3] = {Rad(cj->highAngularXLimit()), Rad(cj->angularYLimit()),
                             Rad(cj->angularZLimit())};
        for (int i = 0; i < 3; ++i) {
            switch (cj->motion(3 + i)) {
                case ConfigurableJointMotion::Locked:
                    break;
                case ConfigurableJointMotion::Limited:
                    angLo[i] = lo[i];
                    angHi[i] = hi[i];
                    break;
                case ConfigurableJointMotion::Free:
                    angLo[i] = 1;
                    angHi[i] = -1;
                    break;
            }
        }
    } else if (j->kind() == Joint::Kind::Character) {
        auto* ch = static_cast<CharacterJoint*>(j);
        // Twist turns about x, the joint axis, and the two swings about y and z of the frame from
        // JointBasis.
        angLo = btVector3(Rad(ch->lowTwistLimit()), -Rad(ch->swing1Limit()), -Rad(ch->swing2Limit()));
        angHi = btVector3(Rad(ch->highTwistLimit()), Rad(ch->swing1Limit()), Rad(ch->swing2Limit()));
    }
    c->setLinearLowerLimit(linLo);
    c->setLinearUpperLimit(linHi);
    c->setAngularLowerLimit(angLo);
    c->setAngularUpperLimit(angHi);
    ja->fb = btJointFeedback();
    // Bullet keeps this pointer and writes the applied load through it while solving, so the
    // record must live as long as the constraint is in the world.
    c->setJointFeedback(&ja->fb);
    c->enableFeedback(true);
    int iters = own->solverIterations();
    if (B) iters = std::max(iters, other->solverIterations());
    // The more demanding body decides: 6 and 10 give 10. In Bullet -1 means no override, so the
    // world's own count applies.
    c->setOverrideNumSolverIterations(iters > 0 ? iters : -1);
    // The second argument disables collisions between the linked bodies, hence the negation.
    world_->addConstraint(c, !j->enableCollision());
    A->joints.push_back(ja);
    if (B) B->joints.push_back(ja);
    j->SetActorInternal(ja);
    j->SetLoadInternal(Vector3(0.f), Vector3(0.f));
    A->rigid->activate();
    if (B) B->rigid->activate();
}

void PhysicsWorld::CheckJoints() {
    for (size_t i = 0; i < joints_.size();) {
        JointActor* ja = joints_[i];
        // Bullet does not solve sleeping bodies, so their feedback would be left over from an
        // earlier step; such joints keep their last load.
        const bool solved = ja->a->rigid->isActive() || (ja->b && ja->b->rigid->isActive());
        if (!solved) {
            ++i;
            continue;
        }
        Joint* j = ja->joint;
        const btVector3 f = ja->fb.m_appliedForceBodyA;
        const btVector3 anchor = ja->c->getCalculatedTransformA().getOrigin();
        const btVector3 arm = anchor - ja->a->rigid->getCenterOfMassPosition();
        // Bullet reports the torque about the centre of mass, which includes the moment of the
        // force itself. Taking that out leaves the torque at the anchor: a force of 10 along y at
        // an arm of 2 along x accounts for 20 about z, so a reported 20 leaves 0.
        const btVector3 t = ja->fb.m_appliedTorqueBodyA - arm.cross(f);
        j->SetLoadInternal(FromBt(f), FromBt(t));
        const float fm = f.length(), tm = t.length();
        const bool overForce = fm > j->breakForce();
        if (overForce || tm > j->breakTorque()) {
            // Marked before removal so that BuildJoint refuses it from now on. If both limits are
            // passed, the force is the value reported.
            j->MarkBrokenInternal();
            contacts_.QueueBreak(j, overForce ? fm : tm);
            RemoveJoint(ja, false);  // swaps the last joint into slot i
            continue;
        }
        ++i;
    }
}

}  // namespace demolab
