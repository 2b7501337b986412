/*
 * Turns a blast into effects on one object by running two lists of member handlers that Start
 * fills from the components it finds: Proceed runs one, TryAwake the other. Burnable objects also
 * get a FlammableObject with a fire volume and a callback, and once alight the Burn routine takes
 * joints away and asks for a new support check. Components are held through Refs and tested at
 * each use, since they can go between frames. Leaving a combined mesh means letting go of the
 * shared record and, in LeaveCombinedMesh, of the manager's list as well.
 */
#include "destruction/ExplosionRigid.h"

#include <algorithm>

#include "destruction/CombinerSetup.h"
#include "destruction/Connector.h"
#include "destruction/Debri.h"
#include "destruction/DebriManager.h"
#include "destruction/Destructable.h"
#include "destruction/DestructableSupport.h"
#include "fire/FlameEngine.h"
#include "fire/FlameTriggerCallbacks.h"
#include "fire/FlammableObject.h"
#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Log.h"
#include "platform/core/Mesh.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"

namespace demolab {

// Debri is looked for first, so an object that also has a Destructable is treated as a fragment.
// The connector's handler is appended after the others, so while it is on the chain its false is
// what Proceed returns.
void ExplosionRigid::Start() {
    if (Debri* d = GetComponent<Debri>()) {
        debri = d;
        explosionProceed = {&ExplosionRigid::ProceedDebri};
        explosionAwake = {&ExplosionRigid::AwakeRB};
    } else if (Destructable* b = GetComponent<Destructable>()) {
        destructable = b;
        explosionProceed = {&ExplosionRigid::ProceedDestructable};
    }
    if (Connector* c = GetComponent<Connector>()) {
        connector = c;
        explosionProceed.push_back(&ExplosionRigid::ProceedConnector);
    }
    if (burnable && !setupFlammable) SetupFlamable();
}

bool ExplosionRigid::Proceed() {
    if (explosionProceed.empty()) return false;
    // A handler may remove itself; the removal applies from the next run.
    const std::vector<ProceedHandler> chain = explosionProceed;
    bool result = false;
    // Each handler overwrites the result: a block with a connector first breaks, then eases its
    // joints, and the second false is returned.
    for (ProceedHandler h : chain) result = (this->*h)();
    return result;
}

bool ExplosionRigid::ProceedDebri() {
    if (burnable) SetOnFire(0.f, true);
    if (Debri* d = debri.get()) d->Unfreeze();
    return true;
}

bool ExplosionRigid::ProceedDestructable() {
    if (Destructable* d = destructable.get()) d->BreakApart();
    return false;
}

bool ExplosionRigid::ProceedConnector() {
    // Taken off the chain before the joints are eased, so a second blast does not ease them again.
    RemoveProceedHandler(&ExplosionRigid::ProceedConnector);
    if (Connector* c = connector.get()) c->EaseJoints();
    return false;
}

void ExplosionRigid::AwakeRB() {
    if (Debri* d = debri.get()) d->Unfreeze();
}

void ExplosionRigid::TryAwake() {
    // A block has no awake handlers and returns here, before the combined mesh is touched.
    if (explosionAwake.empty()) return;
    const std::vector<AwakeHandler> chain = explosionAwake;
    for (AwakeHandler h : chain) (this->*h)();
    // Waking already leaves the combined mesh (Debri::Unfreeze); this covers a fragment that was
    // combined while awake.
    LeaveCombinedMesh();
}

// May run before or after Start: setupFlammable keeps whichever comes second from repeating the
// setup.
void ExplosionRigid::SetBurnable() {
    burnable = true;
    if (!setupFlammable) SetupFlamable();
}

// Callers test setupFlammable first: each run appends to the collider list and adds another
// callback component.
void ExplosionRigid::SetupFlamable() {
    FlammableObject* f = GetComponent<FlammableObject>();
    if (!f) f = gameObject()->AddComponent<FlammableObject>();
    flammable = f;

    // Fragments burn for a quarter of a block's time, so a burning collapse does not keep
    // thousands of fire states alive.
    const int res = DebriManager::instance ? DebriManager::instance->destructionResolution : 4;
    // At resolution 4 this is 8 / 9, about 0.89, so before the random factor a block gets a
    // burnOutStart_s of about 4.4 and a burnOutLength_s of about 3.6; a fragment gets about 1.1
    // and 0.9.
    float b = 8.f / static_cast<float>(res + 5);
    // debri is still empty when SetBurnable runs before Start, hence the component lookup as well.
    if (debri || GetComponent<Debri>()) b *= 0.25f;
    f->enableMaterialAnimation = FlameEngine::Lookup() ? FlameEngine::Lookup()->shaderAnimation : true;
    f->fireCrawlSpeed = kFireCrawlSpeed;
    f->ignitionTime = kIgnitionTime;
    f->burnOutStart_s = b * 5.f * Random::Range(0.8f, 1.1f);
    f->burnOutLength_s = b * 4.f * Random::Range(0.8f, 1.1f);
    f->smokeAlpha = kSmokeAlpha;
    // A block put out before it burnt through can catch again from its burning neighbours;
    // fragments burn once.
    if (!debri && !GetComponent<Debri>()) f->isReignitable = ReIgnitable::Only_After_Extinguish;

    // A box that is already on the object is used as it stands; only one added here is made a
    // trigger and fitted to the mesh.
    if (!flameCollider) {
        BoxCollider* box = GetComponent<BoxCollider>();
        if (!box) {
            box = gameObject()->AddComponent<BoxCollider>();
            box->set_isTrigger(true);
            // The fire volume covers the fragment's own mesh.
            if (auto* mf = GetComponent<MeshFilter>(); mf && mf->mesh) {
                box->set_center(mf->mesh->bounds.center);
                box->set_size(mf->mesh->bounds.size());
            }
        }
        flameCollider = box;
    }
    f->flammableColliders.push_back(flameCollider);

    auto* callbacks = gameObject()->AddComponent<FlameTriggerCallbacks>();
    callbacks->delaySeconds = 0.f;
    // The listener captures a Ref instead of this, so a call after the component has gone does
    // nothing.
    Ref<ExplosionRigid> self(this);
    callbacks->CallbackFunctions.AddListener([self] {
        if (ExplosionRigid* er = self.get()) er->BurnStart();
    });
    setupFlammable = true;
}

void ExplosionRigid::SetOnFire(float startState, bool setOnFire) {
    if (!setupFlammable) SetupFlamable();
    FlammableObject* f = flammable.get();
    if (!f) {
        Log::Error(std::string("Null flam, setup:") + (setupFlammable ? "True" : "False"));
        return;
    }
    // A fire already burning is left alone, so startState cannot move its timers.
    if (f->onFire) return;
    if (setOnFire) {
        f->SetOnFireFromCenter();
        BurnStart();
    }
    // startState is a fraction of burnOutStart_s: 0.5 of 4 s sets both spread and timer to 2 s.
    // Zero leaves them as they are.
    if (startState != 0.f) {
        const float t = startState * f->burnOutStart_s;
        f->fireSpread = t;
        f->onFireTimer = t;
        f->UpdateShaders();
    }
}

void ExplosionRigid::BurnStart() {
    StartRoutine(Burn());
}

// Works in two stages: while the fire lasts it takes joints away, then it settles what the object
// is afterwards. References are read again after each wait because the object may have changed
// meanwhile.
Routine ExplosionRigid::Burn() {
    if (!flammable) co_return;
    // Joint loss is tested once a second, not every frame.
    while (FlammableObject* f = flammable.get()) {
        if (!f->onFire) break;
        co_await WaitForSeconds(1.f);
        f = flammable.get();
        if (!f) co_return;
        if (HasJoint()) {
            // At a burn state of 0.5 the product is 22.5, so a draw of 22 or less costs a joint
            // and 23 or more does not.
            const int r = Random::Range(0, 100);
            // An anchored structure only sags once its support is looked at again.
            if (f->GetBurnState() * kJointLossPerBurnState > static_cast<float>(r) && RemoveOneJoint())
                DestructableSupport::Request(gameObject());
        }
        // Burning through costs one more joint without a draw.
        if (f->burntOut) {
            if (RemoveOneJoint()) DestructableSupport::Request(gameObject());
            break;
        }
    }
    if (debri || GetComponent<Debri>()) {
        co_await NextFrame();
        if (!flammable || !debri) co_return;
        // ProceedDebri tests this flag, so clearing it before the wait keeps later blasts from
        // calling SetOnFire once the FlammableObject is gone.
        burnable = false;
        co_await WaitForSeconds(0.5f);
        // A fragment burns once.
        if (FlammableObject* f = flammable.get()) Destroy(f);
        co_return;
    }
    FlammableObject* f = flammable.get();
    if (!f || !f->burntOut) co_return;  // put out early: it may burn again
    burnable = false;
    if (Destructable* d = destructable.get())
        if (FlameEngine* fe = FlameEngine::Lookup(); fe && fe->burntWoodMat)
            d->ResetDebrisMaterial(fe->burntWoodMat);
    Destroy(f);
}

bool ExplosionRigid::HasJoint() const {
    for (Joint* j : gameObject()->GetComponents<Joint>())
        if (j->enabled()) return true;
    return false;
}

// Takes the first enabled joint; false means none was left, and callers then skip the support
// request.
bool ExplosionRigid::RemoveOneJoint() {
    // Switched off at once, so a second removal in the same step takes another joint.
    for (Joint* j : gameObject()->GetComponents<Joint>())
        if (j->enabled()) {
            j->set_enabled(false);
            Destroy(j);
            return true;
        }
    return false;
}

void ExplosionRigid::SetCombinable(std::shared_ptr<CombinerSetup> _combiner) {
    combiner = std::move(_combiner);
    combinable = true;
}

void ExplosionRigid::RemoveCombinable() {
    if (!combinable) return;
    // The record may go away while it lets this member go.
    std::shared_ptr<CombinerSetup> record = std::move(combiner);
    // Cleared before the record is called, so a nested call returns at once.
    combinable = false;
    if (record) {
        record->RequiresUpdate();
        record->RemoveCombinable(gameObject());
    }
}

void ExplosionRigid::LeaveCombinedMesh() {
    if (!combinable) return;
    RemoveCombinable();
    if (DebriManager* dm = DebriManager::instance) {
        auto& list = dm->debrisCombinedList;
        auto it = std::find_if(list.begin(), list.end(),
                               [this](const Ref<GameObject>& r) { return r.get() == gameObject(); });
        if (it != list.end()) list.erase(it);
    }
}

// Erases the first match and does nothing when the handler is absent.
void ExplosionRigid::RemoveProceedHandler(ProceedHandler h) {
    auto it = std::find(explosionProceed.begin(), explosionProceed.end(), h);
    if (it != explosionProceed.end()) explosionProceed.erase(it);
}

}  // namespace demolab
