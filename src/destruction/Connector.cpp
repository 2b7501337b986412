/*
 * Ties a block or fragment to its surroundings with breakable joints and changes their strength
 * over time. The two-argument ConnectToNeighbors runs the sequence: it fills neighbors with an
 * overlap sphere for fragments or six rays for blocks, then makes the joints; blocks go on to a
 * ground joint and a timed easing. A neighbour joint sits on the object that made it, while the
 * other end keeps a reference in incoming, so both sides can reach it.
 */
#include "destruction/Connector.h"

#include <algorithm>
#include <cmath>

#include "common/AuthoredDefaults.h"
#include "destruction/DebriManager.h"
#include "destruction/Destructable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace demolab {

namespace {
// Level-wide joint settings; the manager's defaults when no manager is in the scene.
float ConnectionForce() {
    return DebriManager::instance ? DebriManager::instance->connectionForce : defaults::kConnectionForce_N;
}
float DebriConnectionMult() {
    return DebriManager::instance ? DebriManager::instance->debriConnectionForceMultiplier
                                  : defaults::kDebriConnectionForceMultiplier;
}
int MaxJoints() {
    return DebriManager::instance ? DebriManager::instance->maxJointsPerBody : defaults::kMaxJointsPerBody;
}
int Resolution() {
    return DebriManager::instance ? DebriManager::instance->destructionResolution : defaults::kDebrisPerBlock;
}

// Keeps the list free of duplicates: one object can turn up through several colliders or rays, and
// each entry would otherwise get its own joint.
void AddNeighbor(std::vector<Ref<GameObject>>& list, GameObject* go) {
    for (const auto& r : list)
        if (r.get() == go) return;
    list.emplace_back(go);
}

void SetStrength(Joint* j, float s) {
    j->set_breakForce(s);
    j->set_breakTorque(s);
}
}  // namespace

void Connector::ConnectToNeighbors(bool _isDebri, float connectionMult) {
    // Set before anything else, because the joint code below reads it to choose the strength.
    isDebri = _isDebri;
    if (isDebri)
        FindNeighborsPhysicsOverlap();
    else
        FindNeighborsRaycast();
    ConnectToNeighbors(neighbors);
    if (isDebri) return;
    // Stored after the neighbour joints are made, so it leaves their settling strength alone and
    // first counts in EaseConnections.
    connectMult = connectionMult;
    ConnectToGround();
    StartRoutine(EaseConnections());
}

void Connector::FindNeighborsPhysicsOverlap() {
    // More fragments per block means smaller ones, so the radius shrinks with the fifth root: at 4
    // per block, 0.8 becomes about 0.61. The result is stored back, so another search would start
    // from the smaller value.
    physRadius *= std::pow(1.f / static_cast<float>(std::max(1, Resolution())), 0.2f);
    GameObject* self = gameObject();
    for (Collider* c : Physics::OverlapSphere(transform()->position(), physRadius, kAllLayers)) {
        GameObject* go = c->gameObject();
        if (go == self || !go->GetComponent<Connector>()) continue;
        AddNeighbor(neighbors, go);
    }
}

void Connector::FindNeighborsRaycast() {
    Transform* t = transform();
    const Vector3 origin = t->position();
    const Vector3 up = t->up(), right = t->right(), forward = t->forward();
    const Vector3 dirs[6] = {up, -up, right, -right, forward, -forward};
    GameObject* self = gameObject();
    for (int i = 0; i < 6; ++i) {
        // The block's own collider does not count: take the nearest hit that is not on this object.
        for (const RaycastHit& hit :
             Physics::RaycastAll(origin, dirs[i], 1.f, LayerMask::Only(layers::kBlock))) {
            if (hit.collider->gameObject() == self) continue;
            // A hit on a body made of several objects counts for the object that holds the
            // Rigidbody, which is what a joint needs.
            GameObject* go = hit.rigidbody ? hit.rigidbody->gameObject() : hit.collider->gameObject();
            if (go != self && go->GetComponent<Connector>()) {
                AddNeighbor(neighbors, go);
                // Direction 1 is straight down along the block's own axis.
                if (i == 1 && !below) {
                    below = go;
                    go->GetComponent<Connector>()->above.emplace_back(self);
                }
            }
            // The first foreign hit ends this direction even if it has no Connector, so nothing
            // behind it is joined.
            break;
        }
    }
}

void Connector::ConnectToNeighbors(const std::vector<Ref<GameObject>>& _neighbors) {
    if (isDebri) connectMult *= 0.25f;
    const int maxJoints = MaxJoints();
    const std::vector<Ref<GameObject>> list = _neighbors;  // ConnectWithObj may not touch it, but be safe
    for (const auto& n : list) {
        if (jointsAmount == maxJoints) break;
        GameObject* go = n.get();
        // A neighbour that already made a joint to this object is skipped without using up the
        // limit, so the pair is not joined twice.
        if (go)
            if (Connector* other = go->GetComponent<Connector>())
                if (other->ConnectedTo(gameObject())) continue;
        ConnectWithObj(go);
        ++jointsAmount;
    }
}

void Connector::ConnectWithObj(GameObject* connectObj) {
    if (!connectObj) {
        Log::Error("Try to connect to nothing");
        return;
    }
    Rigidbody* body = connectObj->GetComponent<Rigidbody>();
    if (!body) {
        Log::Error("Connected to nothing");
        return;
    }
    float s = ConnectionForce() * connectMult;
    if (!isDebri)
        s = defaults::SettlingJointForce(s);
    else if (connectObj->GetComponent<Destructable>())
        s *= std::sqrt(DebriConnectionMult()) + 100.f;
    auto* joint = gameObject()->AddComponent<ConfigurableJoint>();
    joint->set_enableCollision(true);
    joint->set_connectedBody(body);
    joint->LockAllMotions();
    SetStrength(joint, s);
    connectedWith.emplace_back(connectObj);
    outgoing.emplace_back(joint);
    // Lets the other object remove this joint when it breaks, since the component is not its own.
    if (Connector* other = connectObj->GetComponent<Connector>()) other->incoming.emplace_back(joint);
}

bool Connector::ConnectedTo(const GameObject* body) const {
    for (const auto& r : connectedWith)
        if (r.get() == body) return true;
    return false;
}

void Connector::ConnectToGround() {
    Transform* t = transform();
    RaycastHit hit;
    if (!Physics::Raycast(t->position(), -t->up(), hit, 1.f, LayerMask::Only(layers::kGround))) return;
    onGround = true;
    auto* joint = gameObject()->AddComponent<ConfigurableJoint>();
    // Held by the world at the hit point; the anchor sits there too, so the block is held where it stands.
    joint->set_autoConfigureConnectedAnchor(false);
    // The same hit point twice: local to the block here, in world space for the connected anchor.
    joint->set_anchor(t->InverseTransformPoint(hit.point));
    joint->set_connectedAnchor(hit.point);
    joint->LockAllMotions();
    SetStrength(joint, defaults::SettlingJointForce(ConnectionForce()));
}

Routine Connector::EaseConnections() {
    // Real time: the structure relaxes on schedule even while the level is slowed or frozen.
    co_await WaitForSecondsRealtime(1.f + Random::Range(0.f, 0.25f));
    // Read after the wait, so a force changed meanwhile applies. The ground joint is eased too,
    // and only here takes on connectMult.
    const float s = ConnectionForce() * connectMult;
    for (Joint* j : gameObject()->GetComponents<Joint>()) SetStrength(j, s);
}

// Scales the current values, so a second call would leave a twenty-fifth.
void Connector::EaseJoints() {
    for (Joint* j : gameObject()->GetComponents<Joint>()) {
        j->set_breakForce(j->breakForce() * 0.2f);
        j->set_breakTorque(j->breakTorque() * 0.2f);
    }
}

void Connector::ReleaseIncomingJoints() {
    // Joints that have already gone read as null and are skipped.
    for (const auto& ref : incoming)
        if (Joint* j = ref.get()) {
            // Out of the simulation now; the component itself goes at the end of the frame.
            j->set_enabled(false);
            Destroy(j);
        }
    incoming.clear();
}

}  // namespace demolab
