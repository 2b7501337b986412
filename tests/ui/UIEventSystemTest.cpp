/*
 * Drives pointer, touch and keyboard input through a UIEventSystem and checks what the widgets
 * make of it: clicks, drags, stick directions, typed text and scroll offsets. The fixture holds
 * one scene, one canvas and one event system. A test builds its widgets under the canvas, attaches
 * listeners that count or log, then calls PointerDown, PointerMove and PointerUp with a pointer id
 * and a screen position. State such as focus, the pressed look and pointer capture lives on
 * between those calls, so the order of the steps within a test matters. Tests with a joystick also
 * tick the scene once before touching it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/DragArea.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UILayout.h"
#include "platform/ui/Widgets.h"

namespace demolab {
namespace {

// Where amin equals amax the size is absolute. Where they differ the widget stretches with its
// parent and size is only added to the stretched extent, so {0, 0} fills the anchored area and
// {-20, -20} leaves 10 pixels free on each side.
RectTransform* Rect(Transform* parent, Vector2 amin, Vector2 amax, Vector2 pivot, Vector2 pos, Vector2 size,
                    const char* name = "Widget") {
    GameObject* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = amin;
    rt->anchorMax = amax;
    rt->pivot = pivot;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

// The members are built in declaration order, so the scene exists before SetUp creates the canvas,
// and the event system is destroyed before the scene. Keep scene declared first.
class UITest : public ::testing::Test {
  protected:
    void SetUp() override {
        canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
        // At the 1280x720 reference size the canvas scale is 1, so the tests can use one set of
        // numbers for screen positions and for anchoredPosition.
        ui.SetScreenSize({1280, 720});
    }
    // A widget centred at (x, y) of the 1280x720 reference screen.
    RectTransform* At(float x, float y, float w, float h, const char* name = "Widget") {
        // Both anchors sit in the bottom-left corner and the pivot is the middle, so a widget made
        // with At(200, 200, 100, 40) covers x 150 to 250 and y 180 to 220.
        return Rect(canvas->transform(), {0, 0}, {0, 0}, {0.5f, 0.5f}, {x, y}, {w, h}, name);
    }
    // A press and a release at one point with no move between, so it cannot turn into a drag. The
    // tests use id -1 for the mouse and ids from 0 up for fingers.
    void Click(int id, Vector2 p) {
        ui.PointerDown(id, p);
        ui.PointerUp(id, p);
    }
    Scene scene;
    Canvas* canvas = nullptr;
    UIEventSystem ui;
};

// One row of the layout table. The fields are filled by position, so a new field must go in the
// same place in every row; what is printed when a check fails.
struct LayoutCase {
    const char* what;
    Vector2 screen;
    Vector2 amin, amax, pivot, pos, size;
    UIRect expected;
};

// The corner button shows the arithmetic: its anchor is at x = 1280, the offset of -40 puts the
// pivot at 1240, and as the pivot is the right edge, the left edge is 1240 - 200 = 1040. For the
// phone case the scale is sqrt(0.625 x 0.6667) = 0.6455, which makes the width 129.1 and the left
// edge 400 - 64.55 = 335.45.
TEST_F(UITest, RectsFollowAnchorsPivotAndCanvasScale) {
    const LayoutCase cases[] = {
        {"bottom-right corner button",
         {1280, 720},
         {1, 0},
         {1, 0},
         {1, 0},
         {-40, 40},
         {200, 72},
         {1040, 40, 200, 72}},
        {"same button at half size",
         {640, 360},
         {1, 0},
         {1, 0},
         {1, 0},
         {-40, 40},
         {200, 72},
         {520, 20, 100, 36}},
        {"stretched with an inset",
         {1280, 720},
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -20},
         {10, 10, 1260, 700}},
        {"top-left label", {1280, 720}, {0, 1}, {0, 1}, {0, 1}, {20, -20}, {400, 90}, {20, 610, 400, 90}},
        // 800x480: width ratio 0.625, height 0.667, blended in log space -> about 0.6455.
        {"phone-sized centre",
         {800, 480},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {335.45f, 207.73f, 129.1f, 64.55f}},
    };
    for (const LayoutCase& c : cases) {
        RectTransform* rt = Rect(canvas->transform(), c.amin, c.amax, c.pivot, c.pos, c.size);
        // The screen size is passed in with each case, so the size given to the event system in
        // SetUp plays no part here.
        const UIRect r = UILayout::ScreenRect(rt->transform(), c.screen);
        // The expected values are rounded to two decimals, hence a tolerance rather than an exact
        // match.
        EXPECT_NEAR(r.x, c.expected.x, 0.05f) << c.what;
        EXPECT_NEAR(r.y, c.expected.y, 0.05f) << c.what;
        EXPECT_NEAR(r.width, c.expected.width, 0.05f) << c.what;
        EXPECT_NEAR(r.height, c.expected.height, 0.05f) << c.what;
    }
}

// A click needs a press on the button, a release over the same button and an interactable, active
// object. Each block below breaks one of these conditions and expects the count to stay where it
// was.
TEST_F(UITest, ButtonClicksOnlyWhenReleasedOverItAndInteractable) {
    auto* button = At(200, 200, 100, 40, "Button")->gameObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    ui.PointerDown(-1, {200, 200});
    EXPECT_TRUE(button->pressed);
    // The release point differs from the press but is still inside 150..250 by 180..220, so it
    // counts as a click.
    ui.PointerUp(-1, {210, 205});
    EXPECT_FALSE(button->pressed);
    EXPECT_EQ(clicks, 1);

    ui.PointerDown(-1, {200, 200});
    ui.PointerMove(-1, {600, 600});
    EXPECT_FALSE(button->pressed);  // dragged off: no pressed look
    ui.PointerUp(-1, {600, 600});
    EXPECT_EQ(clicks, 1);

    button->interactable = false;
    Click(-1, {200, 200});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->pressed);

    // Interactable is switched back on first, so that the inactive object is the only reason left
    // for the next click to fail.
    button->interactable = true;
    button->gameObject()->SetActive(false);
    Click(-1, {200, 200});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ui.Raycast({200, 200}), nullptr);
}

// Above covers 275 to 325 on both axes and Below covers 200 to 400. The point (300, 300) is in
// both and goes to the later sibling alone; (220, 220) is only in Below. Each button therefore
// ends with exactly one click.
TEST_F(UITest, TopmostWidgetTakesTheClick) {
    auto* below = At(300, 300, 200, 200, "Below")->gameObject()->AddComponent<Button>();
    auto* above = At(300, 300, 50, 50, "Above")->gameObject()->AddComponent<Button>();
    int b = 0, a = 0;
    below->onClick.AddListener([&] { ++b; });
    above->onClick.AddListener([&] { ++a; });
    Click(-1, {300, 300});
    Click(-1, {220, 220});
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);

    // A canvas sorted higher is on top of the first one.
    auto* overlay = GameObject::Create("Overlay")->AddComponent<Canvas>();
    // The first canvas keeps its default order, so 5 puts this one in front whatever the order of
    // creation.
    overlay->sortingOrder = 5;
    GameObject* blocker =
        Rect(overlay->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0})->gameObject();
    // An Image without any click handler still stops the pointer: the press ends at the blocker
    // and does not fall through to the button behind it.
    blocker->AddComponent<Image>();
    Click(-1, {300, 300});
    EXPECT_EQ(a, 1);
    EXPECT_EQ(ui.Raycast({300, 300}), blocker);
}

TEST_F(UITest, SliderFollowsPressAndDrag) {
    auto* slider = At(640, 100, 400, 30, "Slider")->gameObject()->AddComponent<Slider>();
    slider->minValue = 0;
    slider->maxValue = 100;
    std::vector<float> seen;
    slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    ui.PointerDown(-1, {540, 100});   // a quarter along the 440..840 track
    ui.PointerMove(-1, {740, 110});   // three quarters
    ui.PointerMove(-1, {2000, 110});  // past the end: clamped
    ui.PointerUp(-1, {2000, 110});
    // An ASSERT rather than an EXPECT, because the lines below index into the vector and would
    // read past its end if values were missing.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FLOAT_EQ(seen[0], 25.f);
    EXPECT_FLOAT_EQ(seen[1], 75.f);
    EXPECT_FLOAT_EQ(seen[2], 100.f);

    // With whole numbers the result is rounded to the nearest step, not cut off: (600 - 440) / 400
    // x 4 = 1.6 becomes 2.
    slider->wholeNumbers = true;
    slider->maxValue = 4;
    ui.PointerDown(-1, {600, 100});  // 0.4 of 4 = 1.6 -> 2
    ui.PointerUp(-1, {600, 100});
    EXPECT_FLOAT_EQ(slider->value(), 2.f);
}

TEST_F(UITest, DragAreaDeliversDeltasBetweenBeginAndEnd) {
    // Anchors from 0.5 to 1 across and 0 to 1 upwards make the area the right half of the screen,
    // x 640 to 1280. The press at x = 900 is inside it and the later one at x = 100 is not.
    auto* area = Rect(canvas->transform(), {0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, "Look")
                     ->gameObject()
                     ->AddComponent<DragArea>();
    std::vector<std::string> log;
    std::vector<Vector2> deltas;
    area->onBeginDrag.AddListener([&](const PointerEventData&) { log.push_back("begin"); });
    area->onDrag.AddListener([&](const PointerEventData& e) { deltas.push_back(e.delta); });
    area->onEndDrag.AddListener([&](const PointerEventData&) { log.push_back("end"); });

    ui.PointerDown(3, {900, 300});
    ui.PointerMove(3, {903, 300});  // under the drag threshold: nothing yet
    ui.PointerMove(3, {950, 300});
    ui.PointerMove(3, {960, 290});
    ui.PointerUp(3, {960, 290});
    // Begin comes once, with the move that crosses the threshold, and end once, with the release.
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "end"}));
    ASSERT_EQ(deltas.size(), 2u);
    // The first delta runs from the previous pointer position, not from the press: 950 - 903 = 47
    // rather than 50. The 3 pixels moved below the threshold are not delivered.
    EXPECT_EQ(deltas[0], Vector2(47, 0));
    EXPECT_EQ(deltas[1], Vector2(10, -10));

    // A press outside the area does not drag it.
    ui.PointerDown(4, {100, 300});
    ui.PointerMove(4, {200, 300});
    ui.PointerUp(4, {200, 300});
    EXPECT_EQ(deltas.size(), 2u);
}

// The parts of one test stick. The pointers only refer to components that live on objects in the
// scene.
struct StickRig {
    Joystick* stick;
    RectTransform* background;
    RectTransform* handle;
};

// Builds a touch zone over the lower-left quarter of the screen with a 200 pixel background
// centred at (150, 150), so the stick radius is 100. The handle is anchored to the middle of the
// background, which makes its anchoredPosition the offset from rest. Tick the scene after this and
// before the first touch, since the joystick's Start depends on the parts and the type set here.
StickRig MakeStick(Transform* canvas, JoystickType type) {
    RectTransform* zone = Rect(canvas, {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, "Zone");
    StickRig r;
    r.stick = zone->gameObject()->AddComponent<Joystick>();
    r.background =
        Rect(zone->transform(), {0, 0}, {0, 0}, {0.5f, 0.5f}, {150, 150}, {200, 200}, "Background");
    r.handle =
        Rect(r.background->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {60, 60}, "Handle");
    r.stick->background = r.background;
    r.stick->handle = r.handle;
    r.stick->joystickType = type;
    // A share of the radius: with a radius of 100, a finger less than 20 pixels from the centre
    // gives no input.
    r.stick->deadZone = 0.2f;
    return r;
}

// The direction is the finger offset divided by the radius, cut to length 1.
struct StickCase {
    const char* what;
    Vector2 finger;  // offset from the background centre, screen pixels (radius 100)
    Vector2 direction;
};

// The offset (15, 10) is 18 pixels long, 0.18 of the radius, and is swallowed by the dead zone of
// 0.2. Past the dead zone the input is not rescaled: 50 pixels give 0.5. At 140 pixels the length
// is cut to 1 and the sign is kept.
TEST_F(UITest, JoystickAppliesDeadZoneAndRange) {
    StickRig r = MakeStick(canvas->transform(), JoystickType::Fixed);
    scene.Tick(1.f / 60);  // Start: remembers the fixed position
    const StickCase cases[] = {
        {"inside the dead zone", {15, 10}, {0, 0}},
        {"half way right", {50, 0}, {0.5f, 0}},
        {"up and left", {-30, 40}, {-0.3f, 0.4f}},
        {"beyond the rim: unit length", {0, -140}, {0, -1}},
    };
    for (const StickCase& c : cases) {
        // The press alone already sets the direction; no move is needed.
        ui.PointerDown(-1, Vector2(150, 150) + c.finger);
        EXPECT_NEAR(r.stick->Direction().x, c.direction.x, 1e-4f) << c.what;
        EXPECT_NEAR(r.stick->Direction().y, c.direction.y, 1e-4f) << c.what;
        // The handle travels the input times the radius (reference pixels at scale 1).
        EXPECT_NEAR(r.handle->anchoredPosition.x, c.direction.x * 100.f, 1e-2f) << c.what;
        ui.PointerUp(-1, Vector2(150, 150) + c.finger);
        // Letting go resets the direction and the handle to exactly zero, so every case starts
        // from rest.
        EXPECT_EQ(r.stick->Direction(), Vector2(0, 0)) << c.what;
        EXPECT_EQ(r.handle->anchoredPosition, Vector2(0, 0)) << c.what;
    }
    EXPECT_EQ(r.background->anchoredPosition, Vector2(150, 150));  // a fixed stick never moves
}

// A floating stick puts its background under the finger at the press, so 60 pixels of travel from
// there give 0.6. A dynamic stick also drags the background along once the finger leaves the rim:
// pressed at 300 and moved to 550, the finger is 250 pixels away, the background moves by the 150
// beyond the radius to 450, and the input stays at 1.
TEST_F(UITest, FloatingAndDynamicSticksPlaceTheirBackground) {
    StickRig f = MakeStick(canvas->transform(), JoystickType::Floating);
    scene.Tick(1.f / 60);
    EXPECT_FALSE(f.background->gameObject()->activeSelf());  // hidden until touched
    ui.PointerDown(0, {400, 250});
    EXPECT_TRUE(f.background->gameObject()->activeSelf());
    EXPECT_EQ(f.background->anchoredPosition, Vector2(400, 250));
    ui.PointerMove(0, {460, 250});
    EXPECT_NEAR(f.stick->Horizontal(), 0.6f, 1e-4f);
    ui.PointerUp(0, {460, 250});
    EXPECT_FALSE(f.background->gameObject()->activeSelf());

    // The mode is changed while no finger holds the stick, and the same rig carries on without
    // another tick.
    f.stick->SetMode(JoystickType::Dynamic);
    ui.PointerDown(0, {300, 200});
    ui.PointerMove(0, {550, 200});  // 2.5 radii away: the background follows 1.5 radii
    EXPECT_NEAR(f.stick->Horizontal(), 1.f, 1e-4f);
    EXPECT_NEAR(f.background->anchoredPosition.x, 450.f, 1e-3f);
    ui.PointerUp(0, {550, 200});
}

// Each pointer id keeps the widget it pressed. The calls for fingers 0 and 1 are interleaved on
// purpose: releasing the button must neither let go of the stick nor change its value, which is
// (240 - 150) / 100 = 0.9.
TEST_F(UITest, TwoFingersWorkAtOnce) {
    StickRig r = MakeStick(canvas->transform(), JoystickType::Fixed);
    auto* fire = At(1150, 80, 160, 80, "Fire")->gameObject()->AddComponent<Button>();
    int shots = 0;
    fire->onClick.AddListener([&] { ++shots; });
    scene.Tick(1.f / 60);

    ui.PointerDown(0, {150, 150});
    ui.PointerMove(0, {150, 230});  // finger 0 pushes the stick up
    ui.PointerDown(1, {1150, 80});  // finger 1 taps fire meanwhile
    EXPECT_TRUE(fire->pressed);
    ui.PointerMove(0, {150, 240});
    ui.PointerUp(1, {1150, 80});
    EXPECT_EQ(shots, 1);
    EXPECT_NEAR(r.stick->Vertical(), 0.9f, 1e-4f);
    EXPECT_TRUE(r.stick->held());

    // A second finger on the held stick does not take it over.
    ui.PointerDown(2, {100, 100});
    // Finger 2 presses left of and below the centre of (150, 150), so had it taken the stick over,
    // the vertical value would now be negative.
    EXPECT_NEAR(r.stick->Vertical(), 0.9f, 1e-4f);
    ui.PointerUp(2, {100, 100});
    ui.PointerUp(0, {150, 240});
    EXPECT_FALSE(r.stick->held());
}

// The toggle starts off, so two clicks report true and then false. The field takes text only while
// it has the focus; Enter or a press elsewhere gives the focus up and reports the text once.
TEST_F(UITest, ToggleAndInputFieldTakeClicksAndTyping) {
    auto* toggle = At(100, 600, 200, 40, "Toggle")->gameObject()->AddComponent<Toggle>();
    std::vector<bool> states;
    toggle->onValueChanged.AddListener([&](bool on) { states.push_back(on); });
    Click(-1, {100, 600});
    Click(-1, {100, 600});
    EXPECT_EQ(states, (std::vector<bool>{true, false}));

    auto* field = At(640, 400, 300, 50, "Name")->gameObject()->AddComponent<InputField>();
    field->characterLimit = 5;
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });
    ui.TextInput("lost");  // not focused yet
    EXPECT_EQ(field->text(), "");
    Click(-1, {640, 400});
    EXPECT_EQ(ui.focusedField(), field);
    ui.TextInput("Zoë");
    ui.KeyDown(UIKey::Backspace);  // removes the whole two-byte letter
    EXPECT_EQ(field->text(), "Zo");
    ui.TextInput("ltan!");
    EXPECT_EQ(field->text(), "Zolta");  // character limit
    ui.KeyDown(UIKey::Enter);
    EXPECT_EQ(ui.focusedField(), nullptr);
    EXPECT_EQ(ended, (std::vector<std::string>{"Zolta"}));

    // Clicking elsewhere ends the edit too.
    Click(-1, {640, 400});
    // Nothing was typed in this second edit, yet the end is still reported, so listeners must
    // expect a text that has not changed.
    Click(-1, {1000, 100});
    EXPECT_EQ(ended.size(), 2u);
}

// The edit steps run on one field and build on each other, so changing one row shifts the expected
// text and caret of all rows after it. The caret is a byte offset that stops only between whole
// UTF-8 letters, while the character limit counts letters.
TEST_F(UITest, AFocusedFieldEditsAtItsCaretAndEscapeCancels) {
    auto* field = At(640, 400, 300, 50, "Name")->gameObject()->AddComponent<InputField>();
    field->characterLimit = 8;
    // Set before the listeners are attached and without notifying, so values holds only what the
    // edit itself causes.
    field->SetTextWithoutNotify("Anna");
    std::vector<std::string> ended, values;
    field->onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });
    field->onValueChanged.AddListener([&](const std::string& t) { values.push_back(t); });
    Click(-1, {640, 400});
    ASSERT_EQ(ui.focusedField(), field);
    EXPECT_EQ(field->caretPosition(), 4u) << "the caret starts at the end";
    EXPECT_TRUE(field->allSelected()) << "focusing selects the text";

    // The key is sent first and the text typed after it; the expected text and caret describe the
    // state after both. In BAénna the caret after é is 1 + 1 + 2 = 4, and one step left returns to
    // 2.
    struct Step {
        UIKey key;
        const char* typed;  // typed after the key; null: nothing
        const char* text;
        size_t caret;
    };
    // Home in the first row also drops the selection made by focusing. Without it the B would
    // replace Anna instead of going in front of it.
    const Step steps[] = {
        {UIKey::Home, "B", "BAnna", 1},       // typed at the start
        {UIKey::Right, "é", "BAénna", 4},     // a two-byte letter after one step right
        {UIKey::Left, nullptr, "BAénna", 2},  // one step left crosses the whole letter
        {UIKey::Delete, nullptr, "BAnna", 2},
        {UIKey::End, "\t!\n", "BAnna!", 6},  // control characters are not typed
        {UIKey::Backspace, nullptr, "BAnna", 5},
        {UIKey::End, "xyzw", "BAnnaxyz", 8},  // the cap counts characters
        {UIKey::Right, nullptr, "BAnnaxyz", 8},
    };
    for (const Step& s : steps) {
        // Names the failing row by its expected text, as the checks in the loop share the same
        // lines.
        SCOPED_TRACE(s.text);
        ui.KeyDown(s.key);
        if (s.typed) ui.TextInput(s.typed);
        EXPECT_EQ(field->text(), s.text);
        EXPECT_EQ(field->caretPosition(), s.caret);
    }
    ui.KeyDown(UIKey::Escape);
    EXPECT_EQ(ui.focusedField(), nullptr);
    EXPECT_EQ(field->text(), "Anna") << "a cancel restores the text the edit began with";
    EXPECT_TRUE(ended.empty()) << "a cancel is no edit end";
    EXPECT_EQ(values.back(), "Anna") << "listeners of the value see the restore";

    // Hidden while being edited: it takes no more typing, and a later press ends nothing.
    Click(-1, {640, 400});
    ui.KeyDown(UIKey::End);  // keeps the text: typed after it
    ui.TextInput("!");
    // Hiding the field drops the focus but keeps the text typed so far. It is neither a cancel,
    // which would bring back Anna, nor an end, so ended stays empty.
    field->gameObject()->SetActive(false);
    EXPECT_EQ(ui.focusedField(), nullptr);
    ui.TextInput("?");
    field->gameObject()->SetActive(true);
    EXPECT_EQ(field->text(), "Anna!");
    Click(-1, {1000, 100});
    EXPECT_TRUE(ended.empty());

    // The selected text goes with the first letter typed, or with a backspace.
    Click(-1, {640, 400});
    ui.TextInput("Bo");
    EXPECT_EQ(field->text(), "Bo");
    // The edit began with Anna!, so cancelling brings that back, and the next click again starts
    // with the whole text selected.
    ui.KeyDown(UIKey::Escape);
    Click(-1, {640, 400});
    ui.KeyDown(UIKey::Backspace);
    EXPECT_EQ(field->text(), "");
    ui.KeyDown(UIKey::Escape);
    EXPECT_EQ(field->text(), "Anna!");

    // A cap cuts a text set from outside on a character boundary.
    field->characterLimit = 3;
    // Three letters here are four bytes. Counting bytes would cut ë in half and leave invalid
    // UTF-8.
    field->SetText("Zoë!");
    EXPECT_EQ(field->text(), "Zoë");
}

// The content hangs from the top edge of the viewport, so its anchoredPosition.y is the distance
// scrolled. It ranges from 0 to the content height less the viewport height: 500 - 200 = 300 with
// all ten items.
TEST_F(UITest, DraggingAListScrollsItInsteadOfClickingItsItem) {
    RectTransform* view = At(640, 360, 300, 200, "List");
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    RectTransform* content = Rect(view->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0}, "Content");
    auto* layout = content->gameObject()->AddComponent<LayoutGroup>();
    layout->spacing = 0;
    scroll->content = content;
    std::vector<Button*> items;
    int clicks = 0;
    // All items are created at the same place; the layout group stacks them when the layouts are
    // arranged. They share one click counter.
    for (int i = 0; i < 10; ++i) {
        RectTransform* item = Rect(content->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 50}, "Item");
        items.push_back(item->gameObject()->AddComponent<Button>());
        items.back()->onClick.AddListener([&] { ++clicks; });
    }
    // No frame runs in this test, so the layout has to be asked for. It also sets the content
    // height to 10 x 50 = 500, which the scroll limits rely on.
    UIEventSystem::ArrangeLayouts();
    EXPECT_FLOAT_EQ(content->sizeDelta.y, 500.f);

    // The press lands on an item's button, but once the pointer has moved far enough the drag
    // belongs to the list and the release no longer clicks.
    ui.PointerDown(-1, {640, 400});
    ui.PointerMove(-1, {640, 480});  // drag up 80 px: the content moves up
    ui.PointerUp(-1, {640, 480});
    EXPECT_EQ(clicks, 0);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 80.f);

    // The viewport spans 260..460; item 0 now sits at 490..540, above it, and gets no clicks.
    EXPECT_EQ(ui.Raycast({640, 500}), nullptr);
    // After scrolling by 80 the top of the content is at 460 + 80 = 540, so item 1 spans 440 to
    // 490 and the point at 450 hits it.
    EXPECT_EQ(ui.Raycast({640, 450}), items[1]->gameObject());
    Click(-1, {640, 450});
    EXPECT_EQ(clicks, 1);

    // The content never scrolls past its ends.
    scroll->ScrollBy({0, 10000});
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 300.f);
    // The normalized position runs from 1 at the top of the list down to 0 at its end.
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 0.f);
    scroll->SetNormalizedPosition({0, 1});
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0.f);

    // Items hidden (a list sized for more than it shows): it scrolls as far as the shown ones reach,
    // not on into an empty band.
    layout->set_enabled(false);  // the rect keeps its size for ten
    // Four of ten items are hidden while the content rect stays 500 high, so the limit has to come
    // from the active items: 6 x 50 - 200 = 100, not 300.
    for (int i = 6; i < 10; ++i) items[static_cast<size_t>(i)]->gameObject()->SetActive(false);
    scroll->ScrollBy({0, 10000});
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 100.f);  // six items of 50 in a 200 viewport
}

// The flag is set while the mouse button is held. The release must still clear the pressed look
// and the capture, or the button would stay stuck, but it must not count as a click. Finger ids
// are not affected, and clearing the flag brings the mouse back.
TEST_F(UITest, AnIgnoredMousePressesNothingWhileFingersStillWork) {
    auto* b = At(200, 200, 100, 60)->gameObject()->AddComponent<Button>();
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    ui.PointerDown(-1, {200, 200});  // held when the cursor gets captured
    EXPECT_TRUE(b->pressed);
    ui.ignoreMouse = true;
    ui.PointerUp(-1, {200, 200});
    EXPECT_FALSE(b->pressed);
    EXPECT_FALSE(ui.IsPointerCaptured(-1));
    Click(-1, {200, 200});
    EXPECT_EQ(clicks, 0);
    Click(0, {200, 200});
    EXPECT_EQ(clicks, 1);
    ui.ignoreMouse = false;
    Click(-1, {200, 200});
    EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace demolab
