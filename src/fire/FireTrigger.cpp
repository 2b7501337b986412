/*
 * Runs the contact checks of one burning box and acts on what they find. StartTrigger launches the
 * Checks routine, which calls TriggerUpdate once per period; that empties the four finding lists,
 * queries the box and hands each collider to ProcessCollidedObject for sorting. FixedUpdate works
 * through the lists in each physics step until the next check replaces them, so at 5 checks a
 * second and a 0.02 s step one set of findings serves about ten steps. In between, Update keeps
 * the volume on its box collider. Without flameObj the checks find nothing.
 */
#include "fire/FireTrigger.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "fire/FlameCollisionCallbacks.h"
#include "fire/FlameEngine.h"
#include "fire/FlammableObject.h"
#include "fire/IInteractWithFire.h"
#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"

namespace demolab {

namespace {
// Below this radius a put-out area counts as absent, so even a point at its centre can be reached.
constexpr float kMinPutOutRadius = 0.05f;

std::vector<FireTrigger*>& Registry() {
    static std::vector<FireTrigger*> all;
    return all;
}

// Seconds between checks: a frequency of 5 gives 0.2. A zero or negative frequency gives one
// second, which avoids dividing by zero, and without a fire engine 5 is assumed.
float CheckPeriod() {
    const FlameEngine* fe = FlameEngine::Lookup();
    const float f = fe ? fe->FlameTriggerCollisionCheckFrequency : 5.f;
    return f > 0.f ? 1.f / f : 1.f;
}
}  // namespace

const std::vector<FireTrigger*>& FireTrigger::all() {
    return Registry();
}

void FireTrigger::Awake() {
    Registry().push_back(this);
    registered_ = true;
}

// The registry holds bare pointers, so a trigger has to leave it before it goes away.
void FireTrigger::OnDestroy() {
    if (registered_) std::erase(Registry(), this);
    registered_ = false;
}

void FireTrigger::StartTrigger() {
    // Lets OnEnable restart the checks later; until this is set, enabling the component schedules
    // nothing.
    scheduled_ = true;
    // Spread over the period, so the triggers of a large fire do not all query in one frame.
    StartRoutine(Checks(Random::Range(0.f, CheckPeriod())));
}

void FireTrigger::OnEnable() {
    // Deactivation (a paused fire) ends the schedule; coming back restarts it.
    if (scheduled_) StartRoutine(Checks(Random::Range(0.f, CheckPeriod())));
}

Routine FireTrigger::Checks(float firstDelay) {
    co_await WaitForSeconds(firstDelay);
    for (;;) {
        TriggerUpdate();
        // The period is read anew on each pass, so a changed frequency takes effect after the wait
        // already running.
        co_await WaitForSeconds(CheckPeriod());
    }
}

// The collider's center is in its local space, hence TransformPoint. The overlap query and the
// contact points both work from the position set here; size is left as it was.
void FireTrigger::Update() {
    if (BoxCollider* b = boundBoxCollider.get())
        transform()->SetPositionAndRotation(b->transform()->TransformPoint(b->center()),
                                            b->transform()->rotation());
}

// The point must lie within fireSpread of the fire's origin, edge included, and strictly outside
// the put-out area. With fireSpread 2, a point 1.5 from the origin is reached; if putOutRadius is
// 1 and the point lies 0.8 from the put-out centre, it is not.
bool FireTrigger::Reached(const Vector3& p) const {
    const FlammableObject* f = flameObj.get();
    if (!f) return false;
    if (f->fireSpread < glm::length(p - f->GetFireOrigin())) return false;
    return f->putOutRadius < kMinPutOutRadius || glm::length(p - f->GetPutOutCenter()) > f->putOutRadius;
}

void FireTrigger::TriggerUpdate() {
    if (!enabled()) return;
    ++checkCount;
    // Emptied before the early return below, so FixedUpdate stops acting on old findings once the
    // fire has burned out or its object is gone.
    flamsAndPositions.clear();
    collisionCallbackObjs.clear();
    onTouchObjs.clear();
    interactWithFires.clear();
    const FlammableObject* f = flameObj.get();
    if (!f || f->hasBurnedOut()) return;
    // OverlapBox takes half edge lengths: a size of 1 is passed as 0.5.
    const std::vector<Collider*> hits =
        Physics::OverlapBox(transform()->position(), size * 0.5f, transform()->rotation(), mask,
                            QueryTriggerInteraction::Collide);
    for (Collider* c : hits) ProcessCollidedObject(c);
}

void FireTrigger::ProcessCollidedObject(Collider* other) {
    if (!other) return;
    GameObject* go = other->gameObject();
    // The point of the bounds nearest the trigger's centre stands for the contact, so a large
    // object is judged by its near side.
    const Vector3 p = other->ClosestPointOnBounds(transform()->position());
    FlammableObject* self = flameObj.get();

    // Several colliders can belong to one neighbour, yet it is listed once, with the first point
    // found reached; otherwise it would gain ignition progress several times per step. A neighbour
    // already on fire counts only if it can be reignited. A collider that adds a neighbour is not
    // sorted any further.
    FlammableObject* F = go->GetComponentInParent<FlammableObject>();
    if (F && F != self &&
        std::none_of(flamsAndPositions.begin(), flamsAndPositions.end(),
                     [F](const CurFlammableObjs& e) { return e.flamObj.get() == F; })) {
        if (Reached(p) && (!F->onFire || F->isReignitable != ReIgnitable::No)) {
            flamsAndPositions.push_back({F, p});
            return;
        }
    }

    if (IInteractWithFire* I = go->GetComponentInParent<IInteractWithFire>()) {
        // The list keeps the component, not the interface pointer, because a Ref can be tested for
        // an object that is gone; FixedUpdate casts back.
        auto* comp = dynamic_cast<Component*>(I);
        if (comp &&
            std::none_of(interactWithFires.begin(), interactWithFires.end(),
                         [comp](const Ref<Component>& r) { return r.get() == comp; }) &&
            Reached(p))
            interactWithFires.emplace_back(comp);
    }

    FlameEngine* fe = FlameEngine::Lookup();
    // One entry per object: the first callback component that covers it wins and the rest are not
    // asked.
    if (fe && std::none_of(collisionCallbackObjs.begin(), collisionCallbackObjs.end(),
                           [go](const CurCBs& e) { return e.obj.get() == go; }))
        for (FlameCollisionCallbacks* cb : fe->GetCollisionCallbacks())
            if (cb->HasCallback(go) && Reached(p)) {
                collisionCallbackObjs.push_back({go, cb});
                break;
            }

    // From here on overlapping the box is enough; Reached is not consulted.
    if (!fe || !fe->enableOnTouchChecks) return;
    // A collider on a child of a flammable object stands for its parent, so sibling colliders
    // share one entry and the renderers below that parent are searched.
    GameObject* target = go;
    if (FlammableObject* owner = go->GetComponentInParent<FlammableObject>())
        if (owner->transform() != other->transform() && other->transform()->parent())
            target = other->transform()->parent()->gameObject();
    if (self && target == self->gameObject()) return;
    if (std::any_of(onTouchObjs.begin(), onTouchObjs.end(),
                    [target](const CurOnTouchMaterials& e) { return e.obj.get() == target; }))
        return;
    for (MeshRenderer* r : target->GetComponentsInChildren<MeshRenderer>())
        for (const MaterialPtr& m : r->materials())
            if (m)
                if (const ShaderCompatibilitySO* a = fe->FindCompatible(*m)) {
                    // Only the first compatible material found under the target is driven.
                    onTouchObjs.push_back({target, m, a});
                    return;
                }
}

void FireTrigger::FixedUpdate() {
    const float dt = Time::fixedDeltaTime;
    // Each walk goes over a copy: what it calls may change the findings.
    std::vector<CurFlammableObjs>& neighbours = neighboursWalk_;
    neighbours.assign(flamsAndPositions.begin(), flamsAndPositions.end());
    for (const CurFlammableObjs& n : neighbours) {
        if (FlammableObject* F = n.flamObj.get()) {
            F->TryToSetOnFireIgniteProgressIncrease(n.pos, dt);
        } else {
            std::erase_if(flamsAndPositions, [](const CurFlammableObjs& e) { return !e.flamObj; });
        }
    }
    // Null once the burning object is gone; listeners can be handed that null until the next check
    // empties their list.
    GameObject* burning = flameObj ? flameObj->gameObject() : nullptr;
    neighbours.clear();
    std::vector<Ref<Component>>& listeners = listenersWalk_;
    listeners.assign(interactWithFires.begin(), interactWithFires.end());
    for (const Ref<Component>& l : listeners) {
        if (Component* c = l.get()) {
            if (auto* I = dynamic_cast<IInteractWithFire*>(c)) I->OnCollisionWithFire(burning);
        } else {
            std::erase_if(interactWithFires, [](const Ref<Component>& r) { return !r; });
        }
    }
    listeners.clear();
    std::vector<CurCBs>& callbacks = callbacksWalk_;
    callbacks.assign(collisionCallbackObjs.begin(), collisionCallbackObjs.end());
    for (const CurCBs& cb : callbacks) {
        if (cb.obj) {
            // The event runs again in each physics step while the finding stands, not once per
            // contact.
            if (FlameCollisionCallbacks* c = cb.callBack.get()) c->CallbackFunctions.Invoke();
        } else {
            std::erase_if(collisionCallbackObjs, [](const CurCBs& e) { return !e.obj; });
        }
    }
    callbacks.clear();
    std::vector<CurOnTouchMaterials>& touched = touchedWalk_;
    touched.assign(onTouchObjs.begin(), onTouchObjs.end());
    for (const CurOnTouchMaterials& t : touched) {
        if (t.obj) {
            // Locking keeps the material alive while its properties are driven. An expired
            // material is skipped, but its entry stays until the next check, since only a lost
            // object removes it here.
            if (MaterialPtr m = t.mat.lock(); m && t.shaderComp)
                DriveShaderProperties(*m, t.shaderComp->onTouchChangeProperties, dt);
        } else {
            std::erase_if(onTouchObjs, [](const CurOnTouchMaterials& e) { return !e.obj; });
        }
    }
    touched.clear();
}

}  // namespace demolab
