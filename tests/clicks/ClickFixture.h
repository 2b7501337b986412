#pragma once
// A game scene clicked and typed into through the window's own event path: SDL events go to the
// input queue, then to the widget event system, as the window loop hands them out. SDL's dummy
// video driver gives the window; no display is needed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
#include "scene/GameScene.h"
#include "services/AdsManager.h"

namespace demolab::testing {

constexpr int kWidth = 1280, kHeight = 720;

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

struct ClickFixture : ::testing::Test {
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
    // A key pressed and let go, as the window's keyboard sends it.
    void PressKey(SDL_Keycode sym, SDL_Scancode code) {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event k{};
            k.type = type;
            k.key.windowID = SDL_GetWindowID(sdl.window);
            k.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            k.key.keysym.sym = sym;
            k.key.keysym.scancode = code;
            Feed(k);
        }
    }
    // Text typed on the keyboard: each letter's key and the text event SDL makes of it.
    void Type(const std::string& text) {
        for (char c : text) {
            SDL_Event t{};
            t.type = SDL_TEXTINPUT;
            t.text.windowID = SDL_GetWindowID(sdl.window);
            t.text.text[0] = c;
            const bool letter = c >= 'a' && c <= 'z';
            const SDL_Scancode code =
                letter ? static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a')) : SDL_SCANCODE_SPACE;
            SDL_Event down{};
            down.type = SDL_KEYDOWN;
            down.key.windowID = t.text.windowID;
            down.key.state = SDL_PRESSED;
            down.key.keysym.scancode = code;
            down.key.keysym.sym = SDL_GetKeyFromScancode(code);
            Feed(down);
            Feed(t);
            SDL_Event up = down;
            up.type = SDL_KEYUP;
            up.key.state = SDL_RELEASED;
            Feed(up);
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
    Window sdl;
    TempPrefs prefs;
    Scene scene;
    UIEventSystem events;
    SdlPointerFeed feed;
    GameSceneObjects objects;
};

}  // namespace demolab::testing
