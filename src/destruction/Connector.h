#pragma once
// Breakable joints that tie a block or fragment to its neighbours (and a block to the ground).
// Strong while a structure settles, relaxed about a second later, weakened at the first blast.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace demolab {

class GameObject;

class Connector : public Component {
    DEMOLAB_COMPONENT(Connector)
  public:
    std::vector<Ref<GameObject>> neighbors;      // objects with a Connector next to this one
    std::vector<Ref<GameObject>> connectedWith;  // neighbours this object made a joint to
    int jointsAmount = 0;                        // neighbour joints made (the ground joint not counted)
    bool isDebri = false;
    float connectMult = 1.f;
    float physRadius = 0.8f;  // neighbour search radius of fragments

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

    // Blocks are found by rays on layer 0; the ground is on layer 4.
    static constexpr int kGroundLayer = 4;
    static constexpr int kBlockLayer = 0;
};

}  // namespace demolab
