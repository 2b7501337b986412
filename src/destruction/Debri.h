#pragma once
// A fragment of a broken block. Prepared with its template (collider, body, connector), given its
// block's material when the block's hidden copy is made, and only admitted and switched on when
// the block breaks. Later frozen at rest, woken by blasts, dissolved or removed at the map's end.
#include "common/FragmentMark.h"
#include "common/MaterialType.h"
#include "platform/core/Component.h"
#include "platform/core/Graphics.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace demolab {

class Collider;
class Rigidbody;
class Connector;

class Debri : public Component, public FragmentMark {
    DEMOLAB_COMPONENT(Debri)
  public:
    // DebriManager's fragments per block, 4 without one.
    int FragmentsPerBlock() const override;
    MaterialTypePtr materialType;
    Ref<Collider> mycollider;
    Ref<Rigidbody> myrigidbody;
    int listID = -1;  // -1: not on the manager's active list
    Ref<Connector> connector;
    bool activated = false;  // counted by the manager once already
    bool frozen = false;
    double brokeAt = -1.0;  // game clock of its first admission: when its block broke

    void PreInitialize();
    void SetUpCollider();
    void SetupRigidbody();
    void SetMassMultiplier(const MaterialTypePtr& mat);
    void SetupMaterials(const MaterialPtr& outer, const MaterialPtr& inner);
    void SetupMaterials(const MaterialPtr& mat);
    void Initialize();
    void ActivateDebri();
    void Freeze();
    void Unfreeze();
    void Vanish();
    void Dissolve();
    // Shrinks away where it lies, kinematic and without a collider, for the frame budget: a
    // fragment a lean break does not make, or a resting one given up.
    void GiveUp();

    bool dissolving() const { return dissolving_; }

    static constexpr float kPreparedMass = 9.5f;  // per block; divided among its fragments
    static constexpr float kShrink = 0.96f;       // fragments are a little smaller than their cells

  private:
    Routine DissolveRoutine();
    bool dissolving_ = false;
};

}  // namespace demolab
