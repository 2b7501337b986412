#include "weapons/PlayerShooting.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "common/MapRoot.h"
#include "destruction/ExplosionRigid.h"
#include "explosives/Charge.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/ModalScreen.h"
#include "player/PlayerController.h"
#include "weapons/Missile.h"
#include "weapons/SlotsWeaponry.h"
#include "weapons/TornadoControl.h"
#include "weapons/Weaponry.h"

namespace demolab {

PlayerShooting* PlayerShooting::instance = nullptr;

namespace {

// The rotation that turns the world's up axis onto `normal`.
Quaternion UpOnto(const Vector3& normal) {
    const Vector3 up(0.f, 1.f, 0.f);
    const float len = glm::length(normal);
    if (!(len > 1e-6f)) return kIdentityRotation;
    const Vector3 n = normal / len;
    const float d = glm::dot(up, n);
    if (d > 0.99999f) return kIdentityRotation;
    if (d < -0.99999f) return glm::angleAxis(3.14159265f, Vector3(1.f, 0.f, 0.f));  // a ceiling
    const Vector3 axis = glm::normalize(glm::cross(up, n));
    return glm::angleAxis(std::acos(d), axis);
}

// Yaw only: the heading of a rotation's forward axis about the world's up axis.
Quaternion YawOf(const Quaternion& q) {
    const Vector3 f = q * Vector3(0.f, 0.f, 1.f);
    if (std::abs(f.x) < 1e-6f && std::abs(f.z) < 1e-6f) return kIdentityRotation;
    return glm::angleAxis(std::atan2(f.x, f.z), Vector3(0.f, 1.f, 0.f));
}

}  // namespace

void PlayerShooting::Awake() {
    instance = this;
    ShotCommands::current = this;
    playerController = GetComponent<PlayerController>();
    inputs.Create();
    if (InputAction* jump = inputs->Player().Jump())
        jump->performed.AddListener([this](const InputAction::CallbackContext&) {
            if (!ModalScreen::AnyOpen()) Shoot();  // a menu over play takes the keys
        });
}

void PlayerShooting::Start() {
    TakeCatalogue();
}

void PlayerShooting::OnEnable() {
    if (inputs) inputs->Enable();
}

void PlayerShooting::OnDisable() {
    if (inputs) inputs->Disable();
}

void PlayerShooting::OnDestroy() {
    if (instance == this) instance = nullptr;
    if (ShotCommands::current == this) ShotCommands::current = nullptr;
}

bool PlayerShooting::TakeCatalogue() {
    if (guns.empty())
        if (Weaponry* w = Weaponry::instance) guns = w->GetGunsArray();
    return !guns.empty();
}

GunPtr PlayerShooting::activeGun() const {
    if (curGunID < 0 || curGunID >= static_cast<int>(guns.size())) return nullptr;
    return guns[static_cast<size_t>(curGunID)];
}

void PlayerShooting::SetActiveGun(const GunPtr& _gun) {
    TakeCatalogue();
    for (size_t i = 0; i < guns.size(); ++i)
        if (guns[i] == _gun) {
            curGunID = static_cast<int>(i);
            return;
        }
}

bool PlayerShooting::LimitedShots() const {
    // A level played with bought shots: the slot bar counts them down.
    const SlotsWeaponry* s = SlotsWeaponry::instance;
    return s && !s->infiniteGuns && !s->guns.empty();
}

void PlayerShooting::Update() {
    Joystick* stick = fireJoystick.get();
    Vector2 d = stick ? stick->Direction() : Vector2(0.f);
    if (heldFireSeconds_ > 0.f) {
        heldFireSeconds_ -= Time::unscaledDeltaTime;
        // Barely off-centre: it fires without turning the view noticeably.
        if (d == Vector2(0.f)) d = Vector2(kHeldStickOffset, 0.f);
    }
    if (d == Vector2(0.f)) return;
    if (PlayerController* pc = playerController.get())
        pc->RotateCam(d.x / kFireJoystickTurn, d.y / -kFireJoystickTurn);
    if (canShoot) Shoot();
}

bool PlayerShooting::GetGunHitPoint(const Gun& gun, Vector3& position, Quaternion& rotation) const {
    const PlayerController* pc = playerController.get();
    const Vector3 from = pc ? pc->getFirePoint() : transform()->position();
    const Quaternion aim = pc ? pc->getFireRotation() : transform()->rotation();
    RaycastHit hit;
    if (!Physics::Raycast(from, aim * Vector3(0.f, 0.f, 1.f), hit, kAimRange, LayerMask::Skip(kAimSkipLayer),
                          QueryTriggerInteraction::Ignore))
        return false;
    switch (gun.type) {
        case WeaponType::Velcro:
        case WeaponType::Bomb:
        case WeaponType::Lightning:
            position = hit.point;
            rotation = UpOnto(hit.normal);
            break;
        case WeaponType::OnTerrain:
            position = Vector3(hit.point.x, 0.f, hit.point.z);
            break;
        case WeaponType::Missile:
            break;
    }
    return true;
}

void PlayerShooting::Shoot() {
    if (editMode) return;
    ++shotsFired;
    TakeCatalogue();
    const GunPtr gunPtr = activeGun();
    if (!gunPtr) return;
    Gun& gun = *gunPtr;
    ShotCount& count = shotsByGun[gun.gunName];
    const PlayerController* pc = playerController.get();
    Vector3 position = pc ? pc->getFirePoint() : transform()->position();
    Quaternion rotation = pc ? pc->getFireRotation() : transform()->rotation();

    if (gun.type == WeaponType::Missile) {
        for (Collider* c : Physics::OverlapSphere(position, kDebrisCheckRadius))
            if (c && c->GetComponentInParent<ExplosionRigid>()) {
                ++count.refused;
                return;
            }
        // The missile leaves a little ahead of the eye, so one that waits in frozen time is seen
        // whole instead of filling the view; never past a surface the aim ray meets.
        const Vector3 forward = rotation * Vector3(0.f, 0.f, 1.f);
        float lead = kMissileLead;
        RaycastHit hit;
        if (Physics::Raycast(position, forward, hit, kMissileLead + kMissileClearance,
                             LayerMask::Skip(kAimSkipLayer), QueryTriggerInteraction::Ignore))
            lead = std::max(0.f, hit.distance - kMissileClearance);
        position += forward * lead;
        // Nor one into another that has not left yet (frozen time, a held key): they would stack.
        for (Collider* c : Physics::OverlapSphere(position, kDebrisCheckRadius))
            if (c && c->GetComponentInParent<Missile>()) {
                ++count.refused;
                return;
            }
    } else if (!GetGunHitPoint(gun, position, rotation)) {
        ++count.refused;
        return;
    }

    if (LimitedShots()) {
        if (gun.amountCampaign <= 0) {
            ++count.refused;
            return;
        }
        --gun.amountCampaign;
        if (SlotsWeaponry* s = SlotsWeaponry::instance) s->UpdateGunCampaign(gun);
    }
    if (reload_.IsRunning()) StopRoutine(reload_);

    if (gun.type == WeaponType::OnTerrain) rotation = YawOf(pc ? pc->getFireRotation() : rotation);
    GameObject* shot = Place(gunPtr, position, rotation);
    if (shot) {
        lastShot = shot;
        ++count.fired;
    }
    canShoot = false;
    ShotData report;
    report.gun = curGunID;
    report.position = position;
    report.rotation = rotation;
    report.levels = {gun.GetRadiusLevel(), gun.GetForceLevel(), gun.GetDurationLevel(),
                     gun.GetPotentialFroceLevel()};
    onShotReported.Invoke(report);
    reload_ = StartRoutine(Reload());
}

GameObject* PlayerShooting::Place(const GunPtr& gun, const Vector3& position, const Quaternion& rotation) {
    GameObject* tmpl = gun->placeTemplate.get();
    if (!tmpl) return nullptr;
    GameObject* go = Instantiate(tmpl, position, rotation, BlastParent());
    if (!go) return nullptr;
    if (gun->type == WeaponType::OnTerrain) {
        if (auto* tc = go->GetComponent<TornadoControl>()) tc->InitializeTornado(gun);
        return go;
    }
    if (Collider* player = physPlayerCollider.get())
        for (Collider* c : go->GetComponentsInChildren<Collider>(true)) Physics::IgnoreCollision(c, player);
    // A template whose charge names its own weapon arms itself.
    Charge* charge = go->GetComponent<Charge>();
    if (charge && charge->gun) return go;
    if (!charge) charge = go->AddComponent<Charge>();
    charge->Initialize(gun);
    return go;
}

void PlayerShooting::Detonate() {
    ++detonationsStarted;
    if (Weaponry* w = Weaponry::instance)
        w->StartTimer();
    else if (Scene* s = Scene::Current())
        for (Charge* c : s->FindObjectsOfType<Charge>()) c->StartTimer();
}

Routine PlayerShooting::Reload() {
    co_await WaitForSecondsRealtime(kReloadSeconds);
    canShoot = true;
}

void PlayerShooting::MP_Shot(const ShotData& data) {
    TakeCatalogue();
    if (data.gun < 0 || data.gun >= static_cast<int>(guns.size()) || !guns[static_cast<size_t>(data.gun)]) {
        Log::Error("Cannot shot gun " + std::to_string(data.gun) + "/" + std::to_string(guns.size()));
        return;
    }
    for (int l : data.levels)
        if (l < 0) return;
    const GunPtr& gun = guns[static_cast<size_t>(data.gun)];
    GameObject* tmpl = gun->placeTemplate.get();
    if (!tmpl) return;
    GameObject* go = Instantiate(tmpl, data.position, data.rotation, BlastParent());
    if (!go) return;
    lastShot = go;
    if (gun->type == WeaponType::OnTerrain) {
        if (auto* tc = go->GetComponent<TornadoControl>()) tc->InitializeTornado(gun);
        return;
    }
    Charge* charge = go->GetComponent<Charge>();
    if (charge && charge->gun) return;  // a template that arms itself
    if (!charge) charge = go->AddComponent<Charge>();
    const auto& s = gun->stats;
    charge->Initialize(gun, s[Gun::kRadius].GetLevelValue(data.levels[0]),
                       s[Gun::kForce].GetLevelValue(data.levels[1]),
                       s[Gun::kDuration].GetLevelValue(data.levels[2]),
                       s[Gun::kPotentialForce].GetLevelValue(data.levels[3]));
}

void PlayerShooting::MP_Shot(const std::vector<double>& data) {
    // gun, x y z, qx qy qz qw, four levels: 1 + 3 + 4 + 4 numbers.
    constexpr size_t kNumbers = 12;
    if (data.size() < kNumbers) return;
    for (double v : data)
        if (!std::isfinite(v)) return;
    ShotData d;
    d.gun = static_cast<int>(data[0]);
    d.position =
        Vector3(static_cast<float>(data[1]), static_cast<float>(data[2]), static_cast<float>(data[3]));
    d.rotation = Quaternion(static_cast<float>(data[7]), static_cast<float>(data[4]),
                            static_cast<float>(data[5]), static_cast<float>(data[6]));
    const float len = glm::length(d.rotation);
    d.rotation = len > 1e-6f ? d.rotation / len : kIdentityRotation;
    for (size_t i = 0; i < 4; ++i) d.levels[i] = static_cast<int>(data[8 + i]);
    MP_Shot(d);
}

}  // namespace demolab
