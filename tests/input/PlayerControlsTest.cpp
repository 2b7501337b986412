// The game's control asset driven by injected keyboard, mouse and gamepad input.
#include <cmath>

#include "InputTestSupport.h"
#include "platform/core/Log.h"

using namespace demolab;

namespace {

using ControlsTest = InputFixture;

// The tolerance is there because normalised components such as 0.7071 come out of a square root
// and need not match to the last bit.
void ExpectVec(Vector2 got, Vector2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
}

TEST_F(ControlsTest, AssetHasTheNineActionsAndBothSchemes) {
    EXPECT_EQ(asset->loadProblems(), 0);
    EXPECT_EQ(asset->name(), "PlayerInputActions");
    std::vector<std::string> names;
    for (auto& a : player->actions()) names.push_back(a->name());
    // Vector equality compares order as well as content, so moving an action within the asset
    // fails here just as renaming one does.
    EXPECT_EQ(names, (std::vector<std::string>{"Move", "Elevate", "SpeedUp", "RotationX", "RotationY",
                                               "Shoot", "AlternativeShoot", "Crouch", "Jump"}));
    // An assertion that ends the test, because the lines below index schemes 0 and 1 directly.
    ASSERT_EQ(asset->controlSchemes().size(), 2u);
    EXPECT_EQ(asset->FindControlSchemeIndex("Keyboard"), 0);
    EXPECT_EQ(asset->FindControlSchemeIndex("GamePad"), 1);
    EXPECT_EQ(asset->controlSchemes()[1].bindingGroup, "GamePad");
    EXPECT_EQ(asset->controlSchemes()[0].devices.size(), 2u);
    // The copy in the content folder is the same asset.
    auto fromFile = InputActionAsset::LoadFromContent("input/DemolabControls.json");
    EXPECT_EQ(fromFile->loadProblems(), 0);
    EXPECT_NE(fromFile->FindAction("Player/Jump"), nullptr);
}

TEST_F(ControlsTest, KeyboardMoveIsNormalisedAndTheStickPassesItsAnalogueValue) {
    // W and D together give (1, 1), whose length is the square root of 2. Dividing by it leaves 1
    // / 1.4142 = 0.7071 on each axis, which equals sqrt(0.5).
    const float d = std::sqrt(0.5f);
    struct Case {
        std::vector<Key> keys;
        Vector2 stick;
        Vector2 move;
    } cases[] = {
        {{Key::W}, {0, 0}, {0, 1}},
        {{Key::W, Key::D}, {0, 0}, {d, d}},
        {{Key::S, Key::A}, {0, 0}, {-d, -d}},
        {{Key::W, Key::S}, {0, 0}, {0, 0}},
        {{Key::A, Key::D, Key::W}, {0, 0}, {0, 1}},
        {{}, {0.3f, -0.4f}, {0.3f, -0.4f}},
        {{}, {0.1f, 0.05f}, {0.1f, 0.05f}},
        {{Key::W}, {0.3f, 0.f}, {0, 1}},  // the larger input drives the action
    };
    InputAction* move = Action("Move");
    // Each row sets its keys and stick in one frame, then releases everything and expects zero.
    // Without that second half a held key or a tilted stick would leak into the next row.
    for (const Case& c : cases) {
        for (Key k : c.keys) InputSystem::QueueKey(k, true);
        // Queued for the keyboard rows too, where it is (0, 0). Both sources therefore have a
        // known state in each row, which the last row needs: W at length 1 beats a stick at 0.3.
        InputSystem::QueueGamepadStick(GamepadStick::Left, c.stick);
        InputSystem::Update();
        ExpectVec(move->ReadValue<Vector2>(), c.move);
        InputSystem::QueueReleaseAll();
        InputSystem::Update();
        ExpectVec(move->ReadValue<Vector2>(), {0, 0});
    }
}

TEST_F(ControlsTest, SpacePerformsJumpOnceAndCancelsOnRelease) {
    InputAction* jump = Action("Jump");
    Phases& phases = Record(jump);
    // The recorder is attached before the press is queued, so that it sees the phases from the
    // first one on.
    InputSystem::QueueKey(Key::Space, true);
    InputSystem::Update();
    EXPECT_EQ(phases, (Phases{"started", "performed"}));
    EXPECT_TRUE(jump->WasPressedThisFrame());
    EXPECT_TRUE(jump->WasPerformedThisFrame());
    // Two more updates without events. A held button must not perform again, so the recorded list
    // has to stay at two entries.
    InputSystem::Update();  // held
    InputSystem::Update();
    EXPECT_EQ(phases, (Phases{"started", "performed"}));
    EXPECT_TRUE(jump->IsPressed());
    // The "this frame" queries describe the latest update alone, while IsPressed follows the held
    // state. After two idle updates they therefore disagree.
    EXPECT_FALSE(jump->WasPressedThisFrame());
    InputSystem::QueueKey(Key::Space, false);
    InputSystem::Update();
    EXPECT_EQ(phases, (Phases{"started", "performed", "canceled"}));
    EXPECT_TRUE(jump->WasReleasedThisFrame());
    EXPECT_EQ(jump->phase(), InputActionPhase::Waiting);
}

TEST_F(ControlsTest, ATapWithinOneFrameStillPerformsOnce) {
    InputAction* jump = Action("Jump");
    Phases& phases = Record(jump);
    InputSystem::QueueKey(Key::Space, true);
    InputSystem::QueueKey(Key::Space, false);
    // Press and release are handled in one update. Comparing the key's state before and after
    // would show no change, so the events have to be played through in order for all three phases
    // to appear.
    InputSystem::Update();
    EXPECT_EQ(phases, (Phases{"started", "performed", "canceled"}));
    EXPECT_TRUE(jump->WasPressedThisFrame());
    EXPECT_TRUE(jump->WasReleasedThisFrame());
    // The frame reports both a press and a release, but the state left behind is the last event's,
    // which is up.
    EXPECT_FALSE(jump->IsPressed());
}

TEST_F(ControlsTest, AxisCompositesGiveMinusOneZeroOrOne) {
    struct Case {
        const char* action;
        std::vector<Key> keys;
        float value;
    } cases[] = {
        {"Elevate", {Key::E}, 1.f},          {"Elevate", {Key::Q}, -1.f},
        {"Elevate", {Key::Q, Key::E}, 0.f},  {"SpeedUp", {Key::LeftShift}, 1.f},
        {"SpeedUp", {Key::RightShift}, 1.f}, {"SpeedUp", {Key::LeftCtrl}, -1.f},
        {"SpeedUp", {Key::RightCtrl}, -1.f}, {"SpeedUp", {Key::LeftShift, Key::RightCtrl}, 0.f},
    };
    // Opposite keys cancel: Q gives -1 and E gives 1, so holding both reads 0. Left and right
    // modifiers are interchangeable, which is why LeftShift with RightCtrl also reads 0.
    for (const Case& c : cases) {
        for (Key k : c.keys) InputSystem::QueueKey(k, true);
        InputSystem::Update();
        EXPECT_FLOAT_EQ(Action(c.action)->ReadValue<float>(), c.value)
            << c.action << " with " << c.keys.size() << " keys";
        // The release needs its own update before the next row, or the keys of this row would
        // still count towards that row's sum.
        InputSystem::QueueReleaseAll();
        InputSystem::Update();
    }
}

TEST_F(ControlsTest, EitherCtrlSoftensAndPerformsCrouch) {
    // One key feeds two actions at once: Ctrl performs Crouch and also pulls SpeedUp below zero.
    // Neither action may consume the key and hide it from the other.
    for (Key ctrl : {Key::LeftCtrl, Key::RightCtrl}) {
        Phases& crouch = Record(Action("Crouch"));
        InputSystem::QueueKey(ctrl, true);
        InputSystem::Update();
        EXPECT_EQ(crouch, (Phases{"started", "performed"}));
        EXPECT_LT(Action("SpeedUp")->ReadValue<float>(), 0.f);
        InputSystem::QueueKey(ctrl, false);
        InputSystem::Update();
        // Record attaches to the same action again on the next pass. Clearing the listeners of all
        // three events keeps the first pass's recorder from also hearing the second key.
        Action("Crouch")->performed.RemoveAllListeners();
        Action("Crouch")->started.RemoveAllListeners();
        Action("Crouch")->canceled.RemoveAllListeners();
    }
}

TEST_F(ControlsTest, MouseDeltaDrivesRotationForOneFrame) {
    InputAction* rx = Action("RotationX");
    InputAction* ry = Action("RotationY");
    Phases& phases = Record(rx);
    InputSystem::QueueMouseMove({3.f, -1.f});
    // Motion within a frame adds up instead of the last event winning: 3 + 2 = 5 across and -1 - 2
    // = -3 along y.
    InputSystem::QueueMouseMove({2.f, -2.f});
    InputSystem::Update();
    EXPECT_FLOAT_EQ(rx->ReadValue<float>(), 5.f);
    EXPECT_FLOAT_EQ(ry->ReadValue<float>(), -3.f);
    EXPECT_EQ(phases, (Phases{"started", "performed"}));
    // A delta does not persist like a held key. An update without motion brings the value back to
    // 0, and that return to zero is what cancels the action.
    InputSystem::Update();  // no motion this frame
    EXPECT_FLOAT_EQ(rx->ReadValue<float>(), 0.f);
    EXPECT_EQ(phases, (Phases{"started", "performed", "canceled"}));
}

TEST_F(ControlsTest, ShootPassesThroughMouseWithPressAndTheGamepadButton) {
    InputAction* shoot = Action("Shoot");
    std::vector<std::pair<std::string, float>> seen;
    // The path is copied into a string because the entries are compared after the callbacks have
    // returned.
    shoot->performed.AddListener([&](const InputAction::CallbackContext& c) {
        seen.emplace_back(std::string(c.controlPath), c.ReadValue<float>());
    });
    InputSystem::QueueMouseButton(MouseButton::Left, true);
    InputSystem::Update();
    InputSystem::QueueMouseButton(MouseButton::Left, false);
    InputSystem::Update();
    InputSystem::QueueGamepadButton(GamepadButton::West, true);
    InputSystem::Update();
    InputSystem::QueueGamepadButton(GamepadButton::West, false);
    InputSystem::Update();
    using Seen = std::vector<std::pair<std::string, float>>;
    // Four button events give three entries. The mouse button performs on its press and stays
    // silent on release, while the gamepad button passes both changes through, so its release
    // arrives as a performed call with value 0.
    EXPECT_EQ(
        seen,
        (Seen{{"<Mouse>/leftButton", 1.f}, {"<Gamepad>/buttonWest", 1.f}, {"<Gamepad>/buttonWest", 0.f}}));
}

TEST_F(ControlsTest, SchemeMaskKeepsUngroupedGamepadBindings) {
    InputAction* move = Action("Move");
    // With this mask W is filtered out and reads zero, yet the left stick still drives Move.
    asset->SetBindingMask(asset->controlSchemes()[1].bindingGroup);  // "GamePad"
    InputSystem::QueueKey(Key::W, true);
    InputSystem::Update();
    ExpectVec(move->ReadValue<Vector2>(), {0, 0});
    // W is still down from above, as no release was queued. The stick's value arriving unchanged
    // shows that the masked key adds nothing.
    InputSystem::QueueGamepadStick(GamepadStick::Left, {0.f, -0.6f});
    InputSystem::Update();
    ExpectVec(move->ReadValue<Vector2>(), {0, -0.6f});

    asset->SetBindingMask(std::string("Keyboard"));
    // Centring the stick leaves W as the sole input. Its key event was handled under the earlier
    // mask, so the value (0, 1) has to come from the key's current state and not from a new event.
    InputSystem::QueueGamepadStick(GamepadStick::Left, {0.f, 0.f});
    InputSystem::Update();
    ExpectVec(move->ReadValue<Vector2>(), {0, 1});

    // The device filter works on top of the mask: the mask still asks for keyboard bindings while
    // the devices allow just the gamepad, so the held W no longer counts.
    asset->SetDevices(std::vector<DeviceKind>{DeviceKind::Gamepad});
    InputSystem::Update();
    ExpectVec(move->ReadValue<Vector2>(), {0, 0});
    // An empty optional lifts each filter, and the key that was held throughout drives the action
    // again.
    asset->SetDevices(std::nullopt);
    asset->SetBindingMask(std::nullopt);
    InputSystem::Update();
    ExpectVec(move->ReadValue<Vector2>(), {0, 1});
}

TEST_F(ControlsTest, EachWrapperEnablesItsOwnCopy) {
    // A second asset built from the same JSON, with actions of its own. Disabling one must leave
    // the other running.
    auto other = InputActionAsset::FromJson(InputActionAsset::BuiltInControlsJson(), "DemolabControls.json");
    other->Enable();
    InputAction* mine = Action("Move");
    InputAction* theirs = other->FindAction("Player/Move");
    Phases& phases = Record(mine);
    InputSystem::QueueKey(Key::D, true);
    InputSystem::Update();
    player->Disable();  // cancels the move in progress
    // Checked before the next update, so Disable itself has to raise the cancel while it runs.
    EXPECT_EQ(phases, (Phases{"started", "performed", "canceled"}));
    EXPECT_EQ(mine->phase(), InputActionPhase::Disabled);
    EXPECT_FALSE(player->enabled());
    InputSystem::Update();
    ExpectVec(mine->ReadValue<Vector2>(), {0, 0});
    ExpectVec(theirs->ReadValue<Vector2>(), {1, 0});
    // D is still held here, so the update that follows would reach the destroyed actions if they
    // were still registered. From this point "theirs" points at nothing and must not be used.
    other.reset();  // a destroyed asset leaves the update
    InputSystem::Update();
}

TEST_F(ControlsTest, AKeyHeldWhenEnabledDoesNotPerformUntilPressedAgain) {
    player->Disable();
    InputSystem::QueueKey(Key::Space, true);
    InputSystem::QueueKey(Key::W, true);
    // The update runs while the map is disabled, so both keys are already down in the device state
    // when it is enabled again.
    InputSystem::Update();
    player->Enable();
    // The recorder joins after Enable, so the check below covers the update that follows and not
    // what Enable itself might raise.
    Phases& jump = Record(Action("Jump"));
    InputSystem::Update();
    EXPECT_TRUE(jump.empty());
    ExpectVec(Action("Move")->ReadValue<Vector2>(), {0, 1});  // polling still sees it
    // A release and a press queued together count as a fresh press. No cancel is recorded, because
    // the earlier hold never started the action.
    InputSystem::QueueKey(Key::Space, false);
    InputSystem::QueueKey(Key::Space, true);
    InputSystem::Update();
    EXPECT_EQ(jump, (Phases{"started", "performed"}));
}

TEST_F(ControlsTest, MapCallbackSeesEveryActionAndContextCarriesTheValue) {
    std::vector<std::string> seen;
    player->actionTriggered.AddListener([&](const InputAction::CallbackContext& c) {
        const Vector2 v = c.ReadValue<Vector2>();
        // Rounding to whole hundredths turns the value into text that can be compared exactly: (0,
        // 1) becomes "0,100".
        seen.push_back(c.action->name() +
                       (c.started()     ? " started "
                        : c.performed() ? " performed "
                                        : " canceled ") +
                       std::to_string(static_cast<int>(std::lround(v.x * 100))) + "," +
                       std::to_string(static_cast<int>(std::lround(v.y * 100))));
    });
    InputSystem::QueueKey(Key::W, true);
    InputSystem::QueueKey(Key::D, true);
    InputSystem::Update();
    InputSystem::QueueKey(Key::W, false);
    InputSystem::QueueKey(Key::D, false);
    InputSystem::Update();
    // W is queued first, so Move starts and performs with 0,100. D arriving in the same frame adds
    // no entry, and neither does the moment between the two releases. The cancel already carries
    // the zero value.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Move started 0,100", "Move performed 0,100", "Move canceled 0,0"}));
}

TEST_F(ControlsTest, AFailingCallbackIsLoggedAndOthersStillRun) {
    LogCapture cap;
    int after = 0;
    Action("Jump")->performed.AddListener(
        [](const InputAction::CallbackContext&) { throw std::runtime_error("boom"); });
    player->actionTriggered.AddListener([&](const InputAction::CallbackContext&) { ++after; });
    InputSystem::QueueKey(Key::Space, true);
    InputSystem::Update();
    // The log line names the map and action, the phase whose callback threw, and the exception's
    // own text.
    EXPECT_TRUE(cap.Contains("Input action \"Player/Jump\": a performed callback failed: boom"));
    EXPECT_EQ(after, 2);  // started and performed reached the map's listener
}

TEST_F(ControlsTest, ACallbackMayDisableItsOwnMap) {
    Phases& jump = Record(Action("Jump"));
    // The recorder was attached first, so it notes "started" before this listener disables the
    // map. Disabling cancels the action from inside its own callback, and "performed" must then
    // not follow.
    Action("Jump")->started.AddListener([&](const InputAction::CallbackContext&) { player->Disable(); });
    InputSystem::QueueKey(Key::Space, true);
    InputSystem::QueueKey(Key::W, true);
    InputSystem::Update();
    EXPECT_EQ(jump, (Phases{"started", "canceled"}));
    EXPECT_EQ(Action("Jump")->phase(), InputActionPhase::Disabled);
    // W was queued in the same frame as Space, but the map was disabled while that frame was being
    // processed, so Move has to read zero.
    ExpectVec(Action("Move")->ReadValue<Vector2>(), {0, 0});
}

TEST_F(ControlsTest, CursorLockIsAnnouncedOnChangeOnly) {
    std::vector<std::pair<bool, bool>> seen;
    auto id = InputSystem::cursorStateChanged().AddListener([&](bool l, bool v) { seen.emplace_back(l, v); });
    InputSystem::SetCursorLocked(true);
    InputSystem::SetCursorLocked(true);
    InputSystem::SetCursorVisible(false);
    InputSystem::SetCursorLocked(false);
    // The event belongs to InputSystem and not to the test's asset, and the listener holds a
    // reference to the local list. It has to go before that list does.
    InputSystem::cursorStateChanged().RemoveListener(id);
    // Each pair is (locked, visible). The second lock changes nothing and is not announced.
    // Unlocking leaves the cursor hidden, so the last pair is (false, false).
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{true, true}, {true, false}, {false, false}}));
    EXPECT_FALSE(InputSystem::cursorLocked());
}

}  // namespace
