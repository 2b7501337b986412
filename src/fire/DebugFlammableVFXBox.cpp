/*
 * Instantiates fire effects for the box colliders of a flammable object and updates them every
 * frame while nothing burns. OnEnable settles which boxes to use and makes the effect copies,
 * Update sends each effect its box and the wind, and OnDisable removes what was made. The collider
 * and effect lists carry the state between these calls.
 */
#include "fire/DebugFlammableVFXBox.h"

#include "fire/FlameEngine.h"
#include "fire/FlammableObject.h"
#include "fire/WindRetrieve.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/vfx/VisualEffect.h"

namespace demolab {

namespace {
constexpr float kPreviewSpread = 10000.f;  // the whole box is shown lit
}

void DebugFlammableVFXBox::Awake() {
    if (!previewMode) set_enabled(false);
}

void DebugFlammableVFXBox::OnEnable() {
    if (!previewMode) return;
    flam = GetComponent<FlammableObject>();
    FlammableObject* f = flam.get();
    FlameEngine* fe = FlameEngine::Lookup();
    // A filled fires list means the flames already exist, so they are not built a second time.
    // Without the object or the engine there is nothing to copy.
    if (!f || !fe || !fires.empty()) return;
    flammableColliders = f->flammableColliders;
    // An object that lists no boxes is previewed with the box colliders found among its children.
    if (flammableColliders.empty())
        for (BoxCollider* b : GetComponentsInChildren<BoxCollider>()) flammableColliders.emplace_back(b);
    if (f->calculateFlammationAreaFromMesh != CalculationArea::None) {
        // One box from the visible bounds, as ignition would make it.
        Bounds b;
        // The first renderer's bounds start the box; growing a default Bounds instead would pull
        // in whatever region that default covers.
        bool any = false;
        for (MeshRenderer* r : GetComponentsInChildren<MeshRenderer>()) {
            const Bounds o = r->bounds();
            if (!any) b = o;
            b.Encapsulate(o.min());
            b.Encapsulate(o.max());
            any = true;
        }
        if (any) {
            GameObject* go = GameObject::Create("Debug Flame Spawn", transform());
            go->transform()->SetPosition(b.center);
            auto* box = go->AddComponent<BoxCollider>();
            // A trigger, so the temporary box pushes nothing around in the scene.
            box->set_isTrigger(true);
            box->set_size(b.size());
            // Kept apart from the object's own colliders, because Clear destroys the game object
            // of each box in this list.
            tempColliders = {box};
            flammableColliders = {box};
        }
    }
    for (const Ref<BoxCollider>& ref : flammableColliders) {
        BoxCollider* box = ref.get();
        GameObject* tmpl = fe->GetFireVFX(f->overrideVFXVariant, f->overrideFireVFX);
        if (!box || !tmpl) continue;
        GameObject* copy = Instantiate(tmpl, Vector3(0.f), kIdentityRotation, transform());
        VisualEffect* fx = copy ? copy->GetComponent<VisualEffect>() : nullptr;
        if (!fx) continue;
        f->SetupFireConstants(fx);
        fx->SetVector3("Spread_center", Vector3(0.f));
        fx->SetFloat("Spread_radius", kPreviewSpread);
        fires.emplace_back(fx);
    }
}

void DebugFlammableVFXBox::Update() {
    if (!previewMode) return;
    RemoveDead(fires);
    FlammableObject* f = flam.get();
    FlameEngine* fe = FlameEngine::Lookup();
    if (!f) return;
    for (size_t i = 0; i < fires.size() && i < flammableColliders.size(); ++i) {
        VisualEffect* fx = fires[i].get();
        BoxCollider* b = flammableColliders[i].get();
        if (!b) continue;
        f->SetupFireConstants(fx);
        fx->SetVector3("Box_center", b->transform()->TransformPoint(b->center()));
        // The collider's size is local, so the scale turns it into world units: 2 under a scale of
        // 1.5 gives 3.
        fx->SetVector3("Box_size", b->size() * b->transform()->lossyScale());
        if (fe && fe->flameWindRetriever && fe->flameWindRetriever->OnUse() && f->affectedByWind)
            fx->SetVector3("WindForce", fe->flameWindRetriever->GetCurrentWindVelocity());
    }
}

void DebugFlammableVFXBox::OnDisable() {
    Clear();
}

// Colliders that belong to the object are only forgotten here, not destroyed. Emptying fires lets
// the next OnEnable build the preview again.
void DebugFlammableVFXBox::Clear() {
    // Deferred to the frame's end: this can run while the scene walks the objects being switched off.
    for (const Ref<VisualEffect>& fx : fires)
        if (fx) Destroy(fx->gameObject());
    for (const Ref<BoxCollider>& b : tempColliders)
        if (b) Destroy(b->gameObject());
    fires.clear();
    tempColliders.clear();
    flammableColliders.clear();
}

}  // namespace demolab
