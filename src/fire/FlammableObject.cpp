/*
 * Takes an object from being heated to being burnt out. Heat from fire sources adds up as ignition
 * progress; once it reaches the threshold, CatchFire records the origin, collects the boxes and
 * builds the flames and triggers. Update then moves the fire on each frame: it drains unused
 * progress, grows the front and the burn timer, refreshes materials, flames and lights, and
 * finally trades onFire for burntOut. Those two flags and onFireTimer are the shared state that
 * decides what a new ignition attempt does. Effects and triggers are parented outside the object,
 * so they need explicit removal when it goes.
 */
#include "fire/FlammableObject.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "common/FragmentMark.h"
#include "common/RunStats.h"
#include "fire/FireStats.h"
#include "fire/FireTrigger.h"
#include "fire/FlameEngine.h"
#include "fire/FlameEventInvoker.h"
#include "fire/FlameTriggerCallbacks.h"
#include "fire/FlameVFX.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/vfx/VisualEffect.h"

namespace demolab {

namespace {

constexpr float kStandStillCrawlSpeed = 0.00001f;  // at or below this the burn timer stands still
constexpr float kDefaultFxVolume = 0.15f;          // "FXV" when the player never set it
constexpr float kFragmentVolumeExponent = 0.83f;   // many fragments together sound like one fire
constexpr float kMeshFlameBox = 0.2f;              // edge of a mesh flame's box, units
constexpr float kMeshFlameSpread = 10000.f;        // a mesh flame is lit over its whole box

// The function-local static is built on first use, so callers don't depend on start-up order
// between source files. It holds raw pointers, which stay valid because Awake adds the object and
// OnDestroy takes it out.
std::vector<FlammableObject*>& Registry() {
    static std::vector<FlammableObject*> all;
    return all;
}

}  // namespace

// Hands out the live list, not a copy. Creating or destroying a flammable object while looping
// over it changes the vector and can invalidate the loop's iterators.
const std::vector<FlammableObject*>& FlammableObject::all() {
    return Registry();
}

// Angles of a rotation as the inspector shows them (z, then x, then y), each in [0, 360).
Vector3 WrappedEulerDegrees(const Quaternion& q) {
    const glm::mat3 m = glm::mat3_cast(q);
    // m[col][row]; for Ry·Rx·Rz: r12 = -sin x, r02 = cos x sin y, r22 = cos x cos y,
    // r10 = cos x sin z, r11 = cos x cos z.
    const float x = std::asin(std::clamp(-m[2][1], -1.f, 1.f));
    // atan2 uses the signs of both arguments, so y and z cover the full circle, while x from asin
    // stays within -90 to 90 degrees before wrapping.
    const float y = std::atan2(m[2][0], m[2][2]);
    const float z = std::atan2(m[0][1], m[1][1]);
    Vector3 e = glm::degrees(Vector3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        // The ceil step brings the angle into (-360, 0] and the next line lifts negatives: 90
        // becomes -270 and then 90 again, while -90 ends as 270. A tiny negative angle can round
        // to exactly 360 after the lift, which the last step turns into 0.
        float a = e[i] - 360.f * std::ceil(e[i] / 360.f);
        if (a < 0.f) a += 360.f;
        e[i] = a >= 360.f ? a - 360.f : a;
    }
    return e;
}

void FlammableObject::Awake() {
    onFire = false;
    firstSetup = false;
    burntOut = false;
    FXvolume = PreferenceStore::GetFloat("FXV", kDefaultFxVolume);
    if (const FragmentMark* fragment = GetComponent<FragmentMark>()) {
        const int res = fragment->FragmentsPerBlock();
        // With 7 fragments per block the factor is (1/8)^0.83, about 0.18, so a volume of 0.15
        // drops to about 0.027. The +1 keeps a count of 0 from dividing by zero and leaves the
        // volume unchanged.
        FXvolume *= std::pow(1.f / static_cast<float>(res + 1), kFragmentVolumeExponent);
    }
    Registry().push_back(this);
    registered_ = true;
}

void FlammableObject::Start() {
    if (FlameEventInvoker* inv = GetComponent<FlameEventInvoker>()) flameEventInvoker = inv;
    // Both branches settle approxSize: the generated box sets it from its own size, otherwise it
    // is the diagonal of the merged renderer bounds. Bounds of 3 x 4 x 12 give 13.
    if (calculateFlammationAreaFromMesh != CalculationArea::None) {
        GenerateBurnableBox();
    } else {
        std::vector<MeshRenderer*> rends = GetComponentsInChildren<MeshRenderer>();
        if (rends.empty()) {
            approxSize = 1.f;
        } else {
            Bounds b = rends[0]->bounds();
            for (size_t i = 1; i < rends.size(); ++i) {
                const Bounds o = rends[i]->bounds();
                b.Encapsulate(o.min());
                b.Encapsulate(o.max());
            }
            approxSize = glm::length(b.size());
        }
    }
    StartUp();
    firstSetup = true;
}

// firstSetup is raised only at the end of Start, so an enable before that does nothing and the
// first set-up isn't run twice. Later enables repeat StartUp, including ignition on start.
void FlammableObject::OnEnable() {
    if (firstSetup) StartUp();
}

// Builds one trigger box around the child renderers and lists it in flammableColliders, which
// keeps CatchFire from collecting the child boxes instead. The object is turned upright only for
// the measurement, so each way out must restore its rotation. Without renderers no box is added
// and approxSize keeps its value.
void FlammableObject::GenerateBurnableBox() {
    Transform* t = transform();
    const Quaternion rot = t->rotation();
    t->SetRotation(kIdentityRotation);  // measure along the object's own axes
    std::vector<MeshRenderer*> rends = GetComponentsInChildren<MeshRenderer>();
    if (rends.empty()) {
        Log::Warning("Automatic collider calculation failed: No renderers on the object");
        t->SetRotation(rot);
        return;
    }
    Bounds b = rends[0]->bounds();
    for (size_t i = 1; i < rends.size(); ++i) {
        const Bounds o = rends[i]->bounds();
        b.Encapsulate(o.min());
        b.Encapsulate(o.max());
    }
    GameObject* go = GameObject::Create("Runtime collider");
    go->transform()->SetPosition(b.center);
    auto* box = go->AddComponent<BoxCollider>();
    box->set_isTrigger(true);
    Vector3 size = b.size();
    if (calculateFlammationAreaFromMesh == CalculationArea::Vegetation) {
        // A thin plate at the foot of the plant.
        go->transform()->SetPosition({b.center.x, b.min().y, b.center.z});
        // A plant measuring 2 x 3 x 2 gets a plate of 1.6 x 0.1 x 1.6.
        size = {0.8f * size.x, 0.1f, 0.8f * size.z};
    }
    box->set_size(size);
    // Parent the box while the object is still unrotated; restoring the rotation afterwards turns
    // the box along with it, so it stays aligned with the object's axes.
    go->transform()->SetParent(t, true);
    go->transform()->SetLocalRotation(kIdentityRotation);
    t->SetRotation(rot);
    flammableColliders.emplace_back(box);
    approxSize = glm::length(size);
}

void FlammableObject::StartUp() {
    for (const Ref<Light>& l : flameLights)
        if (Light* light = l.get()) light->gameObject()->SetActive(false);
    FlameEngine* fe = FlameEngine::Lookup();
    if (!customFireSFX && fe) customFireSFX = fe->defaultFireSFX;
    if ((fe && fe->fireOnStart) || setThisOnFireOnStart) {
        // Progress is put past the threshold so that the ordinary ignition path below succeeds on
        // this single call, whatever ignitionTime is.
        currentIgnitionProgress_s = ignitionTime + 1.f;
        Vector3 at = transform()->position();
        if (Transform* o = customFireOriginOnStart.get()) {
            at = o->position();
        } else if (MeshRenderer* r = gameObject()->GetComponentInChildren<MeshRenderer>()) {
            // Without a custom origin the fire starts at the minimum corner of the first
            // renderer's bounds, then of the first box collider's, and only failing both at the
            // object's position.
            at = r->bounds().min();
        } else if (BoxCollider* c = gameObject()->GetComponentInChildren<BoxCollider>()) {
            at = c->bounds().min();
        }
        TryToSetOnFireIgniteProgressIncrease(at, Time::deltaTime);
    }
}

bool FlammableObject::IsReignitable() const {
    return isReignitable == ReIgnitable::Always ||
           (isReignitable == ReIgnitable::Only_After_Extinguish && extinguished);
}

void FlammableObject::TryToSetOnFire(const Vector3& fireOrigin, float ignitePower) {
    TryToSetOnFireIgniteProgressIncrease(fireOrigin, Time::deltaTime * ignitePower);
}

// Handles three states in order: burning, burnt out and unlit. Only an unlit object gathers
// progress; the other two either relight by the re-ignition rule or ignore the call. Relighting
// bypasses CatchFire, so it raises no Ignited event and keeps the stored origin instead of the one
// passed in.
void FlammableObject::TryToSetOnFireIgniteProgressIncrease(const Vector3& fireOrigin, float add) {
    if (onFire) {
        // Only a fading fire can be lit again, and only by the object's rule.
        if (onFireTimer > burnOutStart_s && IsReignitable()) {
            extinguished = false;
            onFireTimer = 0.f;
            reIgnited = true;
            if (FireStats* stats = RunStats::Find<FireStats>()) ++stats->reignited;
        }
        return;
    }
    if (burntOut) {
        if (IsReignitable()) {
            extinguished = false;
            onFireTimer = 0.f;
            burntOut = false;
            onFire = true;
            reIgnited = true;
            if (FireStats* stats = RunStats::Find<FireStats>()) ++stats->reignited;
        }
        return;
    }
    // Each contribution restarts the cooling delay, so progress doesn't drain while a source keeps
    // feeding it. With ignitionTime 2 and ignitePower 0.5, steady heating takes about 4 seconds.
    // With ignitionTime 0 the first contribution is enough.
    currentIgnitionCoolingCooldown_s = ignitionCoolingCooldown_s;
    currentIgnitionProgress_s += add;
    if (currentIgnitionProgress_s < ignitionTime) return;
    CatchFire(fireOrigin);
}

void FlammableObject::SetOnFireFromCenter() {
    currentIgnitionProgress_s = ignitionTime + 1.f;
    TryToSetOnFireIgniteProgressIncrease(transform()->position(), Time::deltaTime);
}

// Order matters here: onFire is set before the callbacks run so that a reset made by one of them
// shows up as onFire being false again, and effects are built only after that check.
void FlammableObject::CatchFire(const Vector3& fireOrigin) {
    if (FlameEventInvoker* inv = flameEventInvoker.get()) inv->Ignited.Invoke();
    onFire = true;
    // Stored in local space so the origin follows the object when it moves or turns; GetFireOrigin
    // converts it back to world space.
    _fireOriginLocal = transform()->InverseTransformPoint(fireOrigin);
    if (FireStats* stats = RunStats::Find<FireStats>()) ++stats->ignitions;
    for (FlameTriggerCallbacks* cb : gameObject()->GetComponents<FlameTriggerCallbacks>())
        cb->TriggerEvents();
    // The callbacks may have destroyed or reset this object.
    if (!onFire || gameObject()->destroyPending()) return;
    if (flammableColliders.empty())
        for (BoxCollider* b : GetComponentsInChildren<BoxCollider>()) flammableColliders.emplace_back(b);
    // Boxes gone since they were listed would break the box-to-effect pairing.
    RemoveDead(flammableColliders);
    SetupShaders();
    // Mesh fire replaces the flames per box, but triggers still come from the boxes, so those are
    // needed in both modes.
    if (!useMeshFire) {
        SetBoxesOnFire();
    } else {
        PlaceMeshFlames();
        for (const Ref<BoxCollider>& b : flammableColliders)
            if (BoxCollider* box = b.get()) CreateTrigger(box);
    }
}

namespace {
Vector3 BoxWorldCenter(const BoxCollider* box) {
    return box->transform()->TransformPoint(box->center());
}
// Scales each axis separately and leaves out rotation, which callers pass on by itself. A box of 1
// x 2 x 1 under a scale of 2 gives 2 x 4 x 2.
Vector3 BoxWorldSize(const BoxCollider* box) {
    return box->size() * box->transform()->lossyScale();
}
}  // namespace

// Returns null when the engine, the template or its VisualEffect is absent, and the caller copes
// with that. The copy sits unrotated at the world origin under fireParent, so the box's placement
// reaches it through the properties set here, in world units and degrees.
VisualEffect* FlammableObject::CreateBoxEffect(BoxCollider* box) {
    FlameEngine* fe = FlameEngine::Lookup();
    if (!fe) return nullptr;
    GameObject* tmpl = fe->GetFireVFX(overrideVFXVariant, overrideFireVFX);
    if (!tmpl) return nullptr;
    GameObject* copy = Instantiate(tmpl, Vector3(0.f), kIdentityRotation, fe->fireParent.get());
    VisualEffect* fx = copy ? copy->GetComponent<VisualEffect>() : nullptr;
    if (!fx) return nullptr;
    SetupFireConstants(fx);
    fx->SetVector3("Spread_center", GetFireOrigin());
    fx->SetVector3("Box_size", BoxWorldSize(box));
    fx->SetVector3("Box_center", BoxWorldCenter(box));
    fx->SetVector3("Rotation", WrappedEulerDegrees(box->transform()->rotation()));
    return fx;
}

void FlammableObject::SetBoxesOnFire() {
    FlameEngine* fe = FlameEngine::Lookup();
    const bool effects = fe && fe->globalFireVFXMultiplier != 0.f;
    for (const Ref<BoxCollider>& ref : flammableColliders) {
        BoxCollider* box = ref.get();
        if (!box) continue;
        VisualEffect* fx = effects ? CreateBoxEffect(box) : nullptr;
        if (fx) fires.emplace_back(fx);
        // Sound and trigger don't depend on the flame: when effects are off or creation fails, the
        // sound is attached to the object itself.
        SetupSFX(BoxWorldCenter(box), fx ? fx->transform() : transform());
        CreateTrigger(box);
    }
}

void FlammableObject::CreateTrigger(BoxCollider* box) {
    FlameEngine* fe = FlameEngine::Lookup();
    if (!fe || !fe->fireTriggerTemplate) return;
    GameObject* copy = Instantiate(fe->fireTriggerTemplate.get(), BoxWorldCenter(box),
                                   box->transform()->rotation(), fe->triggerParent.get());
    FireTrigger* trig = copy ? copy->GetComponent<FireTrigger>() : nullptr;
    if (!trig) return;
    trig->flameObj = this;
    // The catch area is added after scaling, so it is in world units: a 2 x 4 x 2 box with the
    // default addition becomes 2.5 x 4.5 x 2.5. The fields are filled in before StartTrigger so it
    // starts with its owner, size and box known.
    trig->size = BoxWorldSize(box) + flameCatchAreaAddition;
    trig->boundBoxCollider = box;
    fireTriggers.emplace_back(trig);
    trig->StartTrigger();
}

void FlammableObject::PlaceMeshFlames() {
    FlameEngine* fe = FlameEngine::Lookup();
    if (!fe) return;
    std::vector<MeshFilter*> filters = GetComponentsInChildren<MeshFilter>();
    // Meshes with fewer than three positions hold no whole triangle, and picking one from them
    // would index past the end.
    std::erase_if(filters, [](MeshFilter* f) { return !f->mesh || f->mesh->positions.size() < 3; });
    if (filters.empty()) return;
    for (int k = 0; static_cast<float>(k) < meshFireCount; ++k) {
        MeshFilter* mf = filters[static_cast<size_t>(Random::Range(0, static_cast<int>(filters.size())))];
        const auto& v = mf->mesh->positions;
        // Positions are read as consecutive triples, one triangle each, with leftovers ignored.
        // Triangles are equally likely whatever their area, so finely divided parts of a mesh
        // attract more flames.
        const int t = Random::Range(0, static_cast<int>(v.size() / 3));
        const Vector3 a = v[static_cast<size_t>(3 * t)], b = v[static_cast<size_t>(3 * t + 1)],
                      c = v[static_cast<size_t>(3 * t + 2)];
        float r1 = Random::Range(0.f, 1.f), r2 = Random::Range(0.f, 1.f);
        // Points in the far half of the parallelogram are folded back into the triangle: 0.7 and
        // 0.6 add up to 1.3 and become 0.3 and 0.4. This keeps the spread over the triangle even.
        if (r1 + r2 >= 1.f) {
            r1 = 1.f - r1;
            r2 = 1.f - r2;
        }
        const Vector3 p = mf->transform()->TransformPoint(a + (b - a) * r1 + (c - a) * r2);
        GameObject* tmpl = fe->GetFireVFX(overrideVFXVariant, overrideFireVFX);
        GameObject* copy =
            tmpl ? Instantiate(tmpl, Vector3(0.f), kIdentityRotation, fe->fireParent.get()) : nullptr;
        VisualEffect* fx = copy ? copy->GetComponent<VisualEffect>() : nullptr;
        if (!fx) continue;
        SetupFireConstants(fx);
        fx->SetVector3("Spread_center", Vector3(0.f));
        fx->SetVector3("Box_size", Vector3(kMeshFlameBox));
        fx->SetVector3("Box_center", p);
        fx->SetVector3("Rotation", Vector3(0.f));
        fx->SetFloat("Spread_radius", kMeshFlameSpread);
        fires.emplace_back(fx);
    }
}

// With the default 30 and 10 seconds, 20 seconds of burning gives 0.5. The result isn't capped and
// passes 1 once the timer runs beyond burn-out; a total of zero gives 0 instead of a division by
// zero.
float FlammableObject::GetBurnState() const {
    const float total = burnOutStart_s + burnOutLength_s;
    return total > 0.f ? onFireTimer / total : 0.f;
}

bool FlammableObject::hasBurnedOut() const {
    return onFireTimer > burnOutStart_s + burnOutLength_s;
}

Vector3 FlammableObject::GetFireOrigin() const {
    return transform()->TransformPoint(_fireOriginLocal);
}

void FlammableObject::Update() {
    const float dt = Time::deltaTime;
    FlameEngine* fe = FlameEngine::Lookup();
    const bool paused = fe && fe->pause;
    if (!paused && !burntOut) {
        // One step per frame: first the delay runs down, then progress drains by one second per
        // second. A drain can overshoot slightly below zero, and a later frame sets it back to 0.
        if (currentIgnitionCoolingCooldown_s > 0.f)
            currentIgnitionCoolingCooldown_s -= dt;
        else if (currentIgnitionProgress_s > 0.f)
            currentIgnitionProgress_s -= dt;
        else if (currentIgnitionProgress_s < 0.f)
            currentIgnitionProgress_s = 0.f;
        if (onFire) {
            // The timer is outside the spread check, so a front that has reached maxSpread still
            // burns out on time.
            if (fireCrawlSpeed > kStandStillCrawlSpeed) onFireTimer += dt;
            if (fireSpread < maxSpread) {
                // For noise between 0 and 1, growth varies from 95 to 105 percent of
                // fireCrawlSpeed.
                fireSpread += fireCrawlSpeed * dt * (0.95f + 0.1f * PerlinNoise(onFireTimer, 0.f));
                // Back-spread: the put-out area holds through its cool-down, then the fire creeps back.
                if (putOutRadius > 0.f) {
                    if (curBackSpreadCoolDown_s < 0.f)
                        putOutRadius -= 0.01f * dt * fireSpread;
                    else if (curBackSpreadCoolDown_s > 0.f)
                        curBackSpreadCoolDown_s -= dt;
                }
                UpdateShaders();
                UpdateVFX();
                // deleteAfterBurnout may have removed the object.
                if (gameObject()->destroyPending()) return;
                UpdateLights();
            }
            if (onFireTimer > burnOutStart_s + burnOutLength_s) {
                burntOut = true;
                onFire = false;
                if (FireStats* stats = RunStats::Find<FireStats>()) ++stats->burntOut;
                if (FlameEventInvoker* inv = flameEventInvoker.get()) inv->BurntOut.Invoke();
            }
        }
    }
    if (burntOut) {
        if (!fires.empty()) onFireTimer += dt;
        RemovalCheck();
    }
}

// Hands the flames over to the object's parent, each with its own FlameVFX, so they can outlast
// this object. Clearing the list matters: DestroyEffectsAndTriggers would otherwise destroy them.
void FlammableObject::SeparateVFX() {
    Transform* parent = transform()->parent();
    for (const Ref<VisualEffect>& ref : fires) {
        VisualEffect* fx = ref.get();
        if (!fx) continue;
        auto* fv = fx->gameObject()->AddComponent<FlameVFX>();
        fv->vfx = fx;
        fx->transform()->SetParent(parent, true);
    }
    fires.clear();
}

// Entries are resolved first because an effect or trigger may already be gone. Emptying both lists
// makes a repeated call harmless.
void FlammableObject::DestroyEffectsAndTriggers() {
    for (const Ref<VisualEffect>& f : fires)
        if (VisualEffect* fx = f.get()) Destroy(fx->gameObject());
    for (const Ref<FireTrigger>& t : fireTriggers)
        if (FireTrigger* tr = t.get()) Destroy(tr->gameObject());
    fires.clear();
    fireTriggers.clear();
}

void FlammableObject::OnDisable() {
    // Disabling resets the object; the destruction that follows finds nothing left to remove.
    ResetObj();
    ResetMaterialFromFlame();
}

void FlammableObject::OnDestroy() {
    DestroyEffectsAndTriggers();
    // registered_ limits the search to objects whose Awake ran.
    if (registered_) std::erase(Registry(), this);
    registered_ = false;
}

}  // namespace demolab
