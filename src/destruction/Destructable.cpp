/*
 * Takes a block of a structure from its first frame to its break. Start sets health, mass and
 * joints, and Anchor then makes the body kinematic after one physics step. From there standing_
 * decides what may happen: Release sets the block moving and starts the settling loop, a
 * BlockGroup may carry it and hand it back, and the waiting routines check standing_ when they
 * resume and end if it has changed. Collisions lower health until BreakApart swaps the block for
 * the hidden fragments that SetDemolishedModel prepared, so a block without that model takes no
 * damage.
 */
#include "destruction/Destructable.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "common/GameClock.h"
#include "destruction/Connector.h"
#include "destruction/Debri.h"
#include "destruction/DebriManager.h"
#include "destruction/DestructableGroups.h"
#include "destruction/DestructableSupport.h"
#include "destruction/ExplosionRigid.h"
#include "fire/FlameEngine.h"
#include "fire/FlammableObject.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace demolab {

void Destructable::Start() {
    // The fallback lets the rest of Start read materialType unchecked. Methods that can run before
    // Start still test it for null.
    if (!materialType) {
        Log::Error("Block " + gameObject()->name() + " has no material; it uses the default block values");
        materialType = std::make_shared<MaterialType>();
    }
    health = materialType->health;
    builtPosition_ = transform()->position();
    Connector* c = gameObject()->AddComponent<Connector>();
    connector = c;
    c->ConnectToNeighbors(false, materialType->connectionMultiplier);
    ExplosionRigid* er = GetComponent<ExplosionRigid>();
    if (!er) er = gameObject()->AddComponent<ExplosionRigid>();
    if (materialType->burnable) er->SetBurnable();
    if (DebriManager::instance) DebriManager::instance->DestructableApprove(this);
    // Scaled last, on top of the material's own value: 90 with a multiplier of 1.5 becomes 135.
    // With no current clock the factor is 1.
    health *= GameClock::current ? GameClock::current->GetHealthMultiplier() : 1.f;
    if (Rigidbody* rb = GetComponent<Rigidbody>()) {
        // The multiplier builds on the mass the body already has, so this must run once per block.
        // supportMass_ is read afterwards and holds the scaled mass.
        rb->set_mass(rb->mass() * materialType->massMultiplier);
        supportMass_ = rb->mass();
    }
    if (const Collider* col = GetComponent<Collider>()) supportExtents_ = col->bounds().extents;
    StartRoutine(Anchor());
}

Routine Destructable::Anchor() {
    // The joints made above enter the simulation with the next step.
    co_await WaitForFixedUpdate();
    // A block released during the wait is moving by now and must not be frozen in mid-air.
    if (standing_ != Standing::Building) co_return;
    if (Rigidbody* rb = GetComponent<Rigidbody>()) {
        rb->set_isKinematic(true);
        standing_ = Standing::Anchored;
    }
}

void Destructable::Release() {
    const Standing was = standing_;
    // A second call changes nothing, which also keeps a single settling loop running per block.
    if (was == Standing::Released) return;
    standing_ = Standing::Released;
    // A block not yet anchored is a moving body already.
    if (was != Standing::Building)
        if (Rigidbody* rb = GetComponent<Rigidbody>()) {
            rb->set_isKinematic(false);
            rb->WakeUp();
        }
    StartRoutine(SettleWhenStill());
}

// Only the state changes here; the group switches off the block's own body later, when it takes
// the block in.
void Destructable::JoinGroupInternal() {
    standing_ = Standing::Carried;
}

void Destructable::LeaveGroupInternal(GroupExit how) {
    if (standing_ != Standing::Carried) return;
    if (how != GroupExit::Moving) {
        standing_ = how == GroupExit::Anchored ? Standing::Anchored : Standing::Settled;
        return;
    }
    standing_ = Standing::Building;  // a moving body already: Release only starts the settling
    Release();
}

// Compares the pose with that of the previous look, not with the start. With looks 0.5 s apart and
// a limit of 0.1 m, a block drifting slower than about 0.2 m/s settles, provided it also turned
// less than 0.1 rad.
Routine Destructable::SettleWhenStill() {
    Transform* t = transform();
    Vector3 lastPos = t->position();
    Quaternion lastRot = t->rotation();
    for (;;) {
        co_await WaitForSeconds(kSettleCheckSeconds);
        if (standing_ != Standing::Released) co_return;
        const Vector3 pos = t->position();
        const Quaternion rot = t->rotation();
        // A quaternion and its negative are the same rotation, hence the abs; the min keeps
        // rounding from pushing acos out of its domain. A dot product of 0.99875 gives about 0.1
        // rad, right at the limit.
        const float turned = 2.f * std::acos(std::min(1.f, std::abs(glm::dot(lastRot, rot))));
        if (glm::length(pos - lastPos) < kSettleDistance && turned < kSettleAngle) {
            if (Rigidbody* rb = GetComponent<Rigidbody>()) rb->set_isKinematic(true);
            standing_ = Standing::Settled;
            co_return;
        }
        lastPos = pos;
        lastRot = rot;
    }
}

void Destructable::WakeSettledAround() {
    const Collider* own = GetComponent<Collider>();
    if (!own) return;
    // A little beyond the block's faces: what lies on it touches it within the contact margin.
    constexpr float kReach = 0.1f;
    // Extents are half sizes, so the search box grows by 0.1 m on every side: a half size of 0.5
    // becomes 0.6. The bounds lie along world axes, which is why the query is unrotated.
    const Bounds b = own->bounds();
    for (Collider* c : Physics::OverlapBox(b.center, b.extents + Vector3(kReach), kIdentityRotation,
                                           LayerMask::Only(layers::kBlock))) {
        Rigidbody* rb = c->attachedRigidbody();
        Destructable* d = rb ? rb->GetComponent<Destructable>() : nullptr;
        // Anchored neighbours are left alone here; whether they still hold is for the support
        // check requested in BreakApart.
        if (d && d != this && d->settled()) d->Release();
    }
}

void Destructable::OnCollisionEnter(const Collision& collision) {
    // Blocks of a settling heap first touching their neighbours report the load they rest with;
    // only surfaces that met at speed hit each other.
    if (collision.approachSpeed < kMinImpactSpeed) return;
    TakeImpact(glm::length(collision.impulse));
}

// Impulse comes off health one for one, and damage adds up over hits: at 90 health an impulse of
// 30 leaves 60, and a further 60 breaks the block.
void Destructable::TakeImpact(float impulse) {
    if (impulse < kMinImpact || !destroyable) return;
    health -= impulse;
    if (health <= 0.f) BreakApart();
}

void Destructable::BreakApart() {
    GameObject* model = demolishedModel.get();
    if (!destroyable || !model) return;
    // Cleared before anything else happens, so an impact arriving during the break can't start a
    // second one.
    destroyable = false;
    // Out of its group's body first: the block moves on its own again and its fragments take its
    // motion, and the rest of the group goes on as blocks.
    if (carried()) BlockGroup::BreakUpAround(this);

    Vector3 v(0.f), w(0.f);
    if (Rigidbody* rb = GetComponent<Rigidbody>()) {
        v = rb->velocity();
        w = rb->angularVelocity();
    }
    if (DebriManager::instance) DebriManager::instance->RemoveDestructable(this);
    // Runs while the block's collider is still enabled, since the search box is taken from it. The
    // collider then goes off before the fragments appear, because they fill the same space and
    // would be pushed apart by it.
    WakeSettledAround();
    if (Collider* col = GetComponent<Collider>()) col->set_enabled(false);
    model->SetActive(true);

    // Share of the burn already done, passed on to the fragments: 0 is unburnt, 0.99 and up is
    // charred, anything between continues from there. A timer of 15 against a burn-out start of 60
    // gives 0.25.
    float s = 0.f;
    bool light = false;
    // A block whose wood burnt out whole dropped its fire state: its fragments are charred and
    // must not be made to burn again.
    if (const ExplosionRigid* er = GetComponent<ExplosionRigid>();
        er && er->setupFlammable && !er->burnable && !GetComponent<FlammableObject>())
        s = 1.f;
    if (FlammableObject* f = GetComponent<FlammableObject>()) {
        s = f->burnOutStart_s > 0.f ? f->onFireTimer / f->burnOutStart_s : 0.f;
        // An extinguished block still passes on its burnt share, but light stays false.
        if (f->onFire && !f->extinguished) {
            f->SeparateVFX();
            light = true;
        }
    }
    const bool burnable = materialType && materialType->burnable;
    const std::vector<bool> kept = KeptFragments();
    for (size_t i = 0; i < debri_list.size(); ++i) {
        GameObject* frag = debri_list[i].get();
        if (!frag) continue;
        if (!kept[i]) {
            if (Debri* d = frag->GetComponent<Debri>()) d->GiveUp();
            continue;
        }
        if (Debri* d = frag->GetComponent<Debri>()) d->Initialize();
        if (Rigidbody* rb = frag->GetComponent<Rigidbody>()) {
            rb->set_velocity(v);
            rb->set_angularVelocity(w);
        }
        if (!burnable) continue;
        ExplosionRigid* er = frag->GetComponent<ExplosionRigid>();
        if (s == 0.f) {
            if (er) er->SetBurnable();
        } else if (s >= 0.99f) {
            // Burnt through: these fragments are charred wood and no longer burn.
            s = 1.f;
            if (FlameEngine* fe = FlameEngine::Lookup(); fe && fe->burntWoodMat)
                if (auto* r = frag->GetComponent<MeshRenderer>())
                    for (MaterialPtr& m : r->sharedMaterials) m = fe->burntWoodMat;
        } else if (er) {
            er->SetBurnable();
            er->SetOnFire(s, light);
        }
    }
    // The model is a child of the block and would be destroyed with it, so it moves up to the
    // block's parent, keeping its place in the world.
    model->transform()->SetParent(transform()->parent(), true);
    demolishedModel = nullptr;
    // What stood on this block or hung from it may now hang on nothing (asked while the block
    // still knows what was tied to it).
    DestructableSupport::Request(this);
    // These joints belong to the neighbours' objects, so destroying this block would not remove
    // them.
    if (Connector* c = connector.get()) c->ReleaseIncomingJoints();
    Destroy(gameObject());
}

// The result runs parallel to debri_list. Entries whose fragment is gone stay true, and the caller
// skips them by its own null test.
std::vector<bool> Destructable::KeptFragments() const {
    int live = 0;
    for (const auto& ref : debri_list) live += ref ? 1 : 0;
    const int keep = DebriManager::instance ? DebriManager::instance->BreakShare(live) : live;
    std::vector<bool> kept(debri_list.size(), true);
    if (keep >= live) return kept;
    // The largest pieces stay: the break keeps most of the block's bulk in view.
    std::vector<std::pair<float, size_t>> sizes;
    for (size_t i = 0; i < debri_list.size(); ++i)
        if (GameObject* frag = debri_list[i].get()) {
            const MeshRenderer* r = frag->GetComponent<MeshRenderer>();
            const Vector3 e = r ? r->bounds().extents : Vector3(0.f);
            // A product of half sizes is an eighth of the box's volume, which is enough for
            // ranking. A fragment without a renderer counts as 0 and is among the first to be
            // dropped.
            sizes.push_back({e.x * e.y * e.z, i});
        }
    std::sort(sizes.begin(), sizes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // With sizes 0.02, 0.05 and 0.01 and a keep of 2, the sorted indices are 1, 0, 2, so only
    // fragment 2 is dropped.
    for (size_t k = static_cast<size_t>(keep); k < sizes.size(); ++k) kept[sizes[k].second] = false;
    return kept;
}

// Safe to repeat: an earlier model is destroyed and replaced. The copy is parented to the block so
// that it follows it until the break, and destroyable is set last, once the fragments are ready.
void Destructable::SetDemolishedModel(GameObject* go) {
    if (!go) return;
    if (GameObject* old = demolishedModel.get()) {
        Destroy(old);
        debri_list.clear();
    }
    Transform* t = transform();
    GameObject* copy = Instantiate(go, t->position(), t->rotation(), t);
    if (!copy) return;
    demolishedModel = copy;
    MaterialPtr m;
    if (auto* r = GetComponent<MeshRenderer>()) m = r->sharedMaterial();
    // Fragments keep the block's surface grip and bounce.
    const Collider* blockCollider = GetComponent<Collider>();
    const bool single = !materialType || materialType->singleMaterial;
    const MaterialPtr inner = DebriManager::instance ? DebriManager::instance->innerMat : nullptr;
    debri_list.clear();
    debri_list.reserve(copy->transform()->children().size());
    for (Transform* ch : copy->transform()->children()) {
        GameObject* frag = ch->gameObject();
        if (Debri* d = frag->GetComponent<Debri>()) {
            d->SetMassMultiplier(materialType);
            if (single)
                d->SetupMaterials(m);
            else
                d->SetupMaterials(m, inner);
            if (Collider* c = d->mycollider.get())
                if (blockCollider) c->set_material(blockCollider->material());
        }
        // Children without a Debri are listed too; they get no materials here but are still handed
        // the block's motion if they have a body.
        debri_list.emplace_back(frag);
    }
    copy->SetActive(false);
    destroyable = true;
}

// On blocks with separate inner faces the new material covers those as well, replacing the
// manager's inner material.
void Destructable::ResetDebrisMaterial(const MaterialPtr& newMAt) {
    const bool single = !materialType || materialType->singleMaterial;
    for (const auto& ref : debri_list)
        if (GameObject* frag = ref.get())
            if (Debri* d = frag->GetComponent<Debri>()) {
                if (single)
                    d->SetupMaterials(newMAt);
                else
                    d->SetupMaterials(newMAt, newMAt);
            }
}

}  // namespace demolab
