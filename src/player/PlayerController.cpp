#include "player/PlayerController.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "common/PlayerPrefKeys.h"
#include "multiplayer/MasterManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Gamepad.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PreferenceStore.h"

namespace demolab {

PlayerController* PlayerController::instance = nullptr;
PlayerController::ModeLink PlayerController::modes;

namespace {

constexpr float kPollMaxDt = 0.25f;         // s: a long frame must not throw the camera across the level
constexpr float kTouchMaxDt = 0.1f;         // s: the same for touch movement
constexpr float kKeyMoveSpeed = 9.f;        // m/s of the target per unit of Move / Elevate
constexpr float kLookDegreesPerUnit = 3.f;  // target degrees per unit of look input and sensitivity
constexpr float kTouchMoveScale = 0.5f;
constexpr float kForcePerMove = 500.f;    // body force (N) per unit of smoothed touch movement
constexpr float kJumpPerStep = 0.017f;    // rise per physics step of a jump request
constexpr float kFreeRiseScale = 0.8f;    // free camera rise per unit of jump request
constexpr float kSpeedDivideAbove = 1.f;  // m/s: faster bodies get their push divided by the speed
constexpr float kGroundedRay = 0.9f;      // m below the body's centre that count as standing
constexpr float kDampingMinSpeed = 0.2f;  // m/s: slower bodies are left alone
constexpr float kDampingGain = 10.f;
constexpr float kPreviewGroundRay = 50.f;  // m searched below the free camera when leaving the preview
constexpr float kSwitchGroundRay = 80.f;   // m searched below the free camera when switching to the body
constexpr float kBodyAboveGround = 1.f;    // m: the body is placed this far above the ground it finds
constexpr float kBlastScale = 0.1f;
constexpr float kBlastUpwards = 0.6f;
constexpr float kLandCheckSeconds = 1.f;  // scaled s between checks that a thrown body has landed
constexpr float kMinFlightSeconds = 0.7f;
// Scripted holds count down frame times; this much left over is rounding, not another frame.
constexpr float kHeldTimeSlack = 1e-4f;
// Desktop: the keys push the body as the movement joystick does when pushed fully over.
constexpr float kJoystickMoveScale = 200.f;

// The body sits on this layer: the aim ray and the controller's own ground rays skip it.
constexpr int kPlayerLayer = layers::kPlayer;
constexpr int kGroundRayMask = LayerMask::Skip(kPlayerLayer);

void SetObjectActive(Transform* t, bool on) {
    if (t) t->gameObject()->SetActive(on);
}

// A ray straight down that ignores the player's body and trigger volumes.
bool GroundBelow(const Vector3& from, float range, RaycastHit& hit) {
    return Physics::Raycast(from, Vector3(0, -1, 0), hit, range, kGroundRayMask,
                            QueryTriggerInteraction::Ignore);
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void PlayerController::Awake() {
    instance = this;
    inputs.Create();
    // A rise pressed and let go within one slow frame reads 0 by the time the frame polls it.
    if (InputAction* elevate = inputs->Player().Elevate())
        elevate->performed.AddListener([this](const InputAction::CallbackContext& c) {
            if (c.ReadValue<float>() > 0.f) risePressed_ = true;
        });
    EnableMapPreviewCam();
}

void PlayerController::OnEnable() {
    ResetCameraStateTrasonforms();
    if (inputs) inputs->Enable();
}

void PlayerController::OnDisable() {
    if (inputs) inputs->Disable();
    InputSystem::SetCursorLocked(false);
    InputSystem::SetCursorVisible(true);
}

void PlayerController::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void PlayerController::Update() {
    if (!MobileControls) MoveBody();
    if (verticalMovement != 0) MoveCam(Vector2(0.f));
    if (heldJumpSeconds_ > 0.f) {
        heldJumpSeconds_ -= Time::unscaledDeltaTime;
        if (heldJumpSeconds_ <= kHeldTimeSlack) {
            heldJumpSeconds_ = 0.f;
            StopJump();
        }
    }
}

void PlayerController::HoldMove(const Vector3& move, float seconds) {
    heldMove_ = move;
    heldMoveSeconds_ = seconds;
}

void PlayerController::HoldJump(float seconds) {
    StartJump();
    heldJumpSeconds_ = seconds;
}

void PlayerController::LateUpdate() {
    if (!inputFrame) Dumping();
    inputFrame = false;
}

// ---------------------------------------------------------------- shot origin

Transform* PlayerController::ActiveCamera() const {
    Transform* t = usePhysicsBody ? physCam.get() : freeCam.get();
    return t ? t : transform();
}

Vector3 PlayerController::getFirePoint() const {
    return ActiveCamera()->position();
}
Quaternion PlayerController::getFireRotation() const {
    return ActiveCamera()->rotation();
}
Transform* PlayerController::getFireTransform() const {
    return ActiveCamera();
}

const char* PlayerController::formName() const {
    if (!enableControls) return "preview";
    return usePhysicsBody ? "body" : "free";
}

// ---------------------------------------------------------------- movement

float PlayerController::ClampPitch(float degrees) {
    if (!std::isfinite(degrees)) return 0.f;
    return std::clamp(degrees, -kMaxPitchDegrees, kMaxPitchDegrees);
}

float PlayerController::TiltOf(float transformPitch) {
    const float d = std::fmod(transformPitch, 360.f);
    return d > 180.f ? d - 360.f : (d < -180.f ? d + 360.f : d);
}

void PlayerController::ReadState(CameraState& state, const Transform& t) {
    state.SetFromTransform(t);
    state.pitch = TiltOf(state.pitch);
}

void PlayerController::ApplySmoothedState(float dt) {
    // Every look (mouse, pad, touch, a script) ends here: hold both states to the tilt limit.
    m_TargetCameraState.pitch = ClampPitch(m_TargetCameraState.pitch);
    m_InterpolatingCameraState.pitch = ClampPitch(m_InterpolatingCameraState.pitch);
    m_InterpolatingCameraState.LerpTowards(m_TargetCameraState, SmoothingFactor(dt, positionLerpTime),
                                           SmoothingFactor(dt, rotationLerpTime));
    if (usePhysicsBody) {
        if (!physBody || !physCam) return;
        const Vector3 before = physBody->position();
        m_InterpolatingCameraState.UpdatePhysBodyTransform(*physBody, *physCam);
        const Vector3 after = physBody->position();
        // Held at the box's edge: the speed into the edge goes too, or the body would keep
        // pushing against nothing and answer a step back only slowly.
        if (Rigidbody* rb = physRB.get(); rb && after != before) {
            Vector3 v = rb->velocity();
            for (int i = 0; i < 3; ++i)
                if ((after[i] < before[i] && v[i] > 0.f) || (after[i] > before[i] && v[i] < 0.f)) v[i] = 0.f;
            rb->set_position(after);
            rb->set_velocity(v);
        }
    } else if (freeCam) {
        m_InterpolatingCameraState.UpdateTransform(*freeCam);
    }
}

void PlayerController::MoveBody() {
    const bool risePressed = risePressed_;
    risePressed_ = false;
    if (!inputs || menuOpen) return;
    auto p = inputs->Player();
    Vector2 move = p.Move() ? p.Move()->ReadValue<Vector2>() : Vector2(0.f);
    float elevate = p.Elevate() ? p.Elevate()->ReadValue<float>() : 0.f;
    const float speedUp = p.SpeedUp() ? p.SpeedUp()->ReadValue<float>() : 0.f;
    if (heldMoveSeconds_ > kHeldTimeSlack) {
        move += Vector2(heldMove_.x, heldMove_.z);
        elevate += heldMove_.y;
        heldMoveSeconds_ -= Time::unscaledDeltaTime;
    }
    if (speedUp == 0.f) {
        positionLerpTime = 0.35f;
        rotationLerpTime = 0.31f;
    } else if (speedUp > 0.f) {
        const float k = 2.f * speedUp + 1.f;
        move *= k;
        elevate *= k;
    } else {
        // Slow, soft motion.
        positionLerpTime = 0.9f;
        rotationLerpTime = 0.45f;
    }
    const float dt = std::clamp(Time::unscaledDeltaTime, 0.f, kPollMaxDt);
    m_TargetCameraState.Translate(
        Vector3(move.x * dt * kKeyMoveSpeed, elevate * dt * kKeyMoveSpeed, move.y * dt * kKeyMoveSpeed));
    if (preventMouseRotation) return;

    // Desktop play from here on. In body form the keys walk the body and E jumps, once per press.
    if (usePhysicsBody && enableControls) {
        const float m = kJoystickMoveScale * dt;
        const float fx = boost * move.x * m * dt * kTouchMoveScale * kForcePerMove;
        const float fz = boost * move.y * m * dt * kTouchMoveScale * kForcePerMove;
        if (fx != 0.f || fz != 0.f) {
            PushBody(Vector3(fx, 0.f, fz));
            inputFrame = true;
        }
        const bool rise = elevate > 0.f;
        if ((rise && !elevateHeld_) || risePressed) verticalMovement = 1;
        elevateHeld_ = rise;
    }

    // The mouse turns by the distance it moved, whatever the frame rate; the pad's stick by the
    // time it is held over.
    float yaw = 0.f, pitch = 0.f;
    if (mouseLook) {
        yaw += (p.RotationX() ? p.RotationX()->ReadValue<float>() : 0.f) * mouseLookDegreesPerPixel;
        pitch -= (p.RotationY() ? p.RotationY()->ReadValue<float>() : 0.f) * mouseLookDegreesPerPixel;
    }
    if (const Gamepad& pad = Gamepad::current(); pad.connected()) {
        const Vector2 look = pad.rightStick();
        yaw += dt * look.x * padLookDegreesPerSecond;
        pitch -= dt * look.y * padLookDegreesPerSecond;
    }
    m_TargetCameraState.yaw += yaw * rotationSens;
    m_TargetCameraState.pitch += pitch * rotationSens;
    ApplySmoothedState(dt);
}

void PlayerController::MoveCam(Vector2 move) {
    const float v = static_cast<float>(verticalMovement);
    const float dt = std::clamp(Time::unscaledDeltaTime, 0.f, kTouchMaxDt);
    const float fdt = Time::fixedDeltaTime;
    positionLerpTime = 0.35f;
    rotationLerpTime = 0.31f;
    const float mx = boost * move.x * dt * kTouchMoveScale;
    const float my = boost * move.y * dt * kTouchMoveScale;
    const float fx = mx * kForcePerMove;
    const float fz = my * kForcePerMove;
    float vy = 0.f;
    Vector3 f(0.f);
    if (usePhysicsBody) {
        vy = fdt > 0.f ? v * kJumpPerStep / fdt * boost * kTouchMoveScale : 0.f;
        f = Vector3(fx, vy * kForcePerMove, fz);
        m_TargetCameraState.Translate(f);
    } else {
        vy = boost * v * kFreeRiseScale * dt * kTouchMoveScale;
        f = Vector3(fx, vy * kForcePerMove, fz);
        m_TargetCameraState.Translate(f * dt);
    }
    ApplySmoothedState(dt);
    if (usePhysicsBody) {
        verticalMovement = 0;  // a jump request is spent in one call
        if (f != Vector3(0.f)) PushBody(f);
        if (mx != 0.f || my != 0.f || vy != 0.f) inputFrame = true;
    }
}

void PlayerController::PushBody(Vector3 force) {
    Rigidbody* rb = physRB.get();
    if (!rb || !rb->isActiveAndEnabled()) return;
    const float s = glm::length(rb->velocity());
    if (s > kSpeedDivideAbove) force /= s;
    rb->WakeUp();
    rb->AddRelativeForce(force, ForceMode::Force);
}

void PlayerController::RotateCam(float x, float y) {
    const float dt = std::clamp(Time::unscaledDeltaTime, 0.f, kPollMaxDt);
    m_TargetCameraState.yaw += x * rotationSens * kLookDegreesPerUnit;
    m_TargetCameraState.pitch += y * rotationSens * kLookDegreesPerUnit;
    ApplySmoothedState(dt);
}

bool PlayerController::PlayerIsGrounded() const {
    Rigidbody* rb = physRB.get();
    if (!rb) return false;
    RaycastHit hit;
    return GroundBelow(rb->position(), kGroundedRay, hit);
}

void PlayerController::Dumping() {
    if (!usePhysicsBody || exploding) return;
    Rigidbody* rb = physRB.get();
    if (!rb || !rb->isActiveAndEnabled() || !PlayerIsGrounded()) return;
    Vector3 v = rb->velocity();
    if (glm::length(v) < kDampingMinSpeed) return;
    const float k = Time::deltaTime * dumpingPower * kDampingGain;
    v.x -= v.x * k;
    v.z -= v.z * k;
    rb->set_velocity(v);
}

// ---------------------------------------------------------------- blasts

void PlayerController::StartExploding(const Vector3& explPos, float force, float radius) {
    exploding = true;
    if (Rigidbody* rb = physRB.get(); rb && Time::fixedDeltaTime > 0.f) {
        rb->WakeUp();
        rb->AddExplosionForce(force / Time::fixedDeltaTime * kBlastScale, explPos, radius, kBlastUpwards,
                              ForceMode::Force);
    }
    explosionStartTime = static_cast<float>(Time::time);
    StartRoutine(CheckEndExplosion());
}

Routine PlayerController::CheckEndExplosion() {
    while (exploding && usePhysicsBody && enableControls) {
        co_await WaitForSeconds(kLandCheckSeconds);
        if (PlayerIsGrounded() && Time::time - explosionStartTime > kMinFlightSeconds) exploding = false;
    }
}

// ---------------------------------------------------------------- forms

bool PlayerController::InCampaignMode() const {
    return modes.campaignMode && modes.campaignMode();
}
bool PlayerController::BuildingNotPlayTesting() const {
    return modes.buildingNotPlayTesting && modes.buildingNotPlayTesting();
}

void PlayerController::ResetCameraStateTrasonforms() {
    // Both forms start from the free camera's pose.
    if (Transform* t = freeCam.get()) {
        ReadState(m_TargetCameraState, *t);
        ReadState(m_InterpolatingCameraState, *t);
    }
}

void PlayerController::EnableMapPreviewCam() {
    enableControls = false;
    SetObjectActive(physBody.get(), false);
    SetObjectActive(freeCam.get(), false);
    if (mapPreviewCam) mapPreviewCam->SetActive(true);
}

void PlayerController::DisableMapPreviewCam() {
    enableControls = true;
    if (mapPreviewCam) mapPreviewCam->SetActive(false);
    // The body is placed under the free camera's last position, before it takes the preview's pose.
    ReenableBodies();
    if (freeCam && mapPreviewCam)
        freeCam->SetPositionAndRotation(mapPreviewCam->transform()->position(),
                                        mapPreviewCam->transform()->rotation());
    ResetCameraStateTrasonforms();
}

void PlayerController::ReenableBodies() {
    const bool body =
        !(InCampaignMode() || BuildingNotPlayTesting()) && !PreferenceStore::HasKey(prefkeys::kFreeCam);
    if (body && freeCam && physBody) {
        RaycastHit hit;
        if (GroundBelow(freeCam->position(), kPreviewGroundRay, hit)) {
            const Vector3 at = hit.point + Vector3(0, kBodyAboveGround, 0);
            physBody->SetPosition(at);
            if (Rigidbody* rb = physRB.get()) rb->set_position(at);
        }
    }
    usePhysicsBody = body;
    SetObjectActive(physBody.get(), body);
    SetObjectActive(freeCam.get(), !body);
}

void PlayerController::UseFreeCam(bool freeCamOn) {
    if (!enableControls) return;
    if (!freeCamOn && !InCampaignMode() && !BuildingNotPlayTesting())
        SwitchToPhysBody();
    else
        SwitchToFreeCam();
}

void PlayerController::SwitchToFreeCam() {
    if (GameObject* avatar = spawnedCam.get(); avatar && freeCam) {
        avatar->transform()->SetPositionAndRotation(freeCam->position(), freeCam->rotation());
        avatar->transform()->SetParent(freeCam.get());
    }
    if (freeCam && physBody) freeCam->SetPosition(physBody->position());
    SetObjectActive(physBody.get(), false);
    SetObjectActive(freeCam.get(), true);
    usePhysicsBody = false;
    ResetCameraStateTrasonforms();
}

void PlayerController::SwitchToPhysBody() {
    if (freeCam && physBody) {
        RaycastHit hit;
        if (GroundBelow(freeCam->position(), kSwitchGroundRay, hit)) {
            const Vector3 at = hit.point + Vector3(0, kBodyAboveGround, 0);
            physBody->SetPosition(at);
            if (Rigidbody* rb = physRB.get()) {
                rb->set_position(at);
                rb->set_velocity(Vector3(0.f));
            }
        }
    }
    if (GameObject* avatar = spawnedCam.get(); avatar && physCam) {
        avatar->transform()->SetPositionAndRotation(physCam->position(), physCam->rotation());
        avatar->transform()->SetParent(physCam.get());
    }
    SetObjectActive(physBody.get(), true);
    SetObjectActive(freeCam.get(), false);
    usePhysicsBody = true;
    ResetCameraStateTrasonforms();
}

void PlayerController::PlaceViewpoint(const Vector3& from, const Vector3& at) {
    const bool body = enableControls && usePhysicsBody && physBody && physCam;
    Transform* cam = !enableControls ? (mapPreviewCam ? mapPreviewCam->transform() : nullptr)
                     : body          ? physCam.get()
                                     : freeCam.get();
    if (!cam) return;
    if (body) {
        // The body stands so that its camera is at `from`.
        const Vector3 bodyAt = from - (physCam->position() - physBody->position());
        physBody->SetPosition(bodyAt);
        if (Rigidbody* rb = physRB.get()) {
            rb->set_position(bodyAt);
            rb->set_velocity(Vector3(0.f));
        }
    } else {
        cam->SetPosition(from);
    }
    if (glm::length(at - from) > 1e-4f) cam->LookAt(at);
    if (!enableControls) return;
    if (body) {
        ReadState(m_TargetCameraState, *physCam);
        m_InterpolatingCameraState = m_TargetCameraState;
        m_InterpolatingCameraState.UpdatePhysBodyTransform(*physBody, *physCam);
        return;
    }
    ResetCameraStateTrasonforms();
}

// ---------------------------------------------------------------- online avatar

void PlayerController::MP_SpawnPlayer() {
    if (spawnedCam || !mp_template || !freeCam) return;
    Scene* scene = Scene::Current();
    if (!scene) return;
    // A networked copy: the room shows it to the others, who follow its pose.
    GameObject* avatar = MasterManager::InstantiateNetworkTemplate(mp_template.get(), freeCam->position(),
                                                                   freeCam->rotation());
    if (!avatar) return;  // the room may refuse; a later call tries again
    avatar->SetActive(true);
    spawnedCam = avatar;
    avatar->transform()->SetParent(freeCam.get());
    // The local player does not see its own avatar.
    std::vector<Transform*> children = avatar->transform()->children();
    for (Transform* c : children) scene->Destroy(c->gameObject());
    if (auto* r = avatar->GetComponent<MeshRenderer>()) r->set_enabled(false);
}

void PlayerController::DeleteMP_Player() {
    if (GameObject* avatar = spawnedCam.get()) Destroy(avatar);
    spawnedCam = nullptr;
}

}  // namespace demolab
