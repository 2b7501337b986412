#pragma once
// The authored side of the blasts: explosion effect templates of three sizes (flash light,
// fireball with debris sparks, embers, smoke and a bang), the ember looks, the lightning strike,
// the red oil drum, and the charge weapons a level can be wrecked with before the weapon catalogue
// hands out its own (a bomb, a sticky charge, a lightning strike and a cluster charge with its
// bomblets). Everything is an inert template under one holder object of the scene.
#include <string>
#include <vector>

#include "common/Gun.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace demolab {

class GameObject;
class Transform;
class VFXManager;

// Sound categories of the blasts: sounds merge and compete only within one.
enum class BlastSound : uint8_t { Small = 1, Medium = 2, Large = 3, Barrel = 4, Thunder = 5 };

class BlastContent : public Component {
    DEMOLAB_COMPONENT(BlastContent)
  public:
    static BlastContent* instance;

    Ref<GameObject> smallEffect, mediumEffect, largeEffect, barrelEffect, lightningEffect;
    Ref<GameObject> barrelTemplate;
    // Charge weapons by the names the scenario runner uses: "Bomb", "Sticky", "Lightning", "Cluster".
    std::vector<GunPtr> charges;
    GunPtr bomblet;  // the cluster's bomblets

    BlastContent() = default;
    BlastContent(const BlastContent& o) : Component(o) {}  // a copy builds its own templates
    ~BlastContent() override;
    void Awake() override;
    void OnDestroy() override;

    GunPtr FindCharge(const std::string& name) const;
    // The effect template that fits a blast of this radius.
    GameObject* EffectFor(float radius) const;
    // A live barrel standing on the ground at `base` (the drum's bottom centre).
    GameObject* MakeBarrel(const Vector3& base, Transform* parent) const;

    // Builds the templates under this component's object and publishes `instance` (Awake does it
    // too; building twice does nothing). The scene builds it before the level templates, whose
    // barrels use the barrel effect. The ember looks go to `vfx` when given.
    void Build(VFXManager* vfx = nullptr);

    static constexpr float kBarrelHeight = 0.9f;  // units: a little under a block
    static constexpr float kBarrelRadius = 0.32f;

  private:
    bool built_ = false;
};

// A barrel under `parent` (a template when the parent is inert), with its explosion effect.
GameObject* MakeBarrelObject(Transform* parent, GameObject* explosionTemplate);
// A barrel standing in the unit cell whose centre is `cell` (y = 1: on the ground), under a level.
// Uses the blast content's effect when it has been built (the scene builds it before the levels).
GameObject* MakeLevelBarrel(const Vector3& cell, Transform* level);

}  // namespace demolab
