// Loading faulty assets, interactions, processors, custom composites and control paths.
#include <cmath>

#include "InputTestSupport.h"
#include "platform/core/Log.h"
#include "platform/input/InputControl.h"

using namespace demolab;

namespace {

// Wraps the two lists in an asset with a single map, M. The wrapper adds no line breaks, and the
// columns in the expected problem messages count its characters too, so any change to this text
// shifts them.
std::string Asset(const std::string& actions, const std::string& bindings) {
    return R"({"name":"T","maps":[{"name":"M","actions":[)" + actions + R"(],"bindings":[)" + bindings +
           "]}]}";
}
// The extra text is pasted in as it stands before the closing brace, so it must begin with its own
// comma.
std::string Binding(const std::string& id, const std::string& action, const std::string& path,
                    const std::string& extra = "") {
    return R"({"id":")" + id + R"(","action":")" + action + R"(","path":")" + path + "\"" + extra + "}";
}

// Loads no asset of its own, as the tests bring their own text. The input state is static and is
// therefore reset both before and after a test.
struct AssetTest : ::testing::Test {
    void SetUp() override {
        Time::Reset();
        InputSystem::Reset();
    }
    void TearDown() override { InputSystem::Reset(); }
};

TEST_F(AssetTest, FaultyBindingsAreNamedAndTheRestLoads) {
    // Faulty and sound bindings are mixed on purpose. b5 belongs to the composite b4, which is
    // left out, so b5 goes with it and gets no message of its own. The last binding is also a
    // part, but the plain bindings before it have ended b6's composite, so it is reported as
    // having none; its id is empty, so the message names only the action.
    const std::string json = Asset(
        R"({"name":"Fire","type":"Button"},{"name":"Walk","type":"Button"},{"name":"Odd","type":"Buton"})",
        Binding("b1", "Fire", "<Keyboard>/wq") + "," + Binding("b2", "Fire", "<Keyboard>/f") + "," +
            Binding("b3", "Jmp", "<Keyboard>/j") + "," +
            Binding("b4", "Walk", "3DVector", R"(,"isComposite":true)") + "," +
            Binding("b5", "Walk", "<Keyboard>/w", R"(,"name":"up","isPartOfComposite":true)") + "," +
            Binding("b6", "Walk", "2DVector(mode=7)", R"(,"isComposite":true)") + "," +
            Binding("b7", "Walk", "<Keyboard>/i", R"(,"name":"forward","isPartOfComposite":true)") + "," +
            Binding("b8", "Walk", "<Keyboard>/k", R"(,"name":"down","isPartOfComposite":true)") + "," +
            Binding("b9", "Fire", "<Keyboard>/g",
                    R"j(,"interactions":"hold2","processors":"scale(fator=2)")j") +
            "," + Binding("b10", "Fire", "<Joystick>/trigger") + "," +
            Binding("", "Fire", "<Keyboard>/h", R"(,"name":"up","isPartOfComposite":true)"));
    // The capture must exist before the asset is loaded, because the problems are logged during
    // FromJson.
    LogCapture cap;
    auto asset = InputActionAsset::FromJson(json, "broken.json");
    // Each names the place in the file (one line here, so the column tells them apart), the field,
    // and what the loader did instead.
    const std::vector<std::string> expected = {
        R"(broken.json:1:129: maps[0].actions[2].type: action "M/Odd": unknown type "Buton"; Button used)",
        R"(broken.json:1:185: maps[0].bindings[0].path: binding "b1" of action "M/Fire": unknown control path "<Keyboard>/wq"; binding left out)",
        R"(broken.json:1:272: maps[0].bindings[2].action: binding "b3" in map "M": no action "Jmp"; binding left out)",
        R"(broken.json:1:335: maps[0].bindings[3].path: binding "b4" of action "M/Walk": unknown composite "3DVector"; composite left out)",
        R"(broken.json:1:487: maps[0].bindings[5].path: binding "b6" of action "M/Walk": bad parameter "mode=7" of composite "2DVector"; ignored)",
        R"(broken.json:1:582: maps[0].bindings[6].name: binding "b7" of action "M/Walk": unknown part "forward" of composite "2DVector"; binding left out)",
        R"(broken.json:1:792: maps[0].bindings[8].processors: binding "b9" of action "M/Fire": bad parameter "fator" of processor "scale"; ignored)",
        R"(broken.json:1:771: maps[0].bindings[8].interactions: binding "b9" of action "M/Fire": unknown interaction "hold2"; ignored)",
        R"(broken.json:1:845: maps[0].bindings[9].path: binding "b10" of action "M/Fire": unknown control path "<Joystick>/trigger"; binding left out)",
        R"(broken.json:1:867: maps[0].bindings[10]: binding of action "M/Fire": part "up" has no composite before it; binding left out)",
    };
    std::vector<std::string> got;
    for (const LogLine& l : cap.lines()) got.push_back(l.text);
    // The order counts as well. Messages follow the order of the bindings, except that b9's
    // processors at column 792 are reported before its interactions at column 771.
    EXPECT_EQ(got, expected);
    // The asset's own count must agree with the log, at one line per problem.
    EXPECT_EQ(asset->loadProblems(), static_cast<int>(expected.size()));

    // What was sound still works: F and G fire, K moves down through the second composite.
    asset->Enable();
    InputAction* fire = asset->FindAction("M/Fire");
    ASSERT_NE(fire, nullptr);
    InputSystem::QueueKey(Key::F, true);
    InputSystem::Update();
    EXPECT_TRUE(fire->IsPressed());
    // F goes up and G goes down within one update, and Fire must stay pressed. G works through b9,
    // which shows that an unknown interaction or a bad processor parameter is dropped without
    // losing the binding itself.
    InputSystem::QueueKey(Key::F, false);
    InputSystem::QueueKey(Key::G, true);
    InputSystem::QueueKey(Key::K, true);
    InputSystem::Update();
    EXPECT_TRUE(fire->IsPressed());
    // K is b8, the down part of b6, so y becomes -1 although b6 had a bad mode and its neighbour
    // b7 was left out. The action is found here by its bare name, without the map prefix.
    EXPECT_EQ(asset->FindAction("Walk")->ReadValue<Vector2>(), Vector2(0.f, -1.f));
}

TEST_F(AssetTest, UnreadableFilesGiveAnEmptyAsset) {
    // Pairs a text with a line that loading it must log. The cases run from broken JSON, through a
    // wrong top level or list type, to a map without a name and a name that is not a text.
    struct Case {
        std::string text;
        std::string line;
    } cases[] = {
        {R"({"maps": [)",
         R"(bad.json:1:11: maps[0]: not valid JSON: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal; nothing loaded)"},
        {"[1, 2]", R"(bad.json:1:1: not an action asset (an object with "maps" expected); nothing loaded)"},
        {R"({"maps": {"name": "M"}})", R"(bad.json:1:10: maps: expected a list, not {"name":"M"}; left out)"},
        {R"({"maps": [{"actions": []}]})", R"(bad.json:1:11: maps[0]: has no name; map left out)"},
        {R"({"maps": [{"name": "M", "actions": [{"name": 3}]}]})",
         R"(bad.json:1:46: maps[0].actions[0].name: expected a text, not 3; treated as empty)"},
    };
    for (const Case& c : cases) {
        // A new capture for every case keeps a message from an earlier text from satisfying this
        // check.
        LogCapture cap;
        auto asset = InputActionAsset::FromJson(c.text, "bad.json");
        EXPECT_TRUE(cap.Contains(c.line)) << c.text;
        // Looking up an unknown action gives null, even when the asset has no maps at all.
        EXPECT_EQ(asset->FindAction("M/Anything"), nullptr);
        asset->Enable();  // harmless on an empty asset
    }
    LogCapture cap;
    // A file that cannot be read still yields an asset object, with an empty list of maps, so
    // callers need not test the pointer for this failure.
    auto missing = InputActionAsset::LoadFromFile("/nonexistent/controls.json");
    EXPECT_TRUE(cap.Contains(R"(/nonexistent/controls.json: cannot be read; nothing loaded)"));
    EXPECT_TRUE(missing->actionMaps().empty());
}

// A press action with each behaviour, pressed and released.
TEST_F(AssetTest, PressBehavioursShapeThePhases) {
    // Behaviour 0 is also what plain "press" means: it performs on the press and cancels on
    // release. Behaviour 1 holds performed back until release, and 2 performs at both ends. In the
    // last two cases the release reports performed and no canceled.
    struct Case {
        const char* interactions;
        Phases onPress, onRelease;
    } cases[] = {
        {"press", {"started", "performed"}, {"canceled"}},
        {"press(behavior=0)", {"started", "performed"}, {"canceled"}},
        {"press(behavior=1)", {"started"}, {"performed"}},
        {"press(behavior=2)", {"started", "performed"}, {"performed"}},
    };
    for (const Case& c : cases) {
        auto asset = InputActionAsset::FromJson(
            Asset(R"({"name":"A","type":"Button","interactions":")" + std::string(c.interactions) + "\"}",
                  Binding("b", "A", "<Gamepad>/rightTrigger")),
            "press.json");
        // A misspelt interaction would only be logged and ignored, and the case would then run on
        // a plain button. Requiring zero problems rules that out.
        ASSERT_EQ(asset->loadProblems(), 0);
        asset->Enable();
        InputAction* a = asset->FindAction("A");
        Phases phases;
        a->started.AddListener([&](const auto&) { phases.push_back("started"); });
        a->performed.AddListener([&](const auto&) { phases.push_back("performed"); });
        a->canceled.AddListener([&](const auto&) { phases.push_back("canceled"); });
        InputSystem::QueueGamepadTrigger(GamepadTrigger::Right, 0.3f);  // below the press point
        InputSystem::Update();
        // A pull to 0.3 must not even raise started; the interaction begins only once the press
        // point is passed.
        EXPECT_TRUE(phases.empty()) << c.interactions;
        InputSystem::QueueGamepadTrigger(GamepadTrigger::Right, 0.9f);
        InputSystem::Update();
        EXPECT_EQ(phases, c.onPress) << c.interactions;
        // Clearing here leaves only the phases of the release for the comparison with onRelease.
        phases.clear();
        // Going back to 0 also leaves the trigger released for the next case, which runs on the
        // same InputSystem without a reset.
        InputSystem::QueueGamepadTrigger(GamepadTrigger::Right, 0.f);
        InputSystem::Update();
        EXPECT_EQ(phases, c.onRelease) << c.interactions;
        // Whatever the behaviour, the release brings the action back to Waiting, ready for another
        // press.
        EXPECT_EQ(a->phase(), InputActionPhase::Waiting);
    }
}

TEST_F(AssetTest, HoldAndTapFollowTheClock) {
    auto asset = InputActionAsset::FromJson(
        Asset(R"j({"name":"Hold","type":"Button","interactions":"hold(duration=0.5)"},
                 {"name":"Tap","type":"Button","interactions":"tap(duration=0.2)"})j",
              Binding("h", "Hold", "<Keyboard>/h") + "," + Binding("t", "Tap", "<Keyboard>/t")),
        "hold.json");
    ASSERT_EQ(asset->loadProblems(), 0);
    asset->Enable();
    Phases hold, tap;
    auto record = [](InputAction* a, Phases& out) {
        a->started.AddListener([&out](const auto&) { out.push_back("started"); });
        a->performed.AddListener([&out](const auto&) { out.push_back("performed"); });
        a->canceled.AddListener([&out](const auto&) { out.push_back("canceled"); });
    };
    record(asset->FindAction("Hold"), hold);
    record(asset->FindAction("Tap"), tap);
    // Sets the clock before updating, so events queued beforehand count from this time: H and T,
    // queued before frameAt(1.0), are held from 1.0. Only unscaledTime is moved, so the durations
    // do not depend on the game's speed.
    auto frameAt = [](double t) {
        Time::unscaledTime = t;
        InputSystem::Update();
    };
    InputSystem::QueueKey(Key::H, true);
    InputSystem::QueueKey(Key::T, true);
    frameAt(1.0);
    // T is down from 1.0 to 1.1, which is 0.1 s and within the 0.2 s limit, so its release
    // performs the tap.
    InputSystem::QueueKey(Key::T, false);
    frameAt(1.1);  // a short press is a tap
    // H has been down for 0.3 s, short of the 0.5 s it needs. At 1.6 it reaches 0.6 s and performs
    // from the passing of time alone, with no new key event.
    frameAt(1.3);
    EXPECT_EQ(hold, (Phases{"started"}));
    frameAt(1.6);  // held long enough
    EXPECT_EQ(hold, (Phases{"started", "performed"}));
    InputSystem::QueueKey(Key::H, false);
    // The second press of T starts at 1.7 and is 0.3 s old at 2.0, past the 0.2 s limit. The tap
    // is therefore canceled while the key is still down.
    InputSystem::QueueKey(Key::T, true);
    frameAt(1.7);
    frameAt(2.0);  // too long for a tap
    EXPECT_EQ(hold, (Phases{"started", "performed", "canceled"}));
    EXPECT_EQ(tap, (Phases{"started", "performed", "started", "canceled"}));
}

// A composite of the game's own: a stick scaled by a multiplier part.
class ScaledStick final : public InputComposite {
  public:
    // Set by the parameter in the binding's path, as in ScaledStick(scaleFactor=2). The default of
    // 1 leaves the multiplier part unchanged.
    float scaleFactor = 1.f;
    // The order of these names fixes the indexes used in Evaluate: stick is part 0 and multiplier
    // is part 1. Reordering them means changing the reads there too.
    std::vector<std::string> PartNames() const override { return {"stick", "multiplier"}; }
    // Returning false marks the parameter name as unknown to this composite, and scaleFactor then
    // keeps its value.
    bool SetParameter(std::string_view name, float value) override {
        if (name != "scaleFactor") return false;
        scaleFactor = value;
        return true;
    }
    InputValue Evaluate(const CompositeContext& c) const override {
        return InputValue::Vec2(c.ReadVector2(0) * (c.ReadFloat(1) * scaleFactor));
    }
};

TEST_F(AssetTest, RegisteredCompositesAndProcessorsShapeTheValue) {
    // Must come before FromJson, which looks composites up by this name and would leave an unknown
    // one out. The binding's path has to spell the name the same way.
    InputComposite::Register("ScaledStick", [] { return std::make_unique<ScaledStick>(); });
    auto asset = InputActionAsset::FromJson(
        Asset(
            R"j({"name":"Aim","type":"Value"},{"name":"Zoom","type":"Value","processors":"scale(factor=0.5)"})j",
            Binding("c", "Aim", "ScaledStick(scaleFactor=2)", R"(,"isComposite":true)") + "," +
                Binding("s1", "Aim", "<Gamepad>/rightStick", R"(,"name":"stick","isPartOfComposite":true)") +
                "," +
                Binding("s2", "Aim", "<Gamepad>/leftStick", R"(,"name":"stick","isPartOfComposite":true)") +
                "," +
                Binding("m", "Aim", "<Gamepad>/rightTrigger",
                        R"(,"name":"multiplier","isPartOfComposite":true)") +
                "," + Binding("z", "Zoom", "<Mouse>/scroll/y", R"(,"processors":"invert")")),
        "custom.json");
    // Shows that the registered name, its parameter and both part names were accepted, so the
    // values below come from the composite.
    ASSERT_EQ(asset->loadProblems(), 0);
    asset->Enable();
    InputSystem::QueueGamepadStick(GamepadStick::Right, {0.2f, 0.f});
    InputSystem::QueueGamepadStick(GamepadStick::Left, {0.f, -0.5f});  // larger: wins the part
    InputSystem::QueueGamepadTrigger(GamepadTrigger::Right, 0.5f);
    InputSystem::QueueMouseScroll({0.f, 4.f});
    InputSystem::Update();
    // The left stick's length of 0.5 beats the right stick's 0.2, so part 0 reads (0, -0.5). The
    // trigger's 0.5 times the factor 2 gives 1, which leaves that vector as it is.
    EXPECT_EQ(asset->FindAction("Aim")->ReadValue<Vector2>(), Vector2(0.f, -0.5f));
    // The binding's invert and the action's scale both apply: 4 becomes -4 and, halved, -2.
    EXPECT_FLOAT_EQ(asset->FindAction("Zoom")->ReadValue<float>(), -2.f);
}

TEST_F(AssetTest, ControlPathsResolveOrAreRefused) {
    // Lines with ok set to false leave device and type empty, and the loop never compares them.
    // The accepted paths show that letter case does not matter, that a Vector2 control offers x
    // and y as axes, and that a stick direction counts as a button. Among those refused are a
    // device without angle brackets, an empty control name, a child of a plain button and touch10,
    // although touch3 resolves.
    struct Case {
        const char* path;
        bool ok;
        DeviceKind device;
        ControlType type;
    } cases[] = {
        {"<Keyboard>/w", true, DeviceKind::Keyboard, ControlType::Button},
        {"<keyboard>/LeftShift", true, DeviceKind::Keyboard, ControlType::Button},
        {"<Keyboard>/shift", true, DeviceKind::Keyboard, ControlType::Button},
        {"<Keyboard>/1", true, DeviceKind::Keyboard, ControlType::Button},
        {"<Mouse>/delta", true, DeviceKind::Mouse, ControlType::Vector2},
        {"<Mouse>/delta/x", true, DeviceKind::Mouse, ControlType::Axis},
        {"<Mouse>/scroll/y", true, DeviceKind::Mouse, ControlType::Axis},
        {"<Gamepad>/leftStick/up", true, DeviceKind::Gamepad, ControlType::Button},
        {"<Gamepad>/rightTrigger", true, DeviceKind::Gamepad, ControlType::Button},
        {"<Gamepad>/dpad", true, DeviceKind::Gamepad, ControlType::Vector2},
        {"<Touchscreen>/primaryTouch/delta", true, DeviceKind::Touchscreen, ControlType::Vector2},
        {"<Touchscreen>/touch3/position/x", true, DeviceKind::Touchscreen, ControlType::Axis},
        {"<Keyboard>/", false, {}, {}},
        {"Keyboard/w", false, {}, {}},
        {"<Mouse>/leftButton/x", false, {}, {}},
        {"<Mouse>/delta/z", false, {}, {}},
        {"<Gamepad>/leftStick/up/more", false, {}, {}},
        {"<Touchscreen>/touch10/press", false, {}, {}},
    };
    for (const Case& c : cases) {
        auto control = InputControl::Parse(c.path);
        // Compared with ASSERT because the lines below use the control; a mismatch ends the whole
        // table at that path.
        ASSERT_EQ(control.has_value(), c.ok) << c.path;
        if (!control) continue;
        EXPECT_EQ(control->device(), c.device) << c.path;
        EXPECT_EQ(control->type(), c.type) << c.path;
    }
}

TEST_F(AssetTest, TouchesAreTrackedAndBindable) {
    auto asset =
        InputActionAsset::FromJson(Asset(R"({"name":"Look","type":"Value"},{"name":"Tap","type":"Button"})",
                                         Binding("d", "Look", "<Touchscreen>/primaryTouch/delta") + "," +
                                             Binding("p", "Tap", "<Touchscreen>/press")),
                                   "touch.json");
    asset->Enable();
    // The numbers 7 and 9 are touch ids, not positions in the list. Finger 7 comes down first and
    // is the primary touch, so Look follows it and not finger 9.
    InputSystem::QueueTouch(7, TouchPhase::Began, {100.f, 50.f});
    InputSystem::QueueTouch(9, TouchPhase::Began, {400.f, 60.f});
    InputSystem::Update();
    // This reference is kept through the later updates, and the checks below rely on the list
    // being refreshed in place.
    const auto& touches = Touchscreen::current().touches();
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0].phase, TouchPhase::Began);
    EXPECT_TRUE(asset->FindAction("Tap")->IsPressed());
    InputSystem::QueueTouch(7, TouchPhase::Moved, {110.f, 45.f});
    InputSystem::Update();
    // The delta is the move since the last update: from (100, 50) to (110, 45) gives (10, -5).
    EXPECT_EQ(asset->FindAction("Look")->ReadValue<Vector2>(), Vector2(10.f, -5.f));
    EXPECT_EQ(touches[0].phase, TouchPhase::Moved);
    // Finger 9 sent nothing in this update, so its phase goes from Began to Stationary.
    EXPECT_EQ(touches[1].phase, TouchPhase::Stationary);
    InputSystem::QueueTouch(7, TouchPhase::Ended, {110.f, 45.f});
    InputSystem::Update();
    // A lifted finger stays in the list for one update with the phase Ended, so code that polls
    // once per frame can still see it go.
    EXPECT_EQ(touches[0].phase, TouchPhase::Ended);
    InputSystem::Update();  // the lifted finger is gone; the other one is now primary
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(Touchscreen::current().primaryTouch()->touchId, 9);
}

}  // namespace
