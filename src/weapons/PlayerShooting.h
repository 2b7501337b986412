#pragma once
// Turns a fire command into a weapon object in the level. It sits on the player controller's
// object (the shot starts from the active camera); the game manager enables and disables it
// together with the controller.
//
// The fire inputs end here: Space (the action map's Jump), the left mouse button, the fire button,
// the fire joystick (held: aims and fires once per reload; lifted: fires once more) and the
// detonate button, which starts every charge's timer.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/Gun.h"
#include "common/ShotCommands.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Layers.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "player/PlayerInputActions.h"

namespace demolab {

class Collider;
class Joystick;
class PlayerController;

class PlayerShooting : public Component, public ShotCommands {
    DEMOLAB_COMPONENT(PlayerShooting)
  public:
    static PlayerShooting* instance;
    static constexpr float kReloadSeconds = 0.85f;   // real time: slow motion does not slow reloading
    static constexpr float kFireJoystickTurn = 7.f;  // fire-joystick units per unit of look input
    static constexpr float kAimRange = 200.f;  // units: weapons other than missiles need a surface this near
    static constexpr int kAimSkipLayer = layers::kPlayer;  // the player's own body and camera
    static constexpr float kDebrisCheckRadius = 0.6f;      // a missile is not fired from inside fragments
    static constexpr float kMissileLead = 1.5f;            // m ahead of the eye a missile starts (its centre)
    static constexpr float kMissileClearance = 0.6f;       // m kept from a surface right in front
    static constexpr size_t kShotValues = 7;               // gun, position, rotation, four levels
    static constexpr float kHeldStickOffset = 1e-3f;       // a scripted hold's stick deflection

    OwnedInputs<PlayerInputActions> inputs;
    Ref<Joystick> fireJoystick;
    std::vector<GunPtr> guns;  // the catalogue, taken from the weapon catalogue when empty
    int curGunID = 0;
    Ref<Collider> physPlayerCollider;  // shots never collide with the player's body
    bool canShoot = true;              // false from a shot until the reload has passed
    bool editMode = false;             // weapons may be chosen but not fired
    Ref<PlayerController> playerController;

    // Fire commands that got past edit mode (whether or not a shot came of them), and detonations.
    uint64_t shotsFired = 0;
    uint64_t detonationsStarted = 0;
    struct ShotCount {
        int fired = 0;    // objects created
        int refused = 0;  // cancelled: no surface, no shots left, inside debris
    };
    std::map<std::string, ShotCount> shotsByGun;

    // A shot another player fired: gun index, position, rotation, levels of the four parameters.
    struct ShotData {
        int gun = 0;
        Vector3 position{0.f};
        Quaternion rotation{1.f, 0.f, 0.f, 0.f};
        std::array<int, 4> levels{};
    };
    // Where a shot was last reported to the room (the multiplayer layer reads it).
    Event<const ShotData&> onShotReported;

    void Shoot() override;
    void ShootIgnoringReload() override {
        canShoot = true;
        Shoot();
    }
    // Scripted input: the fire joystick held a little off-centre for `seconds` of real time.
    void HoldFire(float seconds) { heldFireSeconds_ = seconds; }
    bool holdingFire() const { return heldFireSeconds_ > 0.f; }
    // Starts the detonation timers of every charge in play.
    void Detonate() override;
    void SetActiveGun(const GunPtr& _gun);
    void PlaceModeOnly() { editMode = true; }
    void ExplosionMode() { editMode = false; }
    void Reloaded() { canShoot = true; }
    // The aim ray and where a shot of `gun` lands: true when something was hit within range.
    bool GetGunHitPoint(const Gun& gun, Vector3& position, Quaternion& rotation) const;
    void MP_Shot(const ShotData& data);
    // The same from the wire's seven values; malformed data is ignored.
    void MP_Shot(const std::vector<double>& data);

    GunPtr activeGun() const;
    // The shot's object when it was created this frame or later, for scenarios and tests.
    Ref<GameObject> lastShot;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

  private:
    bool TakeCatalogue();
    bool LimitedShots() const;
    GameObject* Place(const GunPtr& gun, const Vector3& position, const Quaternion& rotation);
    Routine Reload();
    RoutineHandle reload_;
    float heldFireSeconds_ = 0.f;
};

}  // namespace demolab
