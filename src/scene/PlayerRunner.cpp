// The runner's view of the player: scenario actions that fly, walk, look, jump and switch forms
// as the controls would, change settings through their on-screen controls, click on-screen
// controls through the UI event system; report sections "player" and "settings".
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>

#include <glm/geometric.hpp>

#include "common/RunnerHooks.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/TouchOnly.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UILayout.h"
#include "platform/ui/Widgets.h"
#include "player/CameraState.h"
#include "player/DesktopControls.h"
#include "player/MobileControls.h"
#include "player/PlayerConfig.h"
#include "player/PlayerController.h"
#include "scene/PlayerScene.h"

namespace demolab {

namespace {

// Turns scenario steps into calls on the player controller, the settings and the UI event system,
// and reads the resulting state back as JSON. Aim, move and look share one reader between their
// check and run functions, so both apply the same limits. Run functions look up the controller or
// the settings afresh on every call and fail with a message when they are missing. Press, type and
// scroll go through the same event system, so type relies on the focus an earlier press left
// there. No action or section exists until RegisterPlayerRunnerHooks has run.
constexpr float kJumpHoldSeconds = 0.25f;  // how long the scripted jump button stays down
constexpr double kMaxMoveSeconds = 3600.0;
constexpr double kMaxMoveKeys = 3.0;
constexpr double kMaxTurnDegrees = 3600.0;  // ten turns in one step
constexpr float kMinViewDistance = 1e-3f;   // m: a view needs a direction

nlohmann::json Vec(const Vector3& v) {
    return nlohmann::json::array({v.x, v.y, v.z});
}

// Searches the current scene when the static instance is not set. Null when there is no scene or
// no controller in it, so every caller tests the result.
PlayerController* Controller() {
    if (PlayerController::instance) return PlayerController::instance;
    Scene* s = Scene::Current();
    return s ? s->FindObjectOfType<PlayerController>(true) : nullptr;
}

// Null without a scene or a settings object: RunSetSetting then fails, while SettingsSection
// reports an empty object.
PlayerConfig* Config() {
    Scene* s = Scene::Current();
    return s ? s->FindObjectOfType<PlayerConfig>(true) : nullptr;
}

// ---------------------------------------------------------------- actions

Status ReadAim(const ScenarioStep& step, Vector3& from, Vector3& at) {
    if (Status s = step.ReadPoint("from", from); !s) return s;
    if (Status s = step.ReadPoint("look_at", at); !s) return s;
    // Two points 0.0005 m apart fall under the limit of 0.001 and are refused. The test sits in
    // the shared reader, so CheckAim catches it without needing a player.
    if (glm::length(at - from) < kMinViewDistance) return Fail("\"from\" and \"look_at\" must be apart");
    return Status();
}

Status CheckAim(const ScenarioStep& step) {
    Vector3 from(0.f), at(0.f);
    return ReadAim(step, from, at);
}

// Reads the step before looking for the controller, so a malformed step reports its own error and
// not a missing player.
Status RunAim(const ScenarioStep& step) {
    Vector3 from(0.f), at(0.f);
    if (Status s = ReadAim(step, from, at); !s) return s;
    PlayerController* pc = Controller();
    if (!pc) return Fail("there is no player controller");
    pc->PlaceViewpoint(from, at);
    return Status();
}

// 1 is a held key; Shift makes 3 of it.
Status ReadMove(const ScenarioStep& step, Vector3& keys, float& seconds) {
    if (Status s = step.ReadVector("vector", kMaxMoveKeys, keys); !s) return s;
    return step.ReadNumber("seconds", 0.0, kMaxMoveSeconds, seconds);
}

Status CheckMove(const ScenarioStep& step) {
    Vector3 keys(0.f);
    float seconds = 0.f;
    return ReadMove(step, keys, seconds);
}

// Hands the keys and the duration to the controller once; this function keeps no timer of its own.
Status RunMove(const ScenarioStep& step) {
    Vector3 keys(0.f);
    float seconds = 0.f;
    if (Status s = ReadMove(step, keys, seconds); !s) return s;
    PlayerController* pc = Controller();
    if (!pc) return Fail("there is no player controller");
    pc->HoldMove(keys, seconds);
    return Status();
}

// Both angles are turns in degrees relative to the current target, not absolute headings, which is
// why negative values are accepted.
Status ReadLook(const ScenarioStep& step, float& yaw, float& pitch) {
    if (Status s = step.ReadNumber("yaw", -kMaxTurnDegrees, kMaxTurnDegrees, yaw); !s) return s;
    return step.ReadNumber("pitch", -kMaxTurnDegrees, kMaxTurnDegrees, pitch);
}

Status CheckLook(const ScenarioStep& step) {
    float yaw = 0.f, pitch = 0.f;
    return ReadLook(step, yaw, pitch);
}

Status RunLook(const ScenarioStep& step) {
    float yaw = 0.f, pitch = 0.f;
    if (Status s = ReadLook(step, yaw, pitch); !s) return s;
    PlayerController* pc = Controller();
    if (!pc) return Fail("there is no player controller");
    if (!pc->enableControls)
        return Fail("the level preview is showing: there is no view to turn (start a level first)");
    // Added to the target state, not the interpolating one that PlayerSection reports, so a report
    // taken right after a look may still show the old angle. Nothing wraps here: a target yaw of
    // 350 turned by 20 becomes 370.
    pc->m_TargetCameraState.yaw += yaw;
    pc->m_TargetCameraState.pitch += pitch;
    return Status();
}

Status RunJump(const ScenarioStep&) {
    PlayerController* pc = Controller();
    if (!pc) return Fail("there is no player controller");
    pc->HoldJump(kJumpHoldSeconds);
    return Status();
}

Status RunForm(const ScenarioStep& step) {
    bool body = false;
    if (Status s = step.ReadBool("body", body); !s) return s;
    PlayerController* pc = Controller();
    if (!pc) return Fail("there is no player controller");
    if (!pc->enableControls)
        return Fail("the level preview is showing: start a level before choosing a form");
    // The step names the body while the controller takes the free camera, hence the negation:
    // "body": true calls UseFreeCam(false).
    pc->UseFreeCam(!body);
    return Status();
}

// A setting by its field name or its preference key.
struct SettingRef {
    // The pointers lead into the PlayerConfig passed to FindSetting and own nothing, so they are
    // good only as long as it lives. All three stay null when no setting matches.
    ConfigSlider* slider = nullptr;
    ConfigIntSlider* intSlider = nullptr;
    ConfigToggle* toggle = nullptr;
};

// Compares the name with each field name and with the item's own name. The field names are also
// the keys SettingsSection writes, so a key from the report can be used in set_setting. A new
// setting needs an entry here and a line there, with the same spelling.
SettingRef FindSetting(PlayerConfig& cfg, const std::string& name) {
    const std::pair<const char*, ConfigSlider*> sliders[] = {{"sensetivity", &cfg.sensetivity},
                                                             {"camSpeed", &cfg.camSpeed},
                                                             {"flamesParticles", &cfg.flamesParticles},
                                                             {"effectsVolume", &cfg.effectsVolume}};
    const std::pair<const char*, ConfigToggle*> toggles[] = {
        {"fpsLimit60", &cfg.fpsLimit60},           {"flammableAnimation", &cfg.flammableAnimation},
        {"freezeDebris", &cfg.freezeDebris},       {"combineDebris", &cfg.combineDebris},
        {"loweredGraphics", &cfg.loweredGraphics}, {"freeCamController", &cfg.freeCamController}};
    SettingRef r;
    for (auto& [field, item] : sliders)
        if (name == field || name == item->name) r.slider = item;
    for (auto& [field, item] : toggles)
        if (name == field || name == item->name) r.toggle = item;
    if (name == "debrisAmount" || name == cfg.debrisAmount.name) r.intSlider = &cfg.debrisAmount;
    return r;
}

// Can judge only the type of the value: whether the name exists, and whether it is a slider or a
// toggle, needs the live settings and is left to RunSetSetting.
Status CheckSetSetting(const ScenarioStep& step) {
    if (Status s = step.CheckText("name"); !s) return s;
    const JsonValue v = step.value()["value"];
    if (!v.isBool() && !v.Number().ok())
        return Fail("\"value\" must be a number (sliders) or true/false (toggles)");
    return Status();
}

Status RunSetSetting(const ScenarioStep& step) {
    PlayerConfig* cfg = Config();
    if (!cfg) return Fail("there is no settings screen");
    std::string name;
    if (Status s = step.ReadText("name", name); !s) return s;
    const SettingRef r = FindSetting(*cfg, name);
    const JsonValue v = step.value()["value"];
    // Through the on-screen control, as a player's change: stored, and applied at once.
    if (r.toggle) {
        const Result<bool> on = v.Bool();
        if (!on) return Fail("\"" + name + "\" is a toggle: \"value\" must be true or false");
        // The first attached toggle stands for the setting. The empty test must come first, since
        // front() on an empty vector is undefined; with no toggle attached, the setting's Changed
        // is called directly.
        Toggle* t = r.toggle->toggles.empty() ? nullptr : r.toggle->toggles.front().get();
        if (t)
            t->SetIsOn(on.value());
        else
            r.toggle->Changed(on.value());
        return Status();
    }
    const Result<double> number = v.Number();
    if (!number) return Fail("\"" + name + "\" is a slider: \"value\" must be a number");
    // Null either when no slider widget is attached or when the name matched nothing; the next
    // line tells the two apart.
    Slider* s = r.slider ? r.slider->slider.get() : r.intSlider ? r.intSlider->slider.get() : nullptr;
    // Must stay ahead of the last branch below, which uses r.intSlider without testing it.
    if (!r.slider && !r.intSlider) return Fail("there is no setting \"" + name + "\"");
    const float value = static_cast<float>(number.value());
    if (s) {
        // The range belongs to the widget, so it can be tested only on this path. Both ends are
        // allowed: with a range of 0 to 1, a value of 1 passes and 1.2 is refused with the limits
        // in the message.
        if (value < s->minValue || value > s->maxValue)
            return Fail("\"" + name + "\" goes from " + std::to_string(s->minValue) + " to " +
                        std::to_string(s->maxValue));
        s->SetValue(value);
    } else if (r.slider) {
        r.slider->Changed(value);
    } else {
        r.intSlider->Changed(value);
    }
    return Status();
}

// The runner's own event system when no window made one.
UIEventSystem& Events() {
    static std::unique_ptr<UIEventSystem> own;
    // Asked on every call, so an event system that becomes current later takes over from the
    // runner's own.
    if (UIEventSystem* cur = UIEventSystem::current()) return *cur;
    // Reached whenever no system is current; the assignment destroys any earlier one made here.
    // Don't keep the returned reference across frames.
    own = std::make_unique<UIEventSystem>();
    return *own;
}

// Takes its arguments by value because it resumes after RunPress has returned.
Routine ReleaseNextFrame(UIEventSystem* events, int pointer, Vector2 at) {
    co_await NextFrame();
    // The system may have been replaced or destroyed during the wait, so the pointer is only
    // compared until it proves to be the current one. Otherwise the release is dropped.
    if (events == UIEventSystem::current()) events->PointerUp(pointer, at);
}

constexpr int kScenarioPointer = 90;  // a finger of its own, apart from the mouse and real touches

// Finds an active object by exact name, or null. Within a canvas the draw order is walked
// backwards, so the one drawn last wins among duplicates: in the order Play, Panel, Play the
// second Play is returned. The first canvas with a match ends the search.
GameObject* FindControl(const std::string& name) {
    for (Canvas* c : UIEventSystem::CanvasesInOrder()) {
        std::vector<GameObject*> order;
        UIEventSystem::CollectDrawOrder(c->gameObject(), order);
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            if ((*it)->name() == name && (*it)->activeInHierarchy()) return *it;
    }
    return nullptr;
}

Status RunPress(const ScenarioStep& step) {
    std::string name;
    if (Status s = step.ReadText("widget", name); !s) return s;
    // Set before the lookup, and it stays set even if the press then fails.
    TouchOnly::touchSeen = true;  // a scripted press is a finger's: the touch controls are up
    GameObject* go = FindControl(name);
    if (!go) return Fail("there is no on-screen control \"" + name + "\" showing");
    UIEventSystem& events = Events();
    const Vector2 at = UILayout::ScreenRect(go->transform(), events.screenSize()).center();
    // Asks what a finger at the centre would really hit. A hit on a descendant, such as a button's
    // label, counts as the control; anything else means it is covered, and the press fails without
    // sending an event.
    GameObject* hit = events.Raycast(at);
    if (!hit || !hit->transform()->IsChildOf(go->transform()))
        return Fail("the on-screen control \"" + name + "\" is covered by \"" +
                    (hit ? hit->name() : "nothing") + "\"");
    // The controller carries the routine that releases the pointer. Without a controller, down and
    // up are sent within this same call.
    events.PointerDown(kScenarioPointer, at);
    // Released on the next frame, so a held control (jump) is held for one frame, as a tap.
    if (PlayerController* pc = Controller())
        pc->StartRoutine(ReleaseNextFrame(&events, kScenarioPointer, at));
    else
        events.PointerUp(kScenarioPointer, at);
    return Status();
}

// Text typed into the field being edited (a `press` on it focuses it), as the window's text
// events bring it; `enter` (optional) ends the edit as the Enter key does.
Status RunType(const ScenarioStep& step) {
    std::string text;
    if (Status s = step.ReadText("text", text); !s) return s;
    bool enter = false;
    if (step.Has("enter"))
        if (Status s = step.ReadBool("enter", enter); !s) return s;
    UIEventSystem& events = Events();
    // Tested before any text is sent, so a step without a focused field fails and does not pass
    // silently.
    if (!events.focusedField()) return Fail("no text field is being edited: press one first");
    events.TextInput(text);
    // Sent after the text, so the edit ends with the new text already in the field.
    if (enter) events.KeyDown(UIKey::Enter);
    return Status();
}

// The mouse wheel over a control (a list scrolls): `lines` up (positive) or down.
Status RunScroll(const ScenarioStep& step) {
    std::string name;
    if (Status s = step.ReadText("widget", name); !s) return s;
    double lines = 0.0;
    // The same limits as in the check registered for "scroll"; change both together.
    if (Status s = step.ReadNumber("lines", -100.0, 100.0, lines); !s) return s;
    GameObject* go = FindControl(name);
    if (!go) return Fail("there is no on-screen control \"" + name + "\" showing");
    UIEventSystem& events = Events();
    const Vector2 at = UILayout::ScreenRect(go->transform(), events.screenSize()).center();
    // Only the centre point and the wheel movement are passed on. There is no covering test as in
    // RunPress.
    events.Scroll(at, {0.f, static_cast<float>(lines)});
    return Status();
}

// ---------------------------------------------------------------- report

nlohmann::json PlayerSection() {
    // Keys appear only when they apply, so a reader of the report must expect missing ones;
    // without a controller the object is empty.
    nlohmann::json j = nlohmann::json::object();
    PlayerController* pc = Controller();
    if (!pc) return j;
    j["form"] = pc->formName();
    // With the controls off, the preview camera is the view if there is one; in all other cases
    // the controller's fire transform is.
    Transform* cam =
        !pc->enableControls && pc->mapPreviewCam ? pc->mapPreviewCam->transform() : pc->getFireTransform();
    j["position"] = Vec(cam->position());
    if (pc->enableControls) {
        j["yaw"] = pc->m_InterpolatingCameraState.yaw;
        j["pitch"] = pc->m_InterpolatingCameraState.pitch;
        // The goal of the smoothed motion; compared with "position" it shows how far the view
        // still has to travel.
        j["target_position"] = Vec(pc->m_TargetCameraState.position());
    } else {
        // No interpolated state is used here, so the angles come from the camera's rotation: y is
        // the yaw and x the pitch.
        const Vector3 e = EulerAnglesOf(cam->rotation());
        j["yaw"] = e.y;
        j["pitch"] = e.x;
    }
    if (pc->usePhysicsBody && pc->enableControls) {
        // The rigidbody may be missing even in body form; "grounded" is still written then.
        if (Rigidbody* rb = pc->physRB.get()) {
            j["body_position"] = Vec(rb->position());
            j["velocity"] = Vec(rb->velocity());
        }
        j["grounded"] = pc->PlayerIsGrounded();
    }
    // These two are what the controller holds, while the settings section shows the values in
    // PlayerConfig.
    j["sensitivity"] = pc->rotationSens;
    j["camera_speed"] = pc->boost;
    if (auto* d = pc->GetComponent<DesktopControls>()) j["cursor_captured"] = d->captured();
    if (MobileControls* mc = MobileControls::instance) j["controls"] = mc->layoutName();
    return j;
}

// Reads the stored values, not the widgets, so it works when no control is attached.
nlohmann::json SettingsSection() {
    nlohmann::json j = nlohmann::json::object();
    PlayerConfig* cfg = Config();
    if (!cfg) return j;
    j["sensetivity"] = cfg->sensetivity.value;
    j["camSpeed"] = cfg->camSpeed.value;
    j["flamesParticles"] = cfg->flamesParticles.value;
    j["debrisAmount"] = cfg->debrisAmount.value;
    j["effectsVolume"] = cfg->effectsVolume.value;
    j["fpsLimit60"] = cfg->fpsLimit60.value;
    j["flammableAnimation"] = cfg->flammableAnimation.value;
    j["freezeDebris"] = cfg->freezeDebris.value;
    j["combineDebris"] = cfg->combineDebris.value;
    j["loweredGraphics"] = cfg->loweredGraphics.value;
    j["freeCamController"] = cfg->freeCamController.value;
    return j;
}

}  // namespace

void RegisterPlayerRunnerHooks() {
    // The target is "look_at": "at" is the step's time.
    RegisterScenarioAction("aim", {"from", "look_at"}, RunAim, CheckAim);
    RegisterScenarioAction("move", {"vector", "seconds"}, RunMove, CheckMove);
    RegisterScenarioAction("look", {"yaw", "pitch"}, RunLook, CheckLook);
    RegisterScenarioAction("jump", {}, RunJump);
    RegisterScenarioAction("form", {"body"}, RunForm,
                           [](const ScenarioStep& step) { return step.CheckBool("body"); });
    RegisterScenarioAction("set_setting", {"name", "value"}, RunSetSetting, CheckSetSetting);
    RegisterScenarioAction("press", {"widget"}, RunPress,
                           [](const ScenarioStep& step) { return step.CheckText("widget"); });
    // Only "text" is listed here; "enter" is optional, so the check looks at it only when the step
    // has it, as RunType does.
    RegisterScenarioAction("type", {"text"}, RunType, [](const ScenarioStep& step) {
        if (Status s = step.CheckText("text"); !s) return s;
        return step.Has("enter") ? step.CheckBool("enter") : Status();
    });
    RegisterScenarioAction("scroll", {"widget", "lines"}, RunScroll, [](const ScenarioStep& step) {
        if (Status s = step.CheckText("widget"); !s) return s;
        return step.CheckNumber("lines", -100.0, 100.0);
    });
    RegisterReportSection("player", PlayerSection);
    RegisterReportSection("settings", SettingsSection);
}

}  // namespace demolab
