#pragma once
// A block of a level structure. It carries a hidden, ready copy of a pre-fractured cube; breaking
// reveals that copy in the block's place, hands the block's motion and fire state to the
// fragments and destroys the block.
#include <vector>

#include "common/MaterialType.h"
#include "platform/core/Component.h"
#include "platform/core/Graphics.h"
#include "platform/core/Object.h"

namespace demolab {

class GameObject;
class Connector;

class Destructable : public Component {
    DEMOLAB_COMPONENT(Destructable)
  public:
    MaterialTypePtr materialType;
    float health = 90.f;  // replaced on the first frame
    Ref<GameObject> demolishedModel;
    std::vector<Ref<GameObject>> debri_list;  // fragments of demolishedModel, in child order
    Ref<Connector> connector;
    bool destroyable = false;  // armed: a demolished model is attached and the block has not broken

    // Which of debri_list a break makes (by index): all, or under the debris frame budget its
    // largest ones.
    std::vector<bool> KeptFragments() const;

    static constexpr float kMinImpact = 0.5f;  // smaller impacts do no damage
    // m/s: a contact whose surfaces closed slower than this is a block resting or sliding on
    // something, not a hit, whatever impulse holds it up. Twice the speed below which a body
    // counts as at rest; a block dropped from 5 cm arrives at it.
    static constexpr float kMinImpactSpeed = 1.f;

    void Start() override;
    void OnCollisionEnter(const Collision& collision) override;
    // Damage from one impact of the given total impulse.
    void TakeImpact(float impulse);
    void BreakApart();
    void SetDemolishedModel(GameObject* go);
    void ResetDebrisMaterial(const MaterialPtr& newMAt);
    // Where the block stood on its first frame: reports measure how far a structure has moved.
    const Vector3& builtPosition() const { return builtPosition_; }

    // An intact block stands anchored (a kinematic body) from its first step until its structure no
    // longer holds it (see DestructableSupport). Released, it moves with the physics until it has
    // lain still for a while; then it settles (kinematic again, where it lies, no longer part of the
    // structure) until something it lies on breaks.
    bool anchored() const { return standing_ == Standing::Anchored; }
    bool settled() const { return standing_ == Standing::Settled; }
    // Moving as a part of a released group's one body (BlockGroup); its own body is switched off.
    bool carried() const { return standing_ == Standing::Carried; }
    void Release();
    // Called by BlockGroup as the block joins its body and as it leaves it: broken up (the block
    // moves on its own), come to rest whole where it stood (anchored again, part of its structure)
    // or elsewhere (settled where it lies).
    enum class GroupExit : uint8_t { Moving, Anchored, Settled };
    void JoinGroupInternal();
    void LeaveGroupInternal(GroupExit how);

    // What the support check weighs: the body's mass (kg) and the half size of the block's box
    // (metres, world axes), read on the block's first frame.
    float supportMass() const { return supportMass_; }
    const Vector3& supportExtents() const { return supportExtents_; }

    // Seconds (scaled) between the looks a released block gets to see whether it lies still.
    static constexpr float kSettleCheckSeconds = 0.5f;
    // Metres and radians a released block may move between two looks and still count as lying
    // still. A heap of jointed blocks trembles in place at a few centimetres, and at the game's
    // 45 ms step the solver lets a heap creep at about 0.1 m/s for many seconds after it has
    // landed; until it settles every block of it stays in the simulation (a demolished Citadel
    // kept 350 blocks moving 8 s after a push). Fragments freeze under a looser rule still.
    static constexpr float kSettleDistance = 0.1f;
    static constexpr float kSettleAngle = 0.1f;

  private:
    enum class Standing : uint8_t { Building, Anchored, Released, Settled, Carried };

    // A structure is built at rest: once its joints exist the block is anchored where it stands.
    Routine Anchor();
    Routine SettleWhenStill();
    // Released blocks that came to rest against this one move again: what they lie on is going.
    void WakeSettledAround();

    Vector3 builtPosition_{0.f};
    float supportMass_ = 0.f;
    Vector3 supportExtents_{0.5f};
    Standing standing_ = Standing::Building;
};

}  // namespace demolab
