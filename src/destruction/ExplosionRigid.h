#pragma once
// How blasts act on a block or fragment: a chain of handlers run when a blast first reaches the
// object (a block breaks, a fragment wakes, joints weaken once), a wake-up chain for the wider
// sphere around a blast, and the hand-over of wooden objects to the fire simulation with the burn
// routine that loosens joints as wood burns.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace demolab {

class Destructable;
class Debri;
class Connector;
class BoxCollider;
class FlammableObject;
struct CombinerSetup;

class ExplosionRigid : public Component {
    DEMOLAB_COMPONENT(ExplosionRigid)
  public:
    using ProceedHandler = bool (ExplosionRigid::*)();
    using AwakeHandler = void (ExplosionRigid::*)();

    // Member handlers rather than callables, so copies made from templates never call the original.
    std::vector<ProceedHandler> explosionProceed;
    std::vector<AwakeHandler> explosionAwake;
    Ref<Destructable> destructable;
    Ref<Debri> debri;
    Ref<Connector> connector;
    bool burnable = false;
    std::shared_ptr<CombinerSetup> combiner;  // the combined mesh holding this fragment
    bool combinable = false;
    Ref<BoxCollider> flameCollider;
    Ref<FlammableObject> flammable;
    bool setupFlammable = false;

    // Fire settings given to every prepared object.
    static constexpr float kFireCrawlSpeed = 0.6f;
    static constexpr float kIgnitionTime = 0.4f;
    static constexpr float kSmokeAlpha = 0.27f;
    static constexpr float kJointLossPerBurnState = 45.f;  // percent a second at burn state 1

    void Start() override;

    // Runs the blast chain; its result (the last handler's) says whether the blast pushes the object.
    bool Proceed();
    bool ProceedDebri();
    bool ProceedDestructable();
    bool ProceedConnector();
    void AwakeRB();
    // The wake-up sphere: a frozen fragment wakes and leaves its combined mesh; blocks ignore it.
    void TryAwake();

    void SetBurnable();
    void SetupFlamable();
    void SetOnFire(float startState, bool setOnFire);
    void BurnStart();
    void SetCombinable(std::shared_ptr<CombinerSetup> _combiner);
    // Leaves the combined mesh while staying in the manager's combined list (its caller's job).
    void RemoveCombinable();
    // Leaves the combined mesh and the manager's combined list: the fragment moves again.
    void LeaveCombinedMesh();

  private:
    void RemoveProceedHandler(ProceedHandler h);
    Routine Burn();
    bool HasJoint() const;
    bool RemoveOneJoint();
};

}  // namespace demolab
