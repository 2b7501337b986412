// Every button of every screen, clicked with real mouse events: SDL button events go through the
// same two hand-offs as a window's (the input queue, then the widget event system), then the game
// runs on. A click does what its button does and nothing else: no shot, no placed weapon, no
// detonation and no purchase comes of it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "destruction/DebriManager.h"
#include "explosives/Charge.h"
#include "game/CampaignManager.h"
#include "game/MoneyManager.h"
#include "multiplayer/MultiplayerManager.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/input/SdlInput.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/ModalScreen.h"
#include "platform/ui/TouchOnly.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UILayout.h"
#include "platform/ui/Widgets.h"
#include "player/PlayerController.h"
#include "prefs/TempPrefs.h"
#include "services/AdsManager.h"
#include "weapons/PlayerShooting.h"
#include "weapons/TornadoControl.h"
#include "ClickFixture.h"

using namespace demolab;
using demolab::testing::ClickFixture;
using demolab::testing::kHeight;
using demolab::testing::kWidth;
using demolab::testing::TempPrefs;

namespace {

constexpr int kFramesAfterClick = 60;  // a second of play: a late shot shows too

// What a click may not have done unless it was that button's job.
struct Outcome {
    // Running totals kept by PlayerShooting, so only the difference between two snapshots means
    // anything.
    uint64_t shots = 0, detonations = 0;
    size_t placed = 0;
    int cash = 0, stars = 0;
};

// Adds snapshots to the fixture: Now() is read before and after a click and the two results are
// compared. A manager that does not exist leaves its fields at zero, so it shows no change as long
// as it is absent both times.
struct ClickTest : ClickFixture {
    Outcome Now() {
        Outcome o;
        if (PlayerShooting* s = PlayerShooting::instance) {
            o.shots = s->shotsFired;
            o.detonations = s->detonationsStarted;
        }
        // Counts what stands in the scene at this moment, charges and tornado controls together.
        o.placed =
            scene.FindObjectsOfType<Charge>().size() + scene.FindObjectsOfType<TornadoControl>().size();
        if (MoneyManager* m = MoneyManager::instance) {
            o.cash = m->moneyBalance;
            o.stars = m->starsBalance;
        }
        return o;
    }
};

// Build() stores SandboxMode as 1, so a fresh scene starts in sandbox. Entries that need the
// campaign turn the toggle off first, before StartButton is clicked.
void Campaign() {
    if (CampaignManager* cm = CampaignManager::instance) cm->sandboxModTgl->SetIsOn(false);
}

// One screen and the way to it from a freshly built level view. The name appears only in failure
// messages; enter must give the same widgets on each run, because buttons are found again by their
// sibling path.
struct Screen {
    const char* name;
    std::function<void(ClickTest&)> enter;
};

const std::vector<Screen>& Screens() {
    static const std::vector<Screen> screens = {
        {"level view, sandbox", [](ClickTest&) {}},
        {"level view, campaign", [](ClickTest&) { Campaign(); }},
        {"settings over the level view", [](ClickTest& t) { t.Click("SettingsButton"); }},
        {"weapon list", [](ClickTest& t) { t.Click("WeaponsButton"); }},
        {"shot picker",
         [](ClickTest& t) {
             Campaign();
             t.Click("StartButton");
             t.Click("AddButton");
         }},
        {"sandbox play", [](ClickTest& t) { t.Click("StartButton"); }},
        {"campaign play",
         [](ClickTest& t) {
             Campaign();
             t.Click("StartButton");
             t.Click("AddButton");
             t.Click("PickerStartButton");
         }},
        {"slot list",
         [](ClickTest& t) {
             t.Click("StartButton");
             t.Click("SlotsButton");
         }},
        {"time-speed panel",
         [](ClickTest& t) {
             t.Click("StartButton");
             t.Click("TimeSpeedButton");
         }},
        {"pause menu",
         [](ClickTest& t) {
             t.Click("StartButton");
             t.Click("PauseButton");
         }},
        {"settings over the pause menu",
         [](ClickTest& t) {
             t.Click("StartButton");
             t.Click("PauseButton");
             t.Click("SettingsButton");
         }},
        {"end screen",
         [](ClickTest& t) {
             Campaign();
             t.Click("StartButton");
             t.Click("AddButton");
             t.Click("PickerStartButton");
             // Ends the level directly instead of playing it out; the frames after it let the end
             // screen come up before its buttons are listed.
             if (DebriManager* dm = DebriManager::instance) dm->FinishLevel();
             t.Frames(3);
         }},
    };
    return screens;
}

// Buttons whose job is one of the things the others must not do.
bool MayFire(const std::string& name) {
    // This exemption covers placed weapons as well as shots.
    return name == "FireButton";
}
bool MayDetonate(const std::string& name) {
    return name == "DetonateButton";
}
bool MaySpend(const std::string& name) {
    return name == "UpgradeButton" || name == "UnlockButton";
}

TEST_F(ClickTest, AClickOnTheViewFiresAndOnTheInterfaceDoesNot) {
    ASSERT_TRUE(sdl.ok && sdl.window) << SDL_GetError();
    Build();
    Click("StartButton");
    // 60 ticks of 1/60 s are one second of game time.
    Frames(60);  // past the reload
    const Outcome before = Now();
    // The point is (640, 396) from the bottom-left, which ClickAt turns into SDL's y of 720 - 396
    // = 324, or 36 pixels above the middle of the window.
    ClickAt({kWidth * 0.5f, kHeight * 0.55f});  // the open view, beside the crosshair
    Frames(3);
    EXPECT_EQ(Now().shots, before.shots + 1) << "a click on the view is a shot";
    // Waits out the reload again. Without it, a shot let through by the pause button could be held
    // back by the reload and the check below would pass for the wrong reason.
    Frames(60);
    ClickAt(UILayout::ScreenRect(Showing("PauseButton")->transform(), events.screenSize()).center());
    Frames(3);
    EXPECT_EQ(Now().shots, before.shots + 1) << "the pause button fired";
}

TEST_F(ClickTest, EveryButtonOfEveryScreenDoesOnlyItsJob) {
    ASSERT_TRUE(sdl.ok && sdl.window) << SDL_GetError();
    int clicked = 0;
    // The first build of a screen only lists its buttons. They are kept as path and name, not as
    // pointers, because each later Build() destroys the scene those pointers belong to.
    for (const Screen& screen : Screens()) {
        Build();
        screen.enter(*this);
        std::vector<std::pair<std::string, std::string>> buttons;  // path, name
        for (Selectable* s : Clickable())
            buttons.emplace_back(PathOf(s->gameObject()), s->gameObject()->name());
        ASSERT_FALSE(buttons.empty()) << screen.name << " shows no button";
        for (const auto& [path, name] : buttons) {
            SCOPED_TRACE(std::string(screen.name) + ": " + name + " " + path);
            // A new scene for each button, so that what one click changed, such as a closed panel
            // or spent money, cannot affect the next.
            Build();
            screen.enter(*this);
            GameObject* go = AtPath(path);
            ASSERT_NE(go, nullptr);
            // The same order of lookup as in Clickable(), so the widget tested is the one that was
            // listed.
            Selectable* sel = go->GetComponent<Button>();
            if (!sel) sel = go->GetComponent<Toggle>();
            ASSERT_NE(sel, nullptr);
            int presses = 0;
            // Listeners are added after the screen is entered, so the clicks that led here are not
            // counted. A widget is either a button or a toggle, and only the matching cast adds
            // one.
            if (auto* b = dynamic_cast<Button*>(sel)) b->onClick.AddListener([&presses] { ++presses; });
            if (auto* t = dynamic_cast<Toggle*>(sel))
                t->onValueChanged.AddListener([&presses](bool) { ++presses; });
            const Outcome before = Now();
            // Puts the layouts in place before the rectangle is read, as Clickable() does, so the
            // click lands on the widget's centre.
            UIEventSystem::ArrangeLayouts();
            ClickAt(UILayout::ScreenRect(go->transform(), events.screenSize()).center());
            Frames(kFramesAfterClick);
            const Outcome after = Now();
            // Zero means something else took the click; two or more means one click was handled
            // twice. Without this check a click that reached nothing would pass all the checks
            // below.
            EXPECT_EQ(presses, 1) << "the click did not reach the button";
            if (!MayFire(name)) {
                EXPECT_EQ(after.shots, before.shots) << "fired";
                EXPECT_EQ(after.placed, before.placed) << "placed a weapon";
            }
            if (!MayDetonate(name)) {
                EXPECT_EQ(after.detonations, before.detonations) << "detonated";
            }
            // Compared for equality, so a button that hands out cash or stars fails just as one
            // that takes them.
            if (!MaySpend(name)) {
                EXPECT_EQ(after.cash, before.cash) << "spent or earned cash";
                EXPECT_EQ(after.stars, before.stars) << "spent or earned stars";
            }
            ++clicked;
        }
    }
    // Writes the number of buttons clicked into the test report.
    RecordProperty("buttons_clicked", clicked);
}

}  // namespace
