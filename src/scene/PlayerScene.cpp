/*
 * Builds the player's part of the scene in code: cameras and body, in-play controls, settings
 * screen, menus and the hooks that start or leave play. BuildPlayerRig puts DesktopControls on the
 * player, and BuildPlayerInterface later looks it up there to hand over the settings screen, level
 * menu and debug counters, so the rig has to come first. Buttons and listeners run long after
 * these functions return; they hold scene objects through Ref or fetch a manager's instance when
 * pressed, and test either before use. Settings flow from a slider or toggle into PlayerConfig,
 * whose onChange listeners pass the value on to the system concerned.
 */
#include "scene/PlayerScene.h"

#include "common/AuthoredDefaults.h"
#include "common/PlayerPrefKeys.h"
#include "destruction/DebriManager.h"
#include "explosives/VolumeController.h"
#include "fire/FlameEngine.h"
#include "game/CampaignManager.h"
#include "game/GameManager.h"
#include "game/MapManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/DragArea.h"
#include "platform/ui/ModalScreen.h"
#include "platform/ui/TouchOnly.h"
#include "platform/ui/ViewSurface.h"
#include "player/DesktopControls.h"
#include "player/JoyController.h"
#include "player/MobileControls.h"
#include "player/PhysicsPlayerController.h"
#include "player/PlayerConfig.h"
#include "player/PlayerController.h"
#include "player/SliderLabel.h"
#include "player/UIRotator.h"
#include "player/VariableJoystick.h"
#include "scene/SceneWidgets.h"
#include "weapons/PlayerShooting.h"

namespace demolab {

using namespace ui;

namespace {

// The body: a capsule the size of a person, heavy enough that a jump request lifts it about a
// metre and a half and a full push of the stick walks it at a few metres a second.
constexpr float kBodyMass = 3.f;
constexpr float kBodyDrag = 0.2f;
constexpr float kBodyRadius = 0.4f;
// Half of this is 0.8, so an eye 0.6 above the centre sits 0.2 below the top of the capsule and
// 1.4 above its foot. Change the height and the eye offset together.
constexpr float kBodyHeight = 1.6f;
constexpr float kBodyFriction = 0.3f;
constexpr float kEyeAboveCentre = 0.6f;  // m: the camera sits near the top of the capsule
constexpr int kPlayerLayer = layers::kPlayer;

constexpr float kFieldOfView = 55.f;
constexpr float kCounterRow = 22.f;  // reference pixels between the counters' lines
constexpr float kFarClip = 700.f;
const Color kSky{0.36f, 0.56f, 0.86f, 1};

// All three cameras go through here, so switching between them changes the viewpoint but not the
// field of view, clip distance or sky. The listener sits on the camera's own object and therefore
// moves with it.
Camera* AddCamera(GameObject* go) {
    auto* cam = go->AddComponent<Camera>();
    cam->fieldOfView = kFieldOfView;
    cam->farClipPlane = kFarClip;
    cam->backgroundColor = kSky;
    go->AddComponent<AudioListener>();
    return cam;
}

}  // namespace

// ---------------------------------------------------------------- cameras and body

void BuildPlayerRig(GameObject* player) {
    // May be null: the objects are built regardless, and the hand-over further down is skipped
    // without a controller.
    auto* pc = player->GetComponent<PlayerController>();
    Transform* root = player->transform();

    GameObject* preview = GameObject::Create("MapPreviewCam", root);
    AddCamera(preview);
    preview->transform()->SetPosition(kStartViewFrom);
    preview->transform()->LookAt(kStartViewAt);

    GameObject* freeCam = GameObject::Create("FreeCam", root);
    AddCamera(freeCam);
    freeCam->transform()->SetPosition(kStartViewFrom);
    freeCam->transform()->LookAt(kStartViewAt);

    GameObject* body = GameObject::Create("PlayerBody", root);
    body->set_layer(kPlayerLayer);
    // The body starts at the same point as the other two cameras, in the air at y = 9; its eye,
    // 0.6 higher, starts at 9.6.
    body->transform()->SetPosition(kStartViewFrom);
    auto* rb = body->AddComponent<Rigidbody>();
    rb->set_mass(kBodyMass);
    rb->set_drag(kBodyDrag);
    // Without this, contacts would tip the capsule over and the camera parented to it would roll
    // along.
    rb->set_freezeRotation(true);
    // Swept collision keeps a fast fall or jump from passing through thin pieces between two
    // physics steps.
    rb->set_collisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
    auto* capsule = body->AddComponent<CapsuleCollider>();
    capsule->set_radius(kBodyRadius);
    capsule->set_height(kBodyHeight);
    capsule->set_material(PhysicsMaterial{kBodyFriction, 0.f});
    body->AddComponent<PhysicsPlayerController>();
    // A child of the body, so the view follows the physics without any copying of positions.
    GameObject* eye = GameObject::Create("PlayerCamera", body->transform());
    eye->set_layer(kPlayerLayer);
    eye->transform()->SetLocalPosition({0.f, kEyeAboveCentre, 0.f});
    AddCamera(eye);

    // The controller works on the objects made above through these handles. It gets transforms for
    // the free camera, body and eye, but the whole object for the preview camera.
    if (pc) {
        pc->mapPreviewCam = preview;
        pc->freeCam = freeCam->transform();
        pc->physBody = body->transform();
        pc->physCam = eye->transform();
        pc->physRB = rb;
        // A desktop build: keys, mouse and pad are polled and the mouse may look.
        pc->MobileControls = false;
        pc->preventMouseRotation = false;
    }
    // Added even when there is no controller, because BuildPlayerInterface finds this component on
    // the player and gives it the screens it opens.
    auto* desktop = player->AddComponent<DesktopControls>();
    desktop->pc = pc;
}

// ---------------------------------------------------------------- in-play controls

namespace {

// A stick in `area`: the area takes the touches, the background (anchored at the area's lower-left
// corner, `stickAt` from it) and the handle are drawn.
VariableJoystick* MakeJoystick(const char* name, Transform* parent, const Rect& area, Vector2 stickAt,
                               float stickSize, bool shoot) {
    // The area, with a fully transparent panel, is the root of the stick, and the component lives
    // on it. Whatever is added to or switched on the returned stick's object therefore takes the
    // mark, background and handle with it.
    GameObject* go = Widget(name, parent, area);
    Panel(go, Color{1, 1, 1, 0.f});
    auto* js = go->AddComponent<VariableJoystick>();
    if (!shoot) {
        // Where the stick rests: a dynamic stick shows only while held, so the thumb needs a mark.
        GameObject* mark =
            Widget("RestMark", go->transform(), At({0.f, 0.f}, stickAt, {stickSize, stickSize}));
        Panel(mark, Color{1, 1, 1, 0.22f}, false, "ring");
        Label("Caption", mark->transform(), Fill(), "MOVE", 18.f)->color = Color{1, 1, 1, 0.5f};
    }
    GameObject* bg = Widget("Background", go->transform(), At({0.f, 0.f}, stickAt, {stickSize, stickSize}));
    Panel(bg, Color{0.1f, 0.12f, 0.16f, 0.45f}, false, "circle");
    // The handle is a child of the background and centred on it, sized at 0.45 of the stick: a 170
    // stick gets a handle of 76.5.
    GameObject* handle =
        Widget("Handle", bg->transform(), At({0.5f, 0.5f}, {0, 0}, {stickSize * 0.45f, stickSize * 0.45f}));
    Panel(handle, shoot ? Color{0.98f, 0.42f, 0.2f, 0.9f} : Color{0.95f, 0.95f, 0.95f, 0.85f}, false, "knob");
    if (shoot)
        Label("Caption", bg->transform(), At({0.5f, 0.f}, {0, -16.f}, {160.f, 24.f}), "AIM + FIRE", 15.f);
    // Button mode: four arrows instead of the handle.
    GameObject* arrows = Widget("Arrows", bg->transform(), Fill());
    Text* arrowText = arrows->AddComponent<Text>();
    arrowText->text = "\xE2\x96\xB2\n\xE2\x97\x80   \xE2\x96\xB6\n\xE2\x96\xBC";
    arrowText->fontSize = stickSize * 0.22f;
    // Hidden at the start, since the handle is what shows by default; the stick gets the object
    // through buttonsObj to swap them.
    arrows->SetActive(false);
    js->background = bg->GetComponent<RectTransform>();
    js->handle = handle->GetComponent<RectTransform>();
    js->buttonsObj = arrows;
    js->shootType = shoot;
    js->deadZone = 0.1f;
    js->handleRange = 1.f;
    js->moveThreshold = 1.f;
    // The fire stick stays where it is drawn, which is why it gets no rest mark above, while the
    // movement stick moves to the touch.
    js->joystickType = shoot ? JoystickType::Fixed : JoystickType::Dynamic;
    return js;
}

// A button that reports press and release separately, which a plain click button does not. The
// callbacks are copied into the listeners because the parameters are gone once this function
// returns.
GameObject* MakeHoldButton(const char* name, Transform* parent, const Rect& r, const char* caption,
                           std::function<void()> down, std::function<void()> up) {
    GameObject* go = Widget(name, parent, r);
    Panel(go, Color{0.12f, 0.14f, 0.18f, 0.7f}, true, "circle");
    auto* area = go->AddComponent<DragArea>();
    area->onPointerDown.AddListener([down](const PointerEventData&) { down(); });
    area->onPointerUp.AddListener([up](const PointerEventData&) { up(); });
    Label("Caption", go->transform(), Fill(), caption, 20.f);
    return go;
}

void BuildPlayControls(const PlayerSceneLinks& links) {
    MobileControls* mc = links.controls;
    Transform* c = mc->transform();

    // The crosshair: a thin ring with a dot, readable over sky and stone alike.
    if (GameObject* cross = mc->crosshair.get()) {
        // The crosshair object exists already and is only restyled here; a missing RectTransform
        // or Image just skips its part.
        if (auto* rt = cross->GetComponent<RectTransform>()) rt->sizeDelta = {34.f, 34.f};
        if (auto* img = cross->GetComponent<Image>()) {
            img->sprite = "ring";
            img->color = Color{1, 1, 1, 0.9f};
        }
        GameObject* dot = Widget("Dot", cross->transform(), At({0.5f, 0.5f}, {0, 0}, {6.f, 6.f}));
        Panel(dot, Color{1, 0.35f, 0.2f, 1}, false, "circle");
    }

    // Under everything else on the controls: the rest of the screen turns the view.
    GameObject* look = Widget("LookArea", c, Fill());
    Panel(look, Color{1, 1, 1, 0.f});
    look->AddComponent<UIRotator>()->pc = links.player->GetComponent<PlayerController>();
    look->AddComponent<ViewSurface>();  // a click here is a shot, not a press on the interface
    look->transform()->SetSiblingIndex(0);

    // Left: the movement stick appears where the thumb lands in the lower-left corner.
    VariableJoystick* move =
        MakeJoystick("MoveJoystick", c, {{0.f, 0.f}, {0.f, 0.f}, {210.f, 170.f}, {400.f, 320.f}},
                     {150.f, 130.f}, 170.f, false);
    // JoyController shares the object with the stick and is given it through jostick. TouchOnly
    // goes on the same object, so it covers all the stick's pieces at once.
    auto* joy = move->gameObject()->AddComponent<JoyController>();
    joy->jostick = move;
    move->gameObject()->AddComponent<TouchOnly>();

    // Right: jump above the fire controls.
    MakeHoldButton(
        "JumpButton", c, At({1.f, 0.f}, {-90.f, 300.f}, {110.f, 110.f}), "JUMP",
        [] {
            // The controller is looked up at each press and not captured, so the button can be
            // built before the scene wakes and does nothing while no controller exists.
            if (auto* p = PlayerController::instance) p->StartJump();
        },
        [] {
            if (auto* p = PlayerController::instance) p->StopJump();
        });

    // A full-screen parent for the FIRE button and the fire stick. It is what mc->fireBtn points
    // to, so switching that one object shows or hides both, and one TouchOnly serves both.
    GameObject* fire = Widget("FireControls", c, Fill());
    GameObject* fireBtn = MakeButton(
        "FireButton", fire->transform(), At({1.f, 0.f}, {-90.f, 130.f}, {130.f, 130.f}), "FIRE",
        [] {
            if (auto* s = PlayerShooting::instance) s->Shoot();
        },
        26.f);
    fireBtn->GetComponent<Image>()->sprite = "circle";
    fireBtn->GetComponent<Image>()->color = Color{0.75f, 0.22f, 0.12f, 0.85f};
    VariableJoystick* fireStick =
        MakeJoystick("FireJoystick", fire->transform(), At({1.f, 0.f}, {-270.f, 120.f}, {180.f, 180.f}),
                     {90.f, 100.f}, 150.f, true);
    // PlayerShooting reads its aim from this stick, so it has to be linked here; with no such
    // component on the player the stick is drawn but drives nothing.
    if (auto* s = links.player->GetComponent<PlayerShooting>()) s->fireJoystick = fireStick;
    mc->fireBtn = fire;
    fire->AddComponent<TouchOnly>();

    GameObject* detonate =
        MakeButton("DetonateButton", c, At({1.f, 0.f}, {-250.f, 300.f}, {150.f, 60.f}), "DETONATE", [] {
            if (auto* s = PlayerShooting::instance) s->Detonate();
        });
    detonate->GetComponent<Image>()->color = Color{0.55f, 0.35f, 0.08f, 0.85f};
    // Kept on the controls so that other code can show or hide it; EnterSandboxPlay switches it on
    // for a sandbox run.
    mc->detonateBtn = detonate;
    detonate->AddComponent<TouchOnly>();
    // The jump button was created above without keeping the returned object, so it is found again
    // by name. Rename it in both places, or it silently loses its TouchOnly.
    if (Transform* jump = c->Find("JumpButton")) jump->gameObject()->AddComponent<TouchOnly>();

    // Desktop keys, out of the way of the sticks.
    Text* hint =
        Label("DesktopHint", c, At({0.5f, 0.f}, {0.f, 22.f}, {760.f, 26.f}),
              "WASD move \xC2\xB7 E jump/rise Q sink \xC2\xB7 Shift fast \xC2\xB7 right mouse or C look "
              "\xC2\xB7 Space or click fire \xC2\xB7 1-9 weapon \xC2\xB7 X detonate \xC2\xB7 Esc pause "
              "\xC2\xB7 F3 stats",
              15.f);
    hint->color = Color{1, 1, 1, 0.75f};
}

// ---------------------------------------------------------------- settings screen

struct SliderRow {
    Slider* slider;
    Text* label;
};

// One row of the settings panel, placed by y below its top edge. With centred widgets the caption
// spans 20 to 320, the slider 350 to 650, and the value, anchored to the slider's right edge, 660
// to 740. The multiplier scales only what the label shows, not the value that is set.
SliderRow MakeSliderRow(Transform* parent, const char* name, const char* caption, float y, float min,
                        float max, bool whole, float labelMult) {
    Label(caption, parent, At({0.f, 1.f}, {170.f, y}, {300.f, 36.f}), caption, 20.f, TextAnchor::MiddleLeft);
    Slider* s = MakeSlider(name, parent, At({0.f, 1.f}, {500.f, y}, {300.f, 36.f}), min, max, whole);
    Text* value = Label("Value", s->transform(), At({1.f, 0.5f}, {50.f, 0.f}, {80.f, 36.f}), "", 20.f);
    auto* label = s->gameObject()->AddComponent<SliderLabel>();
    label->_labelT = value;
    label->_multLabel = labelMult;
    label->_slider = s;
    return {s, value};
}

// The key names the stored setting, so changing its spelling, odd or not, would lose what players
// have saved. The value is the default used until a stored one is restored.
void SetUp(ConfigSlider& item, const char* key, float value, Slider* s) {
    item.name = key;
    item.value = value;
    item.slider = s;
}

void SetUp(ConfigToggle& item, const char* key, bool value, Toggle* t) {
    item.name = key;
    item.value = value;
    // Replaces the whole list, leaving this one toggle bound to the setting.
    item.toggles = {t};
}

template <class F>
void WithDebri(F f) {
    // Without a debris manager the change is dropped here rather than queued.
    if (DebriManager* dm = DebriManager::instance) f(*dm);
}

// Builds the widgets first, then the PlayerConfig bound to them, then the listeners. The listeners
// must be in place before the scene wakes, since the restored values are applied through them at
// start. Returns the screen closed.
GameObject* BuildSettingsScreen(const PlayerSceneLinks& links, DesktopControls* desktop) {
    Transform* u = links.interface->transform();
    GameObject* screen = Widget("SettingsScreen", u, Fill());
    Panel(screen, Color{0.f, 0.f, 0.f, 0.55f});
    GameObject* panel =
        Widget("SettingsPanel", screen->transform(), At({0.5f, 0.5f}, {0, 0}, {980.f, 640.f}));
    // Opaque: the pause menu underneath must not show through the rows.
    Panel(panel, Color{0.08f, 0.09f, 0.12f, 0.98f}, true, "panel");
    Transform* p = panel->transform();
    Label("Title", p, At({0.5f, 1.f}, {0, -36.f}, {400.f, 50.f}), "SETTINGS", 34.f);

    // Sliders: the value label shows what the player reads (percent, tenths, pieces).
    const SliderRow sens =
        MakeSliderRow(p, "SensitivitySlider", "Look sensitivity", -100.f, 0.1f, 3.f, false, 100.f);
    const SliderRow speed =
        MakeSliderRow(p, "CameraSpeedSlider", "Camera speed", -150.f, 1.f, 8.f, false, 10.f);
    const SliderRow flames =
        MakeSliderRow(p, "FlamesSlider", "Flame particles", -200.f, 0.f, 2.f, false, 100.f);
    const SliderRow debris =
        MakeSliderRow(p, "DebrisSlider", "Fragments per block", -250.f, 2.f, 12.f, true, 1.f);
    const SliderRow volume =
        MakeSliderRow(p, "EffectsVolumeSlider", "Effects volume", -300.f, 0.f, 1.f, false, 100.f);

    // Toggles in two columns.
    auto toggle = [&](const char* name, const char* caption, int col, int row) {
        // Rows are 52 apart: row 0 is centred at -370 and row 3 at -526. The BACK button is
        // centred at -596 in the 640 high panel and reaches up to -569, so a row 4 at -578 would
        // overlap it in either column.
        return MakeToggle(name, p,
                          At({0.f, 1.f}, {col == 0 ? 250.f : 720.f, -370.f - 52.f * static_cast<float>(row)},
                             {420.f, 40.f}),
                          caption);
    };
    Toggle* fps = toggle("Fps60Toggle", "60 frames a second", 0, 0);
    Toggle* anim = toggle("FlammableAnimationToggle", "Burning material animation", 0, 1);
    Toggle* lowered = toggle("LoweredGraphicsToggle", "Lowered graphics", 0, 2);
    Toggle* freeze = toggle("FreezeDebrisToggle", "Freeze resting debris", 1, 0);
    Toggle* combine = toggle("CombineDebrisToggle", "Combine frozen debris", 1, 1);
    Toggle* freeCam = toggle("FreeCamToggle", "Free camera (no body)", 1, 2);
    Toggle* touch = toggle("TouchControlsToggle", "Touch controls", 0, 3);

    Ref<GameObject> screenRef(screen);
    MakeButton("BackButton", p, At({0.5f, 0.f}, {0, 44.f}, {240.f, 54.f}), "BACK", [screenRef] {
        if (screenRef) screenRef->SetActive(false);
    });
    screen->SetActive(false);

    // The values and what they drive live on an object that is always awake, so they are
    // restored and applied at start even while the screen is closed.
    GameObject* holder = GameObject::Create("PlayerConfig", u);
    auto* cfg = holder->AddComponent<PlayerConfig>();
    SetUp(cfg->sensetivity, "Sensetivity", 1.f, sens.slider);
    SetUp(cfg->camSpeed, "CamSpeed", 3.5f, speed.slider);
    SetUp(cfg->flamesParticles, "FlamesParticles", 1.f, flames.slider);
    // Filled in by hand because this setting is a whole number, while the SetUp overloads take a
    // float or a bool. Key and default come from shared headers: the debris manager reads the same
    // stored amount when it wakes, and the two must agree.
    cfg->debrisAmount.name = prefkeys::kDebrisPerBlock;
    cfg->debrisAmount.value = defaults::kDebrisPerBlock;
    cfg->debrisAmount.slider = debris.slider;
    SetUp(cfg->effectsVolume, prefkeys::kFXV, VolumeController::kDefaultEffectsVolume, volume.slider);
    SetUp(cfg->fpsLimit60, "Fps60", true, fps);
    SetUp(cfg->flammableAnimation, "FlammableAnimation", true, anim);
    SetUp(cfg->freezeDebris, "FreezeDebris", true, freeze);
    SetUp(cfg->combineDebris, "CombineDebris", true, combine);
    SetUp(cfg->loweredGraphics, "LoweredGraphics", false, lowered);
    SetUp(cfg->freeCamController, prefkeys::kFreeCam, false, freeCam);
    SetUp(cfg->touchControls, "TouchControls", false, touch);
    // A static flag, so one write reaches every TouchOnly object and no instance has to be looked
    // up.
    cfg->touchControls.onChange.AddListener([](bool on) { TouchOnly::forced = on; });

    cfg->sensetivity.onChange.AddListener([](float v) {
        if (auto* pc = PlayerController::instance) pc->SetSensitivity(v);
    });
    cfg->camSpeed.onChange.AddListener([](float v) {
        if (auto* pc = PlayerController::instance) pc->SetCameraSpeed(v);
    });
    cfg->freeCamController.onChange.AddListener([](bool on) {
        if (auto* pc = PlayerController::instance) pc->UseFreeCam(on);
    });
    cfg->fpsLimit60.onChange.AddListener([](bool on) { PlayerConfig::LimitFPS(on); });
    cfg->debrisAmount.onChange.AddListener([](int v) {
        // The templates are rebuilt only for a new amount (the debris manager built them for the
        // stored amount when it woke).
        WithDebri([v](DebriManager& dm) {
            if (dm.destructionResolution != v) dm.SetNewDestructionResolution(v);
        });
    });
    cfg->freezeDebris.onChange.AddListener(
        [](bool on) { WithDebri([on](DebriManager& dm) { dm.SetNewFreezeDebris(on); }); });
    cfg->combineDebris.onChange.AddListener(
        [](bool on) { WithDebri([on](DebriManager& dm) { dm.SetNewCombineDebris(on); }); });
    cfg->effectsVolume.onChange.AddListener([](float v) {
        // Sounds already playing follow at once; new ones read the stored value.
        if (Scene* s = Scene::Current())
            for (VolumeController* vc : s->FindObjectsOfType<VolumeController>()) vc->SetVolume(v);
    });
    // The listener outlives the links argument, so it captures its own handle to the sun. The
    // light is fetched again on each change.
    Ref<GameObject> sun(links.sun);
    cfg->loweredGraphics.onChange.AddListener([sun](bool lowered) {
        if (sun)
            if (auto* light = sun->GetComponent<Light>()) light->shadows = !lowered;
    });
    // Writes the value twice: into fireOptions, where it stays readable, and through
    // ConfigBehaviour, which applies it. The material animation below follows the same pattern, so
    // keep both writes together.
    cfg->flamesParticles.onChange.AddListener([](float v) {
        PlayerConfig::fireOptions.flameParticles = v;
        ConfigBehaviour::SetFlamesParticlesMultiplier(v);
    });
    cfg->flammableAnimation.onChange.AddListener([](bool on) {
        PlayerConfig::fireOptions.materialAnimation = on;
        ConfigBehaviour::UseFlammableShaderAnimation(on);
    });
    // A second listener on the same toggle; the one above handles the sun's shadows, this one the
    // rest. Both run on each change.
    cfg->loweredGraphics.onChange.AddListener(
        [](bool lowered) { ConfigBehaviour::SetLoweredGraphics(lowered); });
    if (desktop) desktop->settingsScreen = screen;
    return screen;
}

}  // namespace

namespace {

// Returns the first match in search order, or nullptr, so callers must test the result. Names need
// not be unique: several menus here have a "SettingsButton", so look up only names that occur
// once.
GameObject* Named(GameObject* root, const char* name) {
    for (Transform* t : root->GetComponentsInChildren<Transform>(true))
        if (t->gameObject()->name() == name) return t->gameObject();
    return nullptr;
}

// One screen at a time: the menus over play are modal, the play screen's pieces hide under them.
void BuildScreenStack(const PlayerSceneLinks& links, GameObject* settings) {
    GameObject* u = links.interface;
    // Menus that are absent are skipped. The level menu is not in this list because it is built
    // later, in BuildPlayerInterface, which gives it a ModalScreen of its own.
    for (GameObject* menu : {settings, links.pauseMenu, Named(u, "MP_PauseMenu")})
        if (menu) menu->AddComponent<ModalScreen>();
    if (GameObject* blocker = Named(u, "UIBlocker")) {
        // The blocker is not a menu, so it departs from the defaults the menus keep: the play
        // screen's pieces stay visible under it, closing the menus for play leaves it alone, and
        // it stacks over the others.
        auto* m = blocker->AddComponent<ModalScreen>();
        m->coversHud = false;
        m->closesWithPlay = false;
        m->aboveAll = true;
    }
    links.controls->gameObject()->AddComponent<HudElement>();
    for (const char* name : {"Counters", "ProgressBig", "TimerPanel"})
        if (GameObject* g = Named(u, name)) g->AddComponent<HudElement>();
}

}  // namespace

void BuildPlayerInterface(const PlayerSceneLinks& links) {
    BuildPlayControls(links);
    // The settings screen has to exist before the screen stack and before the SETTINGS buttons,
    // which all open this same object. If the rig was not built, the DesktopControls passed here
    // is null and is simply not linked.
    GameObject* settings = BuildSettingsScreen(links, links.player->GetComponent<DesktopControls>());
    BuildScreenStack(links, settings);
    Ref<GameObject> settingsRef(settings);
    auto openSettings = [settingsRef] {
        if (settingsRef) settingsRef->SetActive(true);
    };

    // The pause menu: resume, settings, back to the levels, quit.
    if (GameObject* pause = links.pauseMenu) {
        Transform* pm = pause->transform();
        MakeButton("SettingsButton", pm, At({0.5f, 0.5f}, {0, -60}, {260, 60}), "SETTINGS", openSettings);
        Ref<GameObject> view(links.levelView);
        MakeButton("LevelsButton", pm, At({0.5f, 0.5f}, {0, -140}, {260, 60}), "LEVELS", [view] {
            // Returns from play to the level browser. The pause is left first and the open screens
            // closed; then the campaign and the map are reset, and the camera and controls go back
            // to the preview. The level view is shown last, once everything behind it is ready.
            if (GameManager* gm = GameManager::instance) gm->BackToGame();
            ModalScreen::CloseAll();
            // Nothing of the run stays: its panel goes, the structure stands afresh as the preview.
            if (CampaignManager* cm = CampaignManager::instance) {
                if (GameObject* hud = cm->playingCanvas.get()) hud->SetActive(false);
                // Cleared before the levels and the map are rebuilt, so that anything testing the
                // flag during the rebuild already finds the campaign over.
                cm->playingCampaign = false;
                cm->RegenerateLevels(-1);
            }
            if (MapManager* mm = MapManager::instance) mm->RecreateMap();
            if (PlayerController* pc = PlayerController::instance) pc->EnableMapPreviewCam();
            if (PlayerShooting* s = PlayerShooting::instance) s->PlaceModeOnly();
            if (MobileControls* mc = MobileControls::instance) mc->DisableControls();
            if (view) view->SetActive(true);
        });
        // Moves the existing button down to make room: SETTINGS is at -60, LEVELS at -140 and QUIT
        // at -220, 80 apart, which leaves gaps of 20 between buttons 60 high.
        if (Transform* quit = pm->Find("QuitButton"))
            if (auto* rt = quit->gameObject()->GetComponent<RectTransform>())
                rt->anchoredPosition = {0, -220};
    }

    // The level view: settings beside START, and START puts the player into play.
    if (GameObject* view = links.levelView) {
        MakeButton("SettingsButton", view->transform(), At({1.f, 0.f}, {-75, 28}, {120, 44}), "SETTINGS",
                   openSettings);
    }

    auto* desktop = links.player->GetComponent<DesktopControls>();
    // Escape on the level view: a small menu with the way out of the game.
    GameObject* menu = Widget("LevelMenu", links.interface->transform(), Fill());
    Panel(menu, Color{0.f, 0.f, 0.f, 0.6f});
    Transform* m = menu->transform();
    Label("Title", m, At({0.5f, 0.5f}, {0, 120}, {400, 60}), "DEMOLAB", 40.f);
    Ref<GameObject> menuRef(menu);
    MakeButton("BackButton", m, At({0.5f, 0.5f}, {0, 20}, {260, 60}), "BACK", [menuRef] {
        if (menuRef) menuRef->SetActive(false);
    });
    MakeButton("SettingsButton", m, At({0.5f, 0.5f}, {0, -60}, {260, 60}), "SETTINGS", openSettings);
    MakeButton("QuitButton", m, At({0.5f, 0.5f}, {0, -140}, {260, 60}), "QUIT", [] {
        if (GameManager* gm = GameManager::instance) gm->QuitGame();
    });
    menu->AddComponent<ModalScreen>();
    menu->SetActive(false);
    if (desktop) {
        // DesktopControls needs both: the level view to tell where the player is, and the menu to
        // open over it.
        desktop->levelView = links.levelView;
        desktop->levelMenu = menu;
        // The engine's counters are for developers: behind F3.
        // The player's figures (progress, best) on top, the developer's lines under them.
        if (GameObject* counters = Named(links.interface, "Counters")) {
            auto moveRows = [](Transform* t, float rows) {
                if (auto* rt = t->gameObject()->GetComponent<RectTransform>())
                    rt->anchoredPosition.y -= kCounterRow * rows;
            };
            for (const char* line : {"Phys", "Debris", "Blocks", "Frozen", "Combined"})
                if (Transform* t = counters->transform()->Find(line)) {
                    // The five developer lines each drop one row (22) and Best rises five (110),
                    // into the place they left under the first line. Adding or removing a line
                    // here means changing that 5 and the 7 rows of the open frame too.
                    moveRows(t, 1.f);
                    t->gameObject()->SetActive(false);
                    // Hidden now and collected, so that DesktopControls can switch the lines as a
                    // group.
                    desktop->debugPanel.push_back(t->gameObject());
                }
            if (Transform* best = counters->transform()->Find("Best")) moveRows(best, -5.f);
            // The frame holds two lines, or all seven with F3; its top edge stays put.
            if (auto* frame = counters->GetComponent<RectTransform>()) {
                // Taken once, while the frame still has its authored size, and reused for each
                // resize. If the frame is moved later, the next toggle puts it back under this
                // edge.
                const float top = frame->anchoredPosition.y + frame->sizeDelta.y * 0.5f;
                Ref<RectTransform> ref(frame);
                auto fit = [ref, top](bool all) {
                    if (RectTransform* f = ref.get()) {
                        // Two rows give 54 and seven give 164. With a centred pivot, a frame 164
                        // high at y = -100 has its top at -18; closed, it moves to -18 - 27 = -45
                        // and keeps that top.
                        f->sizeDelta.y = kCounterRow * (all ? 7.f : 2.f) + 10.f;
                        f->anchoredPosition.y = top - f->sizeDelta.y * 0.5f;
                    }
                };
                // Matches the developer lines hidden above, so frame and lines start in the same
                // closed state.
                fit(false);
                desktop->onDebugPanel = fit;
            }
        }
    }
}

namespace {

// A level started without the campaign: control goes to the player.
void EnterSandboxPlay(const Ref<GameObject>& levelView) {
    // The counterpart of the LEVELS button: screens close and the level view goes before the
    // camera leaves the preview and the controls come up. Each manager is optional, and a missing
    // one skips just its own step.
    ModalScreen::CloseAll();
    if (levelView) levelView->SetActive(false);
    if (PlayerController* pc = PlayerController::instance) pc->DisableMapPreviewCam();
    if (GameManager* gm = GameManager::instance) gm->EnablePlayerControls();
    if (PlayerShooting* s = PlayerShooting::instance) {
        s->PlaceModeOnly();
        // Called after PlaceModeOnly so that this is the mode the player starts in.
        s->ExplosionMode();
    }
    if (MobileControls* mc = MobileControls::instance) {
        mc->SpectatorMode();
        mc->StartPlacementCampaign();
        // The sandbox offers every weapon, timed ones among them.
        if (mc->detonateBtn) mc->detonateBtn->SetActive(true);
    }
}

}  // namespace

void ConnectSandboxStart(GameObject* mapManager, GameObject* levelView) {
    // Does nothing if the object is null or has no MapManager. Call it once per map manager: each
    // call adds another listener, and a second would run EnterSandboxPlay twice per start.
    auto* mm = mapManager ? mapManager->GetComponent<MapManager>() : nullptr;
    if (!mm) return;
    Ref<GameObject> view(levelView);
    mm->onStandaloneStart.AddListener([view] { EnterSandboxPlay(view); });
}

}  // namespace demolab
