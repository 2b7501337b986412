#pragma once
// Breakable joints that tie a block or fragment to its neighbours (and a block to the ground).
// Strong while a structure settles, relaxed about a second later, weakened at the first blast.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace demolab {

class GameObject;
class Joint;

class Connector : public Component {
    DEMOLAB_COMPONENT(Connector)
  public:
    std::vector<Ref<GameObject>> neighbors;      // objects with a Connector next to this one
    std::vector<Ref<GameObject>> connectedWith;  // neighbours this object made a joint to
    int jointsAmount = 0;                        // neighbour joints made (the ground joint not counted)
    bool isDebri = false;
    float connectMult = 1.f;
    float physRadius = 0.8f;  // neighbour search radius of fragments
    // What a block rests on, found by its first ray search: the block right below, or the ground.
    Ref<GameObject> below;
    bool onGround = false;
    // Blocks whose first ray search found this one below them (a block made before its neighbours
    // does not see them: its own lists are one-sided).
    std::vector<Ref<GameObject>> above;
    // Joints this object made to its neighbours, and those other objects made to it (they go
    // when this object breaks).
    std::vector<Ref<Joint>> outgoing;
    std::vector<Ref<Joint>> incoming;

    // Blocks: ray search, joints, ground joint, relaxing. Fragments: overlap search and joints.
    void ConnectToNeighbors(bool _isDebri, float connectionMult);
    void FindNeighborsPhysicsOverlap();
    void FindNeighborsRaycast();
    void ConnectToNeighbors(const std::vector<Ref<GameObject>>& _neighbors);
    void ConnectWithObj(GameObject* connectObj);
    bool ConnectedTo(const GameObject* body) const;
    void ConnectToGround();
    Routine EaseConnections();
    // Every joint on the object to a fifth of its strength (once, at the first blast).
    void EaseJoints();
    // Removes the joints others made to this object (it is breaking): nothing stays held by a
    // block that is gone.
    void ReleaseIncomingJoints();
};

}  // namespace demolab
