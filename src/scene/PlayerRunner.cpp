// The runner's view of the player: scenario actions that fly, walk, look, jump and switch forms
// as the controls would, change settings through their on-screen controls, click on-screen
// controls through the UI event system; report sections "player" and "settings".
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>

#include <glm/geometric.hpp>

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
#include "scene/RunnerRegistry.h"

namespace demolab {

namespace {

constexpr float kJumpHoldSeconds = 0.25f;  // how long the scripted jump button stays down
constexpr double kMaxMoveSeconds = 3600.0;
constexpr double kMaxMoveKeys = 3.0;
constexpr double kMaxPosition = 1e6;       // m: far beyond any level, well inside a float
constexpr float kMinViewDistance = 1e-3f;  // m: a view needs a direction

nlohmann::json Vec(const Vector3& v) {
    return nlohmann::json::array({v.x, v.y, v.z});
}

PlayerController* Controller() {
    if (PlayerController::instance) return PlayerController::instance;
    Scene* s = Scene::Current();
    return s ? s->FindObjectOfType<PlayerController>(true) : nullptr;
}

PlayerConfig* Config() {
    Scene* s = Scene::Current();
    return s ? s->FindObjectOfType<PlayerConfig>(true) : nullptr;
}

// ---------------------------------------------------------------- actions

Status CheckAim(const nlohmann::json& step) {
    Vector3 a(0.f), b(0.f);
    if (Status s = ReadVector(step, "from", kMaxPosition, a); !s) return s;
    if (Status s = ReadVector(step, "look_at", kMaxPosition, b); !s) return s;
    if (glm::length(b - a) < kMinViewDistance) return Fail("\"from\" and \"look_at\" must be apart");
    return Status();
}

Status RunAim(const nlohmann::json& step) {
    Vector3 from(0.f), at(0.f);
    if (Status s = CheckAim(step); !s) return s;
    if (Status s = ReadVector(step, "from", kMaxPosition, from); !s) return s;
    if (Status s = ReadVector(step, "look_at", kMaxPosition, at); !s) return s;
    PlayerController* pc = Controller();
    if (!pc) return Fail("there is no player controller");
    pc->PlaceViewpoint(from, at);
    return Status();
}

Status CheckMove(const nlohmann::json& step) {
    // 1 is a held key; Shift makes 3 of it.
    if (Status s = CheckVector(step, "vector", kMaxMoveKeys); !s) return s;
    return CheckNumber(step, "seconds", 0.0, kMaxMoveSeconds);
}

Status RunMove(const nlohmann::json& step) {
    Vector3 v(0.f);
    if (Status s = ReadVector(step, "vector", kMaxMoveKeys, v); !s) return s;
    PlayerController* pc = Controller();
    if (!pc) return Fail("there is no player controller");
    pc->HoldMove(v, step["seconds"].get<float>());
    return Status();
}

Status CheckLook(const nlohmann::json& step) {
    if (Status s = CheckNumber(step, "yaw", -3600.0, 3600.0); !s) return s;
    return CheckNumber(step, "pitch", -3600.0, 3600.0);
}

Status RunLook(const nlohmann::json& step) {
    PlayerController* pc = Controller();
    if (!pc) return Fail("there is no player controller");
    if (!pc->enableControls)
        return Fail("the level preview is showing: there is no view to turn (start a level first)");
    pc->m_TargetCameraState.yaw += step["yaw"].get<float>();
    pc->m_TargetCameraState.pitch += step["pitch"].get<float>();
    return Status();
}

Status RunJump(const nlohmann::json&) {
    PlayerController* pc = Controller();
    if (!pc) return Fail("there is no player controller");
    pc->HoldJump(kJumpHoldSeconds);
    return Status();
}

Status RunForm(const nlohmann::json& step) {
    PlayerController* pc = Controller();
    if (!pc) return Fail("there is no player controller");
    if (!pc->enableControls)
        return Fail("the level preview is showing: start a level before choosing a form");
    pc->UseFreeCam(!step["body"].get<bool>());
    return Status();
}

// A setting by its field name or its preference key.
struct SettingRef {
    ConfigSlider* slider = nullptr;
    ConfigIntSlider* intSlider = nullptr;
    ConfigToggle* toggle = nullptr;
};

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

Status CheckSetSetting(const nlohmann::json& step) {
    if (Status s = CheckString(step, "name"); !s) return s;
    const auto& v = step["value"];
    if (!v.is_boolean() && !(v.is_number() && std::isfinite(v.get<double>())))
        return Fail("\"value\" must be a number (sliders) or true/false (toggles)");
    return Status();
}

Status RunSetSetting(const nlohmann::json& step) {
    PlayerConfig* cfg = Config();
    if (!cfg) return Fail("there is no settings screen");
    const std::string name = step["name"].get<std::string>();
    const SettingRef r = FindSetting(*cfg, name);
    const auto& v = step["value"];
    // Through the on-screen control, as a player's change: stored, and applied at once.
    if (r.toggle) {
        if (!v.is_boolean()) return Fail("\"" + name + "\" is a toggle: \"value\" must be true or false");
        Toggle* t = r.toggle->toggles.empty() ? nullptr : r.toggle->toggles.front().get();
        if (t)
            t->SetIsOn(v.get<bool>());
        else
            r.toggle->Changed(v.get<bool>());
        return Status();
    }
    if (!v.is_number()) return Fail("\"" + name + "\" is a slider: \"value\" must be a number");
    Slider* s = r.slider ? r.slider->slider.get() : r.intSlider ? r.intSlider->slider.get() : nullptr;
    if (!r.slider && !r.intSlider) return Fail("there is no setting \"" + name + "\"");
    const float value = v.get<float>();
    if (s) {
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
    if (UIEventSystem* cur = UIEventSystem::current()) return *cur;
    own = std::make_unique<UIEventSystem>();
    return *own;
}

Routine ReleaseNextFrame(UIEventSystem* events, int pointer, Vector2 at) {
    co_await NextFrame();
    if (events == UIEventSystem::current()) events->PointerUp(pointer, at);
}

constexpr int kScenarioPointer = 90;  // a finger of its own, apart from the mouse and real touches

GameObject* FindControl(const std::string& name) {
    for (Canvas* c : UIEventSystem::CanvasesInOrder()) {
        std::vector<GameObject*> order;
        UIEventSystem::CollectDrawOrder(c->gameObject(), order);
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            if ((*it)->name() == name && (*it)->activeInHierarchy()) return *it;
    }
    return nullptr;
}

Status RunPress(const nlohmann::json& step) {
    const std::string name = step["widget"].get<std::string>();
    TouchOnly::touchSeen = true;  // a scripted press is a finger's: the touch controls are up
    GameObject* go = FindControl(name);
    if (!go) return Fail("there is no on-screen control \"" + name + "\" showing");
    UIEventSystem& events = Events();
    const Vector2 at = UILayout::ScreenRect(go->transform(), events.screenSize()).center();
    GameObject* hit = events.Raycast(at);
    if (!hit || !hit->transform()->IsChildOf(go->transform()))
        return Fail("the on-screen control \"" + name + "\" is covered by \"" +
                    (hit ? hit->name() : "nothing") + "\"");
    events.PointerDown(kScenarioPointer, at);
    // Released on the next frame, so a held control (jump) is held for one frame, as a tap.
    if (PlayerController* pc = Controller())
        pc->StartRoutine(ReleaseNextFrame(&events, kScenarioPointer, at));
    else
        events.PointerUp(kScenarioPointer, at);
    return Status();
}

// The mouse wheel over a control (a list scrolls): `lines` up (positive) or down.
Status RunScroll(const nlohmann::json& step) {
    const std::string name = step["widget"].get<std::string>();
    GameObject* go = FindControl(name);
    if (!go) return Fail("there is no on-screen control \"" + name + "\" showing");
    UIEventSystem& events = Events();
    const Vector2 at = UILayout::ScreenRect(go->transform(), events.screenSize()).center();
    events.Scroll(at, {0.f, static_cast<float>(step["lines"].get<double>())});
    return Status();
}

// ---------------------------------------------------------------- report

nlohmann::json PlayerSection() {
    nlohmann::json j = nlohmann::json::object();
    PlayerController* pc = Controller();
    if (!pc) return j;
    j["form"] = pc->formName();
    Transform* cam =
        !pc->enableControls && pc->mapPreviewCam ? pc->mapPreviewCam->transform() : pc->getFireTransform();
    j["position"] = Vec(cam->position());
    if (pc->enableControls) {
        j["yaw"] = pc->m_InterpolatingCameraState.yaw;
        j["pitch"] = pc->m_InterpolatingCameraState.pitch;
        j["target_position"] = Vec(pc->m_TargetCameraState.position());
    } else {
        const Vector3 e = EulerAnglesOf(cam->rotation());
        j["yaw"] = e.y;
        j["pitch"] = e.x;
    }
    if (pc->usePhysicsBody && pc->enableControls) {
        if (Rigidbody* rb = pc->physRB.get()) {
            j["body_position"] = Vec(rb->position());
            j["velocity"] = Vec(rb->velocity());
        }
        j["grounded"] = pc->PlayerIsGrounded();
    }
    j["sensitivity"] = pc->rotationSens;
    j["camera_speed"] = pc->boost;
    if (auto* d = pc->GetComponent<DesktopControls>()) j["cursor_captured"] = d->captured();
    if (MobileControls* mc = MobileControls::instance) j["controls"] = mc->layoutName();
    return j;
}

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
                           [](const nlohmann::json& step) { return CheckBool(step, "body"); });
    RegisterScenarioAction("set_setting", {"name", "value"}, RunSetSetting, CheckSetSetting);
    RegisterScenarioAction("press", {"widget"}, RunPress,
                           [](const nlohmann::json& step) { return CheckString(step, "widget"); });
    RegisterScenarioAction("scroll", {"widget", "lines"}, RunScroll, [](const nlohmann::json& step) {
        if (Status s = CheckString(step, "widget"); !s) return s;
        return CheckNumber(step, "lines", -100.0, 100.0);
    });
    RegisterReportSection("player", PlayerSection);
    RegisterReportSection("settings", SettingsSection);
}

}  // namespace demolab
