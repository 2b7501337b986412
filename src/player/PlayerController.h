#pragma once
// The player's viewpoint in one of two forms: the free camera that flies anywhere inside the
// level's box, or the physics body on the terrain with a camera on top. A third camera, the map
// preview, shows the level while the player has no control. Movement and look input move a target
// camera state; the shown state follows it smoothly. Shots start from the active camera.
//
// The game manager turns the whole controller on and off through the component's enabled flag.
#include <functional>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "player/CameraState.h"
#include "player/PlayerInputActions.h"

namespace demolab {

class GameObject;
class Rigidbody;
class Transform;

class PlayerController : public Component {
    DEMOLAB_COMPONENT(PlayerController)
  public:
    static PlayerController* instance;

    // Game modes the controller asks about; the campaign and the builder connect them.
    struct ModeLink {
        std::function<bool()> campaignMode;            // a campaign level is loaded
        std::function<bool()> buildingNotPlayTesting;  // the builder is open and not play-testing
    };
    static ModeLink modes;

    OwnedInputs<PlayerInputActions> inputs;  // the controller's own copy of the action map
    float boost = 3.5f;                      // camera-speed factor
    float positionLerpTime = 0.2f;           // seconds to close 99 % of the position gap
    float rotationSens = 1.f;                // look sensitivity
    float rotationLerpTime = 0.01f;          // seconds to close 99 % of the rotation gap
    bool MobileControls = false;             // touch drives the camera: keys, mouse and pad are not polled
    bool preventMouseRotation = true;        // polling moves the target only, never looks or applies it
    bool usePhysicsBody = true;              // body form (true) or free camera (false)
    Ref<Transform> physBody;
    Ref<Transform> physCam;  // a child of the body
    Ref<Transform> freeCam;
    Ref<GameObject> mapPreviewCam;
    Ref<Rigidbody> physRB;
    bool enableControls = false;  // false while the map-preview camera is shown
    bool exploding = false;       // from a blast on the body until it has landed
    float explosionStartTime = 0.f;
    int verticalMovement = 0;  // 1 while a jump / rise is requested
    bool inputFrame = false;   // movement pushed the body this frame
    float dumpingPower = 0.5f;
    CameraState m_TargetCameraState;
    CameraState m_InterpolatingCameraState;
    Ref<GameObject> mp_template;  // the avatar other players see in an online room
    Ref<GameObject> spawnedCam;

    // Desktop play (polling with preventMouseRotation off): the mouse turns the view only while
    // this is set (right button held or cursor captured); the pad's right stick always does.
    bool mouseLook = true;
    // Target degrees per pixel of mouse motion at sensitivity 1: what the touch-era gain
    // (dt * delta * 3 * 1.5 * 3) gave at 60 frames a second, now the same at any frame rate.
    float mouseLookDegreesPerPixel = 0.225f;
    float padLookDegreesPerSecond = 120.f;  // right stick fully over, at sensitivity 1
    // A menu is open over the game: keys, mouse and pad leave the view alone.
    bool menuOpen = false;

    // Shot origin: the active camera (physCam in body form, else freeCam).
    Vector3 getFirePoint() const;
    Quaternion getFireRotation() const;
    Transform* getFireTransform() const;

    void RotateCam(float x, float y);
    void MoveCam(Vector2 move);
    void StartJump() { verticalMovement = 1; }
    void StopJump() { verticalMovement = 0; }
    void SetSensitivity(float sens) { rotationSens = sens; }
    void SetCameraSpeed(float speed) { boost = speed; }
    void UseFreeCam(bool freeCamOn);
    void SwitchToFreeCam();
    void SwitchToPhysBody();
    void EnableMapPreviewCam();
    void DisableMapPreviewCam();
    void StartExploding(const Vector3& explPos, float force, float radius);
    void MP_SpawnPlayer();
    void DeleteMP_Player();

    // Scripted input, as if keys were held: `move` in the camera's frame (x right, y up, z forward;
    // 1 is one held key) for `seconds` of real time; a jump button held for `seconds`.
    void HoldMove(const Vector3& move, float seconds);
    void HoldJump(float seconds);

    // Places the active viewpoint at `from` looking at `at` (the body stands so that its camera is
    // there); both camera states start from the new pose.
    void PlaceViewpoint(const Vector3& from, const Vector3& at);
    // "preview", "body" or "free".
    const char* formName() const;
    bool PlayerIsGrounded() const;

    // The view tilts at most this far up or down: beyond it the camera would turn over.
    static constexpr float kMaxPitchDegrees = 89.f;
    // A pitch held to +-kMaxPitchDegrees (a look past the limit stops at it).
    static float ClampPitch(float degrees);
    // A transform's pitch (0..360, as angles are read back) as a tilt from level, -180..180.
    static float TiltOf(float transformPitch);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

  private:
    void MoveBody();
    void ApplySmoothedState(float dt);
    // The state of a transform's pose, its pitch as a tilt (see TiltOf).
    static void ReadState(CameraState& state, const Transform& t);
    void PushBody(Vector3 force);
    void Dumping();
    void ReenableBodies();
    void ResetCameraStateTrasonforms();
    Routine CheckEndExplosion();
    bool InCampaignMode() const;
    bool BuildingNotPlayTesting() const;
    Transform* ActiveCamera() const;
    bool elevateHeld_ = false;  // desktop: E pressed in body form jumps once per press
    bool risePressed_ = false;  // a rise started since the last poll (a tap within one frame too)
    Vector3 heldMove_{0.f};
    float heldMoveSeconds_ = 0.f;
    float heldJumpSeconds_ = 0.f;
};

}  // namespace demolab
