#pragma once
// A block of a level structure. It carries a hidden, ready copy of a pre-fractured cube; breaking
// reveals that copy in the block's place, hands the block's motion and fire state to the
// fragments and destroys the block.
#include <vector>

#include "game/MaterialType.h"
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

    static constexpr float kMinImpact = 0.5f;  // smaller impacts do no damage

    void Start() override;
    void OnCollisionEnter(const Collision& collision) override;
    // Damage from one impact of the given total impulse.
    void TakeImpact(float impulse);
    void BreakApart();
    void SetDemolishedModel(GameObject* go);
    void ResetDebrisMaterial(const MaterialPtr& newMAt);

private:
    // A structure is built at rest: once its joints exist the block sleeps until something touches it.
    Routine SettleAsleep();
};

}  // namespace demolab
