#pragma once
// What OnCollisionEnter receives: seen from the receiving object, about the other one.
#include <vector>

#include "platform/core/Math.h"

namespace demolab {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct ContactPoint {
    Vector3 point{0.f};
    Vector3 normal{0.f};     // pointing from the other collider towards this one
    float separation = 0.f;  // negative when penetrating
    float impulse = 0.f;     // solver impulse at this point in the step
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // its body, null when static
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    Vector3 relativeVelocity{0.f};  // other's velocity minus this one's, just before the step
    Vector3 impulse{0.f};           // total impulse of the pair in the step, on this object
    // Speed (m/s, >= 0) at which the two surfaces closed along the contact normal just before the
    // step, the fastest over the contact points, spin included: a hit has one, a resting or sliding
    // contact has about none, however large the impulse that holds it.
    float approachSpeed = 0.f;
    std::vector<ContactPoint> contacts;
};

}  // namespace demolab
