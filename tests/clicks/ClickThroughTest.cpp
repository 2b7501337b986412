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
#include "platform/app/SdlPointerFeed.h"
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
#include "scene/GameScene.h"
#include "weapons/PlayerShooting.h"
#include "weapons/TornadoControl.h"

using namespace demolab;
using demolab::testing::TempPrefs;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kFramesAfterClick = 60;  // a second of play: a late shot shows too

struct Window {
    Window() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ok = SDL_Init(SDL_INIT_VIDEO) == 0;
        if (ok) window = SDL_CreateWindow("clicks", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
    }
    ~Window() {
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
    bool ok = false;
    SDL_Window* window = nullptr;
};

// What a click may not have done unless it was that button's job.
struct Outcome {
    uint64_t shots = 0, detonations = 0;
    size_t placed = 0;
    int cash = 0, stars = 0;
};

struct ClickTest : ::testing::Test {
    void SetUp() override {
        Time::Reset();
        InputSystem::Reset();
        Application::ResetQuit();
        MultiplayerManager::SetConnected(false);
        PlayerController::modes = {};
    }
    void TearDown() override {
        scene.DestroyAll();
        PlayerController::modes = {};
        InputSystem::Reset();
    }
    void Build() {
        scene.DestroyAll();
        PreferenceStore::DeleteAll();
        InputSystem::Reset();
        Time::Reset();
        TouchOnly::touchSeen = false;  // a desktop: the mouse alone
        events.SetScreenSize({kWidth, kHeight});
        PreferenceStore::SetInt("SandboxMode", 1);  // these screens are played free
        objects = BuildGameScene();
        Frames(8);  // settled: the level grid is built again once the first structure stands
        // A first launch asks for ad consent before anything else takes a click.
        ASSERT_NE(ModalScreen::Top(), nullptr);
        ASSERT_EQ(ModalScreen::Top()->gameObject()->name(), "ConsentPanel");
        ASSERT_FALSE(PreferenceStore::HasKey(AdsManager::kNpaKey)) << "nothing is stored before the answer";
        Click("NonPersonalisedButton");
        ASSERT_EQ(PreferenceStore::GetInt(AdsManager::kNpaKey, -1), 1);
        ASSERT_EQ(ModalScreen::Top(), nullptr);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            InputSystem::Update();
            scene.Tick(1.f / 60.f);
        }
    }
    // One event, handed out as the window loop does: the input queue first, then the widgets.
    void Feed(SDL_Event e) {
        FeedSdlEvent(&e);
        feed.Handle(e, sdl.window, events);
    }
    // A left click at a point of the screen (pixels from the bottom-left), down and up within one
    // frame as a quick click at a low frame rate lands.
    void ClickAt(Vector2 at) {
        const int x = static_cast<int>(at.x), y = kHeight - static_cast<int>(at.y);
        const Uint32 id = SDL_GetWindowID(sdl.window);
        SDL_Event move{};
        move.type = SDL_MOUSEMOTION;
        move.motion.windowID = id;
        move.motion.x = x;
        move.motion.y = y;
        Feed(move);
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event b{};
            b.type = type;
            b.button.windowID = id;
            b.button.button = SDL_BUTTON_LEFT;
            b.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            b.button.clicks = 1;
            b.button.x = x;
            b.button.y = y;
            Feed(b);
        }
    }
    // Showing, clickable widgets: buttons and toggles that the pointer reaches at their centre.
    std::vector<Selectable*> Clickable() {
        UIEventSystem::ArrangeLayouts();  // as a drawn frame leaves them
        std::vector<Selectable*> out;
        for (Canvas* c : UIEventSystem::CanvasesInOrder()) {
            std::vector<GameObject*> order;
            UIEventSystem::CollectDrawOrder(c->gameObject(), order);
            for (GameObject* go : order) {
                Selectable* s = go->GetComponent<Button>();
                if (!s) s = go->GetComponent<Toggle>();
                if (!s || !s->interactable || !s->isActiveAndEnabled()) continue;
                const Vector2 at = UILayout::ScreenRect(go->transform(), events.screenSize()).center();
                GameObject* hit = events.Raycast(at);
                if (hit && hit->transform()->IsChildOf(go->transform())) out.push_back(s);
            }
        }
        return out;
    }
    // Sibling indices from the canvas down: the same widget in a scene built again.
    static std::string PathOf(GameObject* go) {
        std::vector<int> steps;
        for (Transform* t = go->transform(); t && t->parent(); t = t->parent())
            steps.push_back(t->GetSiblingIndex());
        std::string path;
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) path.append("/").append(std::to_string(*it));
        return path;
    }
    GameObject* AtPath(const std::string& path) {
        Transform* t = objects.interface ? objects.interface->transform() : nullptr;
        size_t i = 1;
        while (t && i < path.size()) {
            const size_t slash = path.find('/', i);
            const int index = std::stoi(path.substr(i, slash - i));
            t = index < t->childCount() ? t->GetChild(index) : nullptr;
            i = slash == std::string::npos ? path.size() : slash + 1;
        }
        return t ? t->gameObject() : nullptr;
    }
    GameObject* Showing(const char* name) {
        for (Selectable* s : Clickable())
            if (s->gameObject()->name() == name) return s->gameObject();
        return nullptr;
    }
    void Click(const char* name) {
        GameObject* go = Showing(name);
        ASSERT_NE(go, nullptr) << name << " is not there to click";
        ClickAt(UILayout::ScreenRect(go->transform(), events.screenSize()).center());
        Frames(3);
    }
    Outcome Now() {
        Outcome o;
        if (PlayerShooting* s = PlayerShooting::instance) {
            o.shots = s->shotsFired;
            o.detonations = s->detonationsStarted;
        }
        o.placed =
            scene.FindObjectsOfType<Charge>().size() + scene.FindObjectsOfType<TornadoControl>().size();
        if (MoneyManager* m = MoneyManager::instance) {
            o.cash = m->moneyBalance;
            o.stars = m->starsBalance;
        }
        return o;
    }

    Window sdl;
    TempPrefs prefs;
    Scene scene;
    UIEventSystem events;
    SdlPointerFeed feed;
    GameSceneObjects objects;
};

void Campaign() {
    if (CampaignManager* cm = CampaignManager::instance) cm->sandboxModTgl->SetIsOn(false);
}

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
             if (DebriManager* dm = DebriManager::instance) dm->FinishLevel();
             t.Frames(3);
         }},
    };
    return screens;
}

// Buttons whose job is one of the things the others must not do.
bool MayFire(const std::string& name) {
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
    Frames(60);  // past the reload
    const Outcome before = Now();
    ClickAt({kWidth * 0.5f, kHeight * 0.55f});  // the open view, beside the crosshair
    Frames(3);
    EXPECT_EQ(Now().shots, before.shots + 1) << "a click on the view is a shot";
    Frames(60);
    ClickAt(UILayout::ScreenRect(Showing("PauseButton")->transform(), events.screenSize()).center());
    Frames(3);
    EXPECT_EQ(Now().shots, before.shots + 1) << "the pause button fired";
}

TEST_F(ClickTest, EveryButtonOfEveryScreenDoesOnlyItsJob) {
    ASSERT_TRUE(sdl.ok && sdl.window) << SDL_GetError();
    int clicked = 0;
    for (const Screen& screen : Screens()) {
        Build();
        screen.enter(*this);
        std::vector<std::pair<std::string, std::string>> buttons;  // path, name
        for (Selectable* s : Clickable())
            buttons.emplace_back(PathOf(s->gameObject()), s->gameObject()->name());
        ASSERT_FALSE(buttons.empty()) << screen.name << " shows no button";
        for (const auto& [path, name] : buttons) {
            SCOPED_TRACE(std::string(screen.name) + ": " + name + " " + path);
            Build();
            screen.enter(*this);
            GameObject* go = AtPath(path);
            ASSERT_NE(go, nullptr);
            Selectable* sel = go->GetComponent<Button>();
            if (!sel) sel = go->GetComponent<Toggle>();
            ASSERT_NE(sel, nullptr);
            int presses = 0;
            if (auto* b = dynamic_cast<Button*>(sel)) b->onClick.AddListener([&presses] { ++presses; });
            if (auto* t = dynamic_cast<Toggle*>(sel))
                t->onValueChanged.AddListener([&presses](bool) { ++presses; });
            const Outcome before = Now();
            UIEventSystem::ArrangeLayouts();
            ClickAt(UILayout::ScreenRect(go->transform(), events.screenSize()).center());
            Frames(kFramesAfterClick);
            const Outcome after = Now();
            EXPECT_EQ(presses, 1) << "the click did not reach the button";
            if (!MayFire(name)) {
                EXPECT_EQ(after.shots, before.shots) << "fired";
                EXPECT_EQ(after.placed, before.placed) << "placed a weapon";
            }
            if (!MayDetonate(name)) {
                EXPECT_EQ(after.detonations, before.detonations) << "detonated";
            }
            if (!MaySpend(name)) {
                EXPECT_EQ(after.cash, before.cash) << "spent or earned cash";
                EXPECT_EQ(after.stars, before.stars) << "spent or earned stars";
            }
            ++clicked;
        }
    }
    RecordProperty("buttons_clicked", clicked);
}

}  // namespace
