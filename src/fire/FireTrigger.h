#pragma once
// The contact volume of one burning box. A few times a second it asks the physics engine what
// overlaps its box and sorts what it finds: flammable neighbours the fire front has reached,
// listeners, objects with fire callbacks and touched materials of compatible shaders. Every
// physics step in between it acts on those findings: neighbours gain ignition progress, listeners
// are told, callbacks run, touched materials are driven. This is how fire passes on.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/physics/Physics.h"

namespace demolab {

class BoxCollider;
class Collider;
class FlameCollisionCallbacks;
class FlammableObject;
class GameObject;
class Material;
struct ShaderCompatibilitySO;

struct CurFlammableObjs {
    Ref<FlammableObject> flamObj;
    Vector3 pos{0.f};  // world point where the fire touches it
};
struct CurCBs {
    Ref<GameObject> obj;
    Ref<FlameCollisionCallbacks> callBack;
};
struct CurOnTouchMaterials {
    Ref<GameObject> obj;
    std::weak_ptr<Material> mat;  // a material swapped away meanwhile is simply gone
    const ShaderCompatibilitySO* shaderComp = nullptr;
};

class FireTrigger : public Component {
    DEMOLAB_COMPONENT(FireTrigger)
  public:
    Ref<FlammableObject> flameObj;
    Ref<BoxCollider> boundBoxCollider;
    Vector3 size{1.f};  // full edge lengths of the check box
    int mask = kAllLayers;
    // Findings of the latest check only (small: linear lookups beat maps here).
    std::vector<CurFlammableObjs> flamsAndPositions;
    std::vector<CurCBs> collisionCallbackObjs;
    std::vector<Ref<Component>> interactWithFires;  // components implementing IInteractWithFire
    std::vector<CurOnTouchMaterials> onTouchObjs;
    uint32_t checkCount = 0;  // overlap checks made, for reports and benchmarks

    // Schedules the checks: the first after a random share of the period, then every period.
    void StartTrigger();
    void TriggerUpdate();
    void ProcessCollidedObject(Collider* other);
    // The fire of flameObj has reached the world point p.
    bool Reached(const Vector3& p) const;

    void OnEnable() override;
    void Update() override;
    void FixedUpdate() override;

    static const std::vector<FireTrigger*>& all();
    void Awake() override;
    void OnDestroy() override;

  private:
    Routine Checks(float firstDelay);
    bool scheduled_ = false;
    bool registered_ = false;
    // The findings walked by a physics step, kept so that a step allocates nothing.
    std::vector<CurFlammableObjs> neighboursWalk_;
    std::vector<Ref<Component>> listenersWalk_;
    std::vector<CurCBs> callbacksWalk_;
    std::vector<CurOnTouchMaterials> touchedWalk_;
};

}  // namespace demolab
