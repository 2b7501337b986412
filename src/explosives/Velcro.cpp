/*
 * Opens a short window after creation in which the charge can be fastened to a body it touches.
 * Awake prepares the body and collider and starts the timer; the first usable contact adds the
 * joint, and either event then removes this component while the charge stays.
 */
#include "explosives/Velcro.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Rigidbody.h"

namespace demolab {

void Velcro::Awake() {
    auto* box = GetComponent<BoxCollider>();
    auto* charge = gameObject()->GetComponent<IVelcroCharge>();
    if (box && charge) {
        charge->SetDetonationForce(kStickyDetonationForce);
        Rigidbody* body = GetComponent<Rigidbody>();
        if (!body) {
            body = gameObject()->AddComponent<Rigidbody>();
            // Only a body added here gets this mass; an existing one keeps its own.
            body->set_mass(0.15f);
        }
        body->set_interpolation(RigidbodyInterpolation::Interpolate);
        rb = body;
        box->set_enabled(true);
        if (force > 0.f) {
            StartRoutine(Starter());
            return;
        }
    }
    Destroy(this);
}

void Velcro::OnCollisionEnter(const Collision& collision) {
    if (stuck_ || !collision.rigidbody || force <= 0.f) return;
    stuck_ = true;
    auto* joint = gameObject()->AddComponent<FixedJoint>();
    joint->set_connectedBody(collision.rigidbody);
    // The default force of 45 gives a joint that breaks at 1125, for force and torque alike.
    joint->set_breakForce(force * 25.f);
    joint->set_breakTorque(force * 25.f);
    Destroy(this);
}

Routine Velcro::Starter() {
    co_await WaitForSeconds(0.05f);
    Destroy(this);
}

}  // namespace demolab
