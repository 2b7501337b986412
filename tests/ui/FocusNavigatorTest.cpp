// Menu focus: direction moves, skipped widgets, the topmost screen, lists scrolled to the focus.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UILayout.h"
#include "platform/ui/Widgets.h"

namespace demolab {
namespace {

// Lays out small menus by hand on a 1280 x 720 screen and sends commands straight to the
// navigator, without input devices. A test adds its screens to nav and ticks the scene once, so
// that the navigator picks its first focus before any command.
class FocusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
        ui.SetScreenSize({1280, 720});
        nav = GameObject::Create("Nav")->AddComponent<FocusNavigator>();
    }
    // With both anchors at the parent's lower left corner, the position is measured from there
    // with y upwards, and sizeDelta is the widget's actual size.
    static RectTransform* Place(Transform* parent, const char* name, float x, float y, float w, float h) {
        GameObject* go = GameObject::Create(name, parent);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0.f, 0.f};
        rt->anchoredPosition = {x, y};
        rt->sizeDelta = {w, h};
        return rt;
    }
    GameObject* Screen(const char* name) {
        RectTransform* rt = Place(canvas->transform(), name, 0, 0, 0, 0);
        // Anchors spread over the whole parent with a sizeDelta of 0 make the screen exactly as
        // large as the canvas.
        rt->anchorMax = {1.f, 1.f};
        rt->pivot = {0.f, 0.f};
        return rt->gameObject();
    }
    Button* Btn(GameObject* screen, const char* name, float x, float y, int* presses = nullptr) {
        Button* b = Place(screen->transform(), name, x, y, 120, 50)->gameObject()->AddComponent<Button>();
        // The listener keeps the pointer, so the counter must live as long as the button can be
        // pressed.
        if (presses) b->onClick.AddListener([presses] { ++*presses; });
        return b;
    }
    // Gives an empty string when nothing has the focus, so a comparison fails cleanly instead of
    // following a null pointer.
    std::string Focused() const {
        GameObject* go = nav->focusedObject();
        return go ? go->name() : "";
    }
    Scene scene;
    Canvas* canvas = nullptr;
    UIEventSystem ui;
    FocusNavigator* nav = nullptr;
};

// A 3 x 2 grid with a gap, a disabled widget and a hidden one.
TEST_F(FocusTest, MovesGoToTheNearestUsableWidgetInThatDirectionAndStopAtTheEdge) {
    GameObject* menu = Screen("Menu");
    int pressedB = 0;
    Btn(menu, "A", 200, 500);
    Btn(menu, "B", 500, 500, &pressedB);
    Btn(menu, "C", 800, 500)->interactable = false;
    Btn(menu, "D", 1100, 500);
    Btn(menu, "E", 200, 200);
    Btn(menu, "F", 520, 220)->gameObject()->SetActive(false);
    Btn(menu, "G", 560, 180);
    auto* tgl = Place(menu->transform(), "T", 1100, 200, 60, 60)->gameObject()->AddComponent<Toggle>();
    // An entry holds the screen, the widget to focus first and the action for Cancel. Here the
    // last two are left empty.
    nav->screens.push_back({menu, nullptr, {}});
    scene.Tick(1.f / 60);
    EXPECT_EQ(Focused(), "A");  // reading order without a first widget

    struct Step {
        NavCommand cmd;
        const char* to;
    };
    // A step starts where the one before it ended, so the order is part of the test. From B at x =
    // 500, for example, Right passes the disabled C at 800 and lands on D at 1100.
    const Step steps[] = {
        {NavCommand::Left, "A"},   // the edge: stays
        {NavCommand::Right, "B"},  //
        {NavCommand::Right, "D"},  // C is disabled
        {NavCommand::Down, "T"},   //
        {NavCommand::Left, "G"},   // F is hidden
        {NavCommand::Up, "B"},     // straight above wins over the nearer diagonal
        {NavCommand::Down, "G"},  {NavCommand::Left, "E"},
    };
    for (const Step& s : steps) {
        nav->Navigate(s.cmd);
        EXPECT_EQ(Focused(), s.to);
    }
    // The steps ended on E, so Up leads to A and Right to B.
    nav->Navigate(NavCommand::Up);
    nav->Navigate(NavCommand::Right);
    ASSERT_EQ(Focused(), "B");
    nav->Navigate(NavCommand::Submit);
    EXPECT_EQ(pressedB, 1);
    nav->Navigate(NavCommand::Right);
    nav->Navigate(NavCommand::Down);
    ASSERT_EQ(Focused(), "T");
    // Submit acts by the kind of widget: it clicked the button above, and here it switches the
    // toggle on.
    nav->Navigate(NavCommand::Submit);
    EXPECT_TRUE(tgl->isOn());

    // The frame rides on the focused widget.
    scene.Tick(1.f / 60);
    Transform* t = tgl->transform();
    ASSERT_GT(t->childCount(), 0);
    EXPECT_EQ(t->GetChild(t->childCount() - 1)->gameObject()->name(), "FocusFrame");
}

// The list runs from the topmost screen down: the first entry that is showing gets the focus.
// Cancel counts as taken only if that screen has a back action, and Navigate returns whether the
// command was used.
TEST_F(FocusTest, TheTopmostShowingScreenHasTheFocusAndItsBackActionTakesCancel) {
    GameObject* under = Screen("Under");
    GameObject* over = Screen("Over");
    Btn(under, "Start", 600, 100);
    // Other lies further up and to the left, so reading order would choose it. Focus on Start
    // therefore shows that the given first widget takes precedence.
    Btn(under, "Other", 100, 600);
    Btn(over, "Ok", 600, 300);
    int backs = 0;
    nav->screens.push_back({over, nullptr, [&backs] { ++backs; }});
    nav->screens.push_back({under, under->transform()->Find("Start")->gameObject(), {}});
    over->SetActive(false);
    scene.Tick(1.f / 60);
    EXPECT_EQ(Focused(), "Start");  // the screen's first widget
    EXPECT_FALSE(FocusNavigator::TakesCancel());
    EXPECT_FALSE(nav->Navigate(NavCommand::Cancel));

    over->SetActive(true);
    scene.Tick(1.f / 60);
    EXPECT_EQ(Focused(), "Ok");
    EXPECT_TRUE(FocusNavigator::TakesCancel());
    EXPECT_TRUE(nav->Navigate(NavCommand::Cancel));
    EXPECT_EQ(backs, 1);

    // Nothing showing: commands are not used and no frame stays behind.
    over->SetActive(false);
    under->SetActive(false);
    // There is no tick after the screens are hidden, so Navigate itself has to notice that nothing
    // is showing.
    EXPECT_FALSE(nav->Navigate(NavCommand::Down));
    EXPECT_EQ(nav->activeScreen(), nullptr);
}

TEST_F(FocusTest, AListScrollsToTheFocusedItem) {
    GameObject* screen = Screen("Picker");
    RectTransform* view = Place(screen->transform(), "Viewport", 400, 200, 400, 300);
    view->pivot = {0.f, 0.f};
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    RectTransform* content = Place(view->transform(), "Content", 0, 0, 400, 1000);
    content->anchorMin = {0.f, 1.f};
    content->anchorMax = {1.f, 1.f};
    content->pivot = {0.5f, 1.f};
    // The anchors now span the viewport's width, so sizeDelta.x is added to that width. Keeping
    // the 400 given to Place would make the content 800 wide.
    content->sizeDelta = {0.f, 1000.f};
    scroll->content = content;
    // Items are 100 apart, from 50 to 950 below the top of the content, while the viewport is 300
    // high. Most of them start out of view and can only be seen after scrolling.
    for (int i = 0; i < 10; ++i) {
        RectTransform* item = Place(content->transform(), ("Item" + std::to_string(i)).c_str(), 200,
                                    -50.f - 100.f * static_cast<float>(i), 300, 80);
        // Moves the anchor to the content's top left corner, which is why the y positions above
        // are negative.
        item->anchorMin = item->anchorMax = {0.f, 1.f};
        item->gameObject()->AddComponent<Button>();
    }
    nav->screens.push_back({screen, nullptr, {}});
    scene.Tick(1.f / 60);
    ASSERT_EQ(Focused(), "Item0");
    // Measured once, since scrolling moves the content and not the viewport.
    const UIRect port = UILayout::ScreenRect(view->transform(), ui.screenSize());
    for (int i = 1; i < 10; ++i) {
        nav->Navigate(NavCommand::Down);
        ASSERT_EQ(Focused(), "Item" + std::to_string(i));
        const UIRect r = UILayout::ScreenRect(nav->focusedObject()->transform(), ui.screenSize());
        // Together the two checks require the whole item to lie inside the viewport, with half a
        // pixel of tolerance.
        EXPECT_GE(r.y, port.y - 0.5f) << i;
        EXPECT_LE(r.y + r.height, port.y + port.height + 0.5f) << i;
    }
}

}  // namespace
}  // namespace demolab
