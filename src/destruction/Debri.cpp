#include "destruction/Debri.h"

#include "common/CurrentLevel.h"
#include "destruction/Connector.h"
#include "destruction/DebriManager.h"
#include "destruction/ExplosionRigid.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace demolab {

void Debri::PreInitialize() {
    Connector* c = GetComponent<Connector>();
    connector = c ? c : gameObject()->AddComponent<Connector>();
    SetUpCollider();
    SetupRigidbody();
    Transform* t = transform();
    t->SetLocalScale(t->localScale() * kShrink);
}

void Debri::SetUpCollider() {
    if (auto* sphere = GetComponent<SphereCollider>()) Destroy(sphere);
    MeshCollider* mc = GetComponent<MeshCollider>();
    if (!mc) mc = gameObject()->AddComponent<MeshCollider>();
    mc->set_convex(true);
    mycollider = mc;
    mc->set_enabled(true);
}

int Debri::FragmentsPerBlock() const {
    return DebriManager::instance ? DebriManager::instance->destructionResolution : 4;
}

void Debri::SetupRigidbody() {
    Rigidbody* rb = GetComponent<Rigidbody>();
    if (!rb) {
        rb = gameObject()->AddComponent<Rigidbody>();
        const int res = FragmentsPerBlock();
        rb->set_mass(kPreparedMass / static_cast<float>(res > 0 ? res : 1));
    }
    myrigidbody = rb;
    if (DebriManager::instance && DebriManager::instance->interpolate)
        rb->set_interpolation(RigidbodyInterpolation::Interpolate);
    rb->set_angularDrag(0.5f);
    rb->set_drag(0.25f);
    rb->set_solverIterations(4);
}

void Debri::SetMassMultiplier(const MaterialTypePtr& mat) {
    materialType = mat;
    if (Rigidbody* rb = myrigidbody.get())
        if (mat) rb->set_mass(rb->mass() * mat->massMultiplier);
}

void Debri::SetupMaterials(const MaterialPtr& outer, const MaterialPtr& inner) {
    if (auto* r = GetComponent<MeshRenderer>()) r->sharedMaterials = {outer, inner};
}

void Debri::SetupMaterials(const MaterialPtr& mat) {
    if (auto* r = GetComponent<MeshRenderer>()) r->sharedMaterials = {mat};
}

void Debri::Initialize() {
    const bool connect = Random::Range(0, 10) <= 3;
    listID = DebriManager::instance ? DebriManager::instance->DebriApprove(this, activated) : -1;
    activated = true;
    brokeAt = Time::time;
    if (listID == -1) {
        // Refused at the cap: a moving body on no list would never freeze, never count and keep
        // the heap it lands on awake. It goes the way of a fragment replaced at the cap.
        if (Connector* c = connector.get()) c->ReleaseIncomingJoints();
        Dissolve();
        return;
    }
    if (connect)
        if (Connector* c = connector.get())
            c->ConnectToNeighbors(true, materialType ? materialType->connectionMultiplier : 1.f);
    ActivateDebri();
}

void Debri::ActivateDebri() {
    if (Collider* c = mycollider.get()) c->set_enabled(true);
}

void Debri::Freeze() {
    frozen = true;
    if (Rigidbody* rb = myrigidbody.get()) rb->set_isKinematic(true);
    if (listID != -1 && DebriManager::instance) DebriManager::instance->DeactivateDebri(this);
}

void Debri::Unfreeze() {
    if (!frozen) return;
    frozen = false;
    DebriManager* dm = DebriManager::instance;
    listID = dm ? dm->DebriApprove(this, activated) : -1;
    if (Rigidbody* rb = myrigidbody.get()) rb->set_isKinematic(false);
    // Not admitted: it falls out of the world without touching anything.
    if (listID == -1)
        if (Collider* c = mycollider.get()) c->set_enabled(false);
    // A combined member must not stay drawn where it lay, nor under its group's parent, which goes
    // away with the group.
    ExplosionRigid* er = GetComponent<ExplosionRigid>();
    const bool combined = er && er->combinable;
    if (dm && (dm->combineDebris || combined)) {
        if (auto* r = GetComponent<MeshRenderer>()) r->set_enabled(true);
        if (CurrentLevel* level = CurrentLevel::current)
            transform()->SetParent(level->GetMapTransform(), true);
        else if (combined)
            transform()->SetParent(nullptr, true);
    }
    if (combined) er->LeaveCombinedMesh();
}

void Debri::Vanish() {
    if (listID != -1 && DebriManager::instance) DebriManager::instance->RemoveDebri(this);
    Destroy(gameObject());
}

void Debri::Dissolve() {
    if (listID != -1 && DebriManager::instance) DebriManager::instance->RemoveDebri(this);
    if (Collider* c = mycollider.get()) c->set_enabled(false);
    dissolving_ = true;
    StartRoutine(DissolveRoutine());
}

void Debri::GiveUp() {
    if (Rigidbody* rb = myrigidbody.get()) rb->set_isKinematic(true);
    // Not frozen any more in the freezer's sense: no wake-up admits it, no combiner takes it.
    frozen = false;
    Dissolve();
}

Routine Debri::DissolveRoutine() {
    for (;;) {
        Transform* t = transform();
        if (t->localScale().x <= 0.02f) {
            Destroy(gameObject());
            co_return;
        }
        // Scaled time: a frozen game keeps the fragment's size.
        t->SetLocalScale(t->localScale() - Vector3(0.6f * Time::deltaTime));
        co_await NextFrame();
    }
}

}  // namespace demolab
