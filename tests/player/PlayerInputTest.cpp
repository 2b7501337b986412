// The action-map wrapper, the custom composite and the game's on-screen stick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/Widgets.h"
#include "player/CustomComposite.h"
#include "player/PlayerInputActions.h"
#include "player/VariableJoystick.h"
#include "prefs/TempPrefs.h"
#include "weapons/PlayerShooting.h"

using namespace demolab;
using demolab::testing::TempPrefs;

namespace {

// The input system and the clock are shared by the whole process, so each test starts from a
// reset. Input is reset again afterwards, so no key left down or event still queued reaches the
// next test.
struct InputTest : ::testing::Test {
    void SetUp() override {
        Time::Reset();
        InputSystem::Reset();
    }
    void TearDown() override { InputSystem::Reset(); }
};

// Keeps each callback as "<action> <phase>" in arrival order, so a test can compare a whole
// sequence at once. The four overrides suffice because the interface gives its other callbacks
// default bodies.
struct Recorder : PlayerInputActions::IPlayerActions {
    std::vector<std::string> seen;
    void OnMove(const InputAction::CallbackContext& c) override { Note("Move", c); }
    void OnJump(const InputAction::CallbackContext& c) override { Note("Jump", c); }
    void OnCrouch(const InputAction::CallbackContext& c) override { Note("Crouch", c); }
    void OnSpeedUp(const InputAction::CallbackContext& c) override { Note("SpeedUp", c); }
    void Note(const char* a, const InputAction::CallbackContext& c) {
        // The phases are tried in turn, and whatever is neither started nor performed is written
        // as canceled.
        seen.push_back(std::string(a) + (c.started()     ? " started"
                                         : c.performed() ? " performed"
                                                         : " canceled"));
    }
};

TEST_F(InputTest, EachWrapperHasItsOwnCopyOfTheNineActions) {
    PlayerInputActions a, b;
    auto pa = a.Player();
    for (InputAction* act : {pa.Move(), pa.Elevate(), pa.SpeedUp(), pa.RotationX(), pa.RotationY(),
                             pa.Shoot(), pa.AlternativeShoot(), pa.Crouch(), pa.Jump()})
        ASSERT_NE(act, nullptr);
    EXPECT_NE(pa.Jump(), b.Player().Jump());
    ASSERT_NE(a.KeyboardScheme(), nullptr);
    EXPECT_EQ(a.KeyboardScheme()->bindingGroup, "Keyboard");
    EXPECT_EQ(a.GamePadScheme()->name, "GamePad");
    EXPECT_EQ(a.KeyboardScheme(), a.KeyboardScheme());  // cached

    // Enabling one copy leaves the other alone.
    a.Enable();
    // Queued events act on the actions at the next Update. Both wrappers see the same Space press,
    // so the difference between them can come only from a being enabled and b not.
    InputSystem::QueueKey(Key::Space, true);
    InputSystem::Update();
    EXPECT_TRUE(pa.Jump()->IsPressed());
    EXPECT_FALSE(b.Player().Jump()->IsPressed());
    EXPECT_FALSE(b.enabled());

    // One callback object receives the events of every action.
    Recorder rec;
    // Space is still held when the recorder is attached, so the start of that jump is not recorded
    // and the first entry is its cancel.
    pa.SetCallbacks(&rec);
    InputSystem::QueueKey(Key::Space, false);
    InputSystem::QueueKey(Key::LeftCtrl, true);
    InputSystem::Update();
    // SpeedUp passes every change straight through: performed without a start.
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"Jump canceled", "SpeedUp performed", "Crouch started",
                                                  "Crouch performed"}));
    // rec is destroyed before a, being declared later, so the wrapper must let go of the pointer
    // first.
    pa.SetCallbacks(nullptr);
    a.Disable();
}

TEST_F(InputTest, AnAssetWithoutThePlayerMapIsReportedAndReadsAsNoActions) {
    // Capturing starts before the wrapper is built, so the message is caught whether it is logged
    // while loading or at a later call.
    LogCapture log;
    PlayerInputActions bad(R"({"name": "X", "maps": [{"name": "Other", "actions": [], "bindings": []}]})",
                           "bad.json");
    EXPECT_EQ(bad.Player().Move(), nullptr);
    EXPECT_EQ(bad.KeyboardScheme(), nullptr);
    bad.Enable();  // harmless
    EXPECT_TRUE(log.Contains("Input asset \"bad.json\" has no action map \"Player\""));
}

TEST_F(InputTest, TheCustomCompositeScalesTheStickByTheMultiplierAndItsFactor) {
    // Comes before the asset is loaded, because a binding path in the JSON refers to
    // CustomComposite by name.
    CustomComposite::Initialize();
    const char* json = R"json({"name": "T", "maps": [{"name": "Player", "actions": [
        {"name": "Look", "type": "Value", "expectedControlType": "Vector2"}],
      "bindings": [
        {"name": "c", "path": "CustomComposite(scaleFactor=2)", "action": "Look", "isComposite": true},
        {"name": "stick", "path": "<Gamepad>/rightStick", "action": "Look", "isPartOfComposite": true},
        {"name": "stick", "path": "<Gamepad>/leftStick", "action": "Look", "isPartOfComposite": true},
        {"name": "multiplier", "path": "<Gamepad>/rightTrigger", "action": "Look", "isPartOfComposite": true}]}]})json";
    auto asset = InputActionAsset::FromJson(json, "custom.json");
    // A path or part that failed to load is caught here, rather than showing up below as a
    // puzzling value.
    ASSERT_EQ(asset->loadProblems(), 0);
    InputAction* look = asset->FindAction("Look");
    asset->Enable();
    InputSystem::QueueGamepadConnected(true);
    InputSystem::QueueGamepadStick(GamepadStick::Right, {0.5f, -0.25f});
    // The lengths are about 0.56 for the right stick and 0.14 for the left, so the result must
    // come from the right one alone, not from a sum.
    InputSystem::QueueGamepadStick(GamepadStick::Left, {0.1f, 0.1f});  // the larger stick wins
    InputSystem::QueueGamepadTrigger(GamepadTrigger::Right, 0.75f);
    InputSystem::Update();
    const Vector2 v = look->ReadValue<Vector2>();
    // 0.5 * 0.75 * 2 gives 0.75 here, and y gives -0.375: the trigger scales both axes and the
    // sign is kept.
    EXPECT_NEAR(v.x, 0.5f * 0.75f * 2.f, 1e-5f);
    EXPECT_NEAR(v.y, -0.25f * 0.75f * 2.f, 1e-5f);
}

struct StickTest : InputTest {
    // A stick in a 200x200 area at the screen's lower-left; its background is 100 across.
    VariableJoystick* Build(bool shoot, Vector2 bgAt = {100.f, 100.f}) {
        events.SetScreenSize({1280, 720});
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* area = GameObject::Create("Stick", canvas->transform());
        auto* rt = area->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0.f, 0.f};
        rt->pivot = {0.f, 0.f};
        rt->sizeDelta = {200.f, 200.f};
        // Alpha 0 draws nothing, yet the image gives the area a surface that pointer events can
        // hit.
        area->AddComponent<Image>()->color = Color{1, 1, 1, 0};
        auto* js = area->AddComponent<VariableJoystick>();
        GameObject* bg = GameObject::Create("Bg", area->transform());
        auto* brt = bg->AddComponent<RectTransform>();
        brt->anchorMin = brt->anchorMax = {0.f, 0.f};
        brt->anchoredPosition = bgAt;
        brt->sizeDelta = {100.f, 100.f};
        GameObject* handle = GameObject::Create("Handle", bg->transform());
        handle->AddComponent<RectTransform>()->sizeDelta = {40.f, 40.f};
        GameObject* arrows = GameObject::Create("Arrows", bg->transform());
        js->background = brt;
        js->handle = handle->GetComponent<RectTransform>();
        js->buttonsObj = arrows;
        js->shootType = shoot;
        js->deadZone = 0.1f;
        // The first tick must follow the assignments above: the stick's start-up picks its mode
        // and may move the background, and the tests read the results straight after Build.
        scene.Tick(1.f / 60.f);
        return js;
    }
    // Members are destroyed in reverse order, so the temporary preferences outlast the scene and
    // its components.
    TempPrefs prefs;
    Scene scene;
    UIEventSystem events;
};

TEST_F(StickTest, ButtonModeSnapsToFourDirectionsAndTheDeadZoneStaysStill) {
    VariableJoystick* js = Build(false);
    js->SetButsControl(true);
    EXPECT_TRUE(js->buttonsObj->activeSelf());
    EXPECT_FALSE(js->handle->gameObject()->activeSelf());
    js->SetModeByInt(0);  // fixed: the background stays where it is, centred at (100, 100)
    // drag is the offset in pixels from the centre. The longer axis decides the direction: (34,
    // 36) reads as up, (-40, 30) as left. (2, 2) is only 0.04 of the 50-pixel radius on each axis,
    // about 0.06 in length, under the 0.1 dead zone.
    struct Case {
        Vector2 drag;
        Vector2 out;
    } cases[] = {{{40, 10}, {1, 0}},   {{-40, 30}, {-1, 0}}, {{30, 40}, {0, 1}},
                 {{10, -45}, {0, -1}}, {{34, 36}, {0, 1}},   {{2, 2}, {0, 0}}};
    for (const Case& c : cases) {
        events.PointerDown(0, {100, 100});
        events.PointerMove(0, Vector2(100, 100) + c.drag);
        EXPECT_EQ(js->Direction(), c.out) << c.drag.x << "," << c.drag.y;
        events.PointerUp(0, Vector2(100, 100) + c.drag);
        EXPECT_EQ(js->Direction(), Vector2(0.f));
    }
    js->SetButsControl(false);
    events.PointerDown(0, {100, 100});
    events.PointerMove(0, {130, 110});
    // Without button mode the value is analogue: the offset over the radius, 30 / 50 = 0.6 and 10
    // / 50 = 0.2.
    EXPECT_NEAR(js->Direction().x, 0.6f, 1e-4f);
    EXPECT_NEAR(js->Direction().y, 0.2f, 1e-4f);
    events.PointerUp(0, {130, 110});
}

TEST_F(StickTest, TheMovementStickStartsDynamicAndStoresItsMode) {
    // 0 is the number of the fixed mode, so ending up Dynamic shows that start-up overrides the
    // stored choice for this stick and writes 2 back.
    PreferenceStore::SetInt("JostType", 0);
    VariableJoystick* js = Build(false);
    EXPECT_EQ(js->joystickType, JoystickType::Dynamic);
    EXPECT_EQ(PreferenceStore::GetInt("JostType", -1), 2);
    // An unknown number falls back to Fixed, but the number itself is stored unchanged.
    js->SetModeByInt(7);
    EXPECT_EQ(js->joystickType, JoystickType::Fixed);
    EXPECT_EQ(PreferenceStore::GetInt("JostType", -1), 7);
}

TEST_F(StickTest, AnUnplacedFixedStickRestsAtTheDefaultPosition) {
    // (5, 120) counts as unplaced, and both coordinates are then replaced, the 120 included.
    VariableJoystick* js = Build(true, {5.f, 120.f});
    EXPECT_EQ(js->joystickType, JoystickType::Fixed);
    EXPECT_EQ(js->background->anchoredPosition, Vector2(190.f, 190.f));
    EXPECT_FALSE(PreferenceStore::HasKey("JostType"));  // the fire stick keeps its own mode
}

TEST_F(StickTest, LiftingTheFireStickAlwaysFiresOnceMore) {
    GameObject* shooter = GameObject::Create("Shooter");
    auto* shooting = shooter->AddComponent<PlayerShooting>();
    VariableJoystick* js = Build(true);
    // Set after Build, whose tick also runs the shooter, so that start-up cannot overwrite it.
    shooting->canShoot = false;         // reloading
    events.PointerDown(0, {100, 100});  // a touch that never leaves the centre
    // No tick runs between press and release, so the shot comes from the pointer events themselves
    // and not from a per-frame update.
    events.PointerUp(0, {100, 100});
    EXPECT_EQ(shooting->shotsFired, 1u);
    EXPECT_TRUE(shooting->canShoot);  // no weapon to fire: nothing left, so no reload runs
    // In edit mode (a level being viewed) nothing fires.
    shooting->PlaceModeOnly();
    events.PointerDown(0, {100, 100});
    events.PointerUp(0, {100, 100});
    // canShoot was true again before this touch, so it is the edit mode and not a reload that
    // holds the count at 1.
    EXPECT_EQ(shooting->shotsFired, 1u);
    (void)js;
}

}  // namespace
