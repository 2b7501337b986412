/*
 * Loads an action asset from JSON, looks up the actions of its map "Player" once, and passes that
 * map's events to a single callback object. Both constructors finish in Bind, which needs the map
 * before it can resolve actions or subscribe. The cached pointers then serve two uses: callers
 * poll them through the accessors, and Forward compares them with an event's action to pick the
 * handler.
 */
#include "player/PlayerInputActions.h"

#include "platform/core/Log.h"

namespace demolab {

namespace {
constexpr std::string_view kMapName = "Player";
}

PlayerInputActions::PlayerInputActions()
    : asset_(InputActionAsset::FromJson(InputActionAsset::BuiltInControlsJson(), "DemolabControls.json")) {
    Bind();
}

PlayerInputActions::PlayerInputActions(std::string_view json, std::string_view source)
    : asset_(InputActionAsset::FromJson(json, source)) {
    Bind();
}

PlayerInputActions::~PlayerInputActions() {
    // The listener captures this, so it is detached here, while asset_ still exists: members are
    // destroyed only after this body has run.
    if (map_ && forwardId_) map_->actionTriggered.RemoveListener(forwardId_);
}

void PlayerInputActions::Bind() {
    map_ = asset_->FindActionMap(kMapName);
    // Without the map the action pointers keep their null defaults and no listener is added, so
    // Forward is never called.
    if (!map_) {
        Log::Error("Input asset \"" + asset_->source() + "\" has no action map \"Player\"");
        return;
    }
    move_ = Require("Move");
    elevate_ = Require("Elevate");
    speedUp_ = Require("SpeedUp");
    rotationX_ = Require("RotationX");
    rotationY_ = Require("RotationY");
    shoot_ = Require("Shoot");
    alternativeShoot_ = Require("AlternativeShoot");
    crouch_ = Require("Crouch");
    jump_ = Require("Jump");
    forwardId_ =
        map_->actionTriggered.AddListener([this](const InputAction::CallbackContext& c) { Forward(c); });
}

InputAction* PlayerInputActions::Require(std::string_view name) {
    InputAction* a = map_->FindAction(name);
    if (!a)
        Log::Error("Input asset \"" + asset_->source() + "\" has no action \"Player/" + std::string(name) +
                   "\"");
    return a;
}

void PlayerInputActions::Enable() {
    asset_->Enable();
}
void PlayerInputActions::Disable() {
    asset_->Disable();
}
bool PlayerInputActions::enabled() const {
    return asset_->enabled();
}

const InputControlScheme* PlayerInputActions::SchemeAt(int& cache, std::string_view name) {
    // A failed search is cached too: once -1 replaces -2, later calls return null without
    // searching again.
    if (cache == -2) cache = asset_->FindControlSchemeIndex(name);
    if (cache < 0) return nullptr;
    return &asset_->controlSchemes()[static_cast<size_t>(cache)];
}

const InputControlScheme* PlayerInputActions::KeyboardScheme() {
    return SchemeAt(keyboardSchemeIndex_, "Keyboard");
}
const InputControlScheme* PlayerInputActions::GamePadScheme() {
    return SchemeAt(gamePadSchemeIndex_, "GamePad");
}

void PlayerInputActions::Forward(const InputAction::CallbackContext& c) {
    IPlayerActions* cb = callbacks_;
    // A missing action leaves its member null, which a null c.action would match below, so such an
    // event is dropped first.
    if (!cb || !c.action) return;
    const InputAction* a = c.action;
    if (a == move_)
        cb->OnMove(c);
    else if (a == elevate_)
        cb->OnElevate(c);
    else if (a == speedUp_)
        cb->OnSpeedUp(c);
    else if (a == rotationX_)
        cb->OnRotationX(c);
    else if (a == rotationY_)
        cb->OnRotationY(c);
    else if (a == shoot_)
        cb->OnShoot(c);
    else if (a == alternativeShoot_)
        cb->OnAlternativeShoot(c);
    else if (a == crouch_)
        cb->OnCrouch(c);
    else if (a == jump_)
        cb->OnJump(c);
}

void PlayerInputActions::PlayerActions::Enable() const {
    // Switches this map alone, while the wrapper's own Enable goes through the whole asset.
    if (owner_->map_) owner_->map_->Enable();
}
void PlayerInputActions::PlayerActions::Disable() const {
    if (owner_->map_) owner_->map_->Disable();
}
bool PlayerInputActions::PlayerActions::enabled() const {
    return owner_->map_ && owner_->map_->enabled();
}
void PlayerInputActions::PlayerActions::SetCallbacks(IPlayerActions* callbacks) const {
    owner_->callbacks_ = callbacks;
}

}  // namespace demolab
