/*
 * Decides how an object answers a blast. Start looks at the components beside it and fills two
 * handler lists: Proceed runs one on a blast contact, TryAwake runs the other to wake debris. The
 * answer of Proceed tells the Explosion whether to push the object. The rest looks after burning
 * and after membership in a combined mesh, which TryAwake makes the object leave.
 */
#include "explosives/ExplosionRigid.h"

#include <algorithm>

#include "destruction/CombinerSetup.h"
#include "destruction/Connector.h"
#include "destruction/DebriManager.h"
#include "destruction/Debri.h"
#include "destruction/Destructable.h"
#include "fire/FlammableObject.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace demolab {

// Debris takes precedence over a destructable block. Until this has run both lists are empty, so
// Proceed answers false and TryAwake does nothing.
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
        // Must stay last in the list, because the last handler's answer is the one Proceed
        // returns.
        explosionProceed.push_back(&ExplosionRigid::ProceedConnector);
    }
    if (burnable && !setupFlammable) SetupFlamable();
}

bool ExplosionRigid::Proceed() {
    if (explosionProceed.empty()) return false;
    // A handler may remove itself; the removal applies from the next run.
    const std::vector<ProceedHandler> chain = explosionProceed;
    bool result = false;
    // Each answer replaces the one before. Debris with a Connector gives true, then false, so its
    // first contact returns false; the connector's handler has removed itself by the next contact,
    // which returns true.
    for (ProceedHandler h : chain) result = (this->*h)();
    return result;
}

bool ExplosionRigid::ProceedDebri() {
    if (burnable) SetOnFire(0.f, true);
    if (Debri* d = debri.get()) d->Unfreeze();
    return true;
}

// False keeps the block itself out of the explosion's push list.
bool ExplosionRigid::ProceedDestructable() {
    if (Destructable* d = destructable.get()) d->BreakApart();
    return false;
}

bool ExplosionRigid::ProceedConnector() {
    // Taken off the list first, so the joints are eased only once however many contacts follow.
    RemoveProceedHandler(&ExplosionRigid::ProceedConnector);
    if (Connector* c = connector.get()) c->EaseJoints();
    return false;
}

void ExplosionRigid::AwakeRB() {
    if (Debri* d = debri.get()) d->Unfreeze();
}

void ExplosionRigid::TryAwake() {
    // Objects without wake handlers, such as blocks, stop here and stay in their combined mesh.
    if (explosionAwake.empty()) return;
    const std::vector<AwakeHandler> chain = explosionAwake;
    for (AwakeHandler h : chain) (this->*h)();
    // Waking already leaves the combined mesh (Debri::Unfreeze); this covers a fragment that was
    // combined while awake.
    LeaveCombinedMesh();
}

void ExplosionRigid::SetBurnable() {
    burnable = true;
    if (!setupFlammable) SetupFlamable();
}

// The fire state (FlammableObject, its trigger box and the ignition callback that starts the burn
// routine) is prepared by the fire simulation; without it a wooden object has no fire state.
void ExplosionRigid::SetupFlamable() {}

void ExplosionRigid::SetOnFire(float startState, bool setOnFire) {
    if (!setupFlammable) SetupFlamable();
    FlammableObject* f = flammable.get();
    if (!f) {
        Log::Error(std::string("Null flam, setup:") + (setupFlammable ? "True" : "False"));
        return;
    }
    // An object already burning keeps its progress, whatever startState says.
    if (f->onFire) return;
    if (setOnFire) f->SetOnFireFromCenter();
    if (startState != 0.f) {
        // startState is a share of the time until burn-out starts: 0.5 with burnOutStart_s at 10
        // puts both spread and timer at 5.
        const float t = startState * f->burnOutStart_s;
        f->fireSpread = t;
        f->onFireTimer = t;
        f->UpdateShaders();
    }
}

void ExplosionRigid::SetCombinable(std::shared_ptr<CombinerSetup> _combiner) {
    combiner = std::move(_combiner);
    combinable = true;
}

void ExplosionRigid::RemoveCombinable() {
    if (!combinable) return;
    // The record may go away while it lets this member go.
    std::shared_ptr<CombinerSetup> record = std::move(combiner);
    // Cleared before the record is called, so a call back into this method returns at once.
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
        // The manager keeps its own list of combined fragments, so the object has to be taken out
        // there too.
        auto& list = dm->debrisCombinedList;
        auto it = std::find_if(list.begin(), list.end(),
                               [this](const Ref<GameObject>& r) { return r.get() == gameObject(); });
        if (it != list.end()) list.erase(it);
    }
}

void ExplosionRigid::RemoveProceedHandler(ProceedHandler h) {
    // A handler that is not in the list is ignored.
    auto it = std::find(explosionProceed.begin(), explosionProceed.end(), h);
    if (it != explosionProceed.end()) explosionProceed.erase(it);
}

}  // namespace demolab
