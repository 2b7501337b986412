// The online screens as a player meets them: opened from the level view, typed into with the
// window's keyboard events, and laid out so that every piece shows whole at the largest and the
// smallest window the game supports.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClickFixture.h"
#include "multiplayer/MultiplayerManager.h"
#include "multiplayer/PlayersListingMenu.h"
#include "multiplayer/RoomCanvases.h"
#include "multiplayer/RoomListingMenu.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/Keyboard.h"
#include "platform/ui/ModalScreen.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UILayout.h"
#include "platform/ui/Widgets.h"

using namespace demolab;
using demolab::testing::ClickFixture;

namespace {

struct OnlineScreens : ClickFixture {
    // The lobby is left while the scene still exists; the base TearDown destroys it.
    void TearDown() override {
        if (MultiplayerManager* mp = MultiplayerManager::instance) mp->LeaveLobby();
        ClickFixture::TearDown();
    }
    // Finds an object by name whether or not it is showing, where Showing() sees only what can be
    // clicked. Objects inside list templates are skipped, and the first match wins.
    GameObject* Named(const char* name) {
        for (Transform* t : objects.interface->GetComponentsInChildren<Transform>(true))
            if (t->gameObject()->name() == name && !t->gameObject()->inTemplate()) return t->gameObject();
        return nullptr;
    }
    // Gives a text even when no modal screen is open, so a failed comparison prints a name instead
    // of reading through null.
    std::string TopName() {
        const ModalScreen* top = ModalScreen::Top();
        return top ? top->gameObject()->name() : std::string("(none)");
    }
    // Clicks an object already in hand. Input fields need this, since Click() looks only among
    // buttons and toggles.
    void ClickOn(GameObject* go) {
        ASSERT_NE(go, nullptr);
        ClickAt(UILayout::ScreenRect(go->transform(), events.screenSize()).center());
        Frames(2);
    }
    // Every press of a button under `root` from now on.
    int* CountPresses(GameObject* root) {
        // The count restarts at zero, but listeners from an earlier call stay on their buttons, so
        // calling this twice for the same root would count each press twice. Inactive buttons are
        // included. The pointer leads to the fixture's own member and follows later presses.
        presses = 0;
        for (Button* b : root->GetComponentsInChildren<Button>(true))
            b->onClick.AddListener([this] { ++presses; });
        return &presses;
    }
    int presses = 0;
};

// Follows who owns the keyboard: the focused field first, then the menus once the edit has ended.
// The press counter and the name of the top screen show whether a key leaked through to the lobby.
TEST_F(OnlineScreens, KeysTypedIntoAFieldStayOutOfTheGameAndTheMenus) {
    ASSERT_TRUE(sdl.ok && sdl.window) << SDL_GetError();
    Build();
    Click("OnlineButton");
    ASSERT_EQ(TopName(), "LobbyScreen");
    GameObject* lobby = Named("LobbyScreen");
    const int* pressed = CountPresses(lobby);

    auto* room = Named("RoomNameField")->GetComponent<InputField>();
    ClickOn(room->gameObject());
    ASSERT_EQ(events.focusedField(), room);
    // A key held down while the field has it: the game's keyboard never sees it.
    SDL_Event held{};
    held.type = SDL_KEYDOWN;
    held.key.windowID = SDL_GetWindowID(sdl.window);
    held.key.keysym.scancode = SDL_SCANCODE_W;
    held.key.keysym.sym = SDLK_w;
    Feed(held);
    // The frame runs InputSystem::Update(), which is when a key in the input queue would show as
    // pressed.
    Frames(1);
    EXPECT_FALSE(Keyboard::current().IsPressed(Key::W));
    held.type = SDL_KEYUP;
    Feed(held);
    Type("wasd room");
    // Enter is given three frames, so a press handled late by the menu would still be counted.
    PressKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
    Frames(3);
    EXPECT_EQ(room->text(), "wasd room");
    EXPECT_EQ(events.focusedField(), nullptr) << "Enter ends the edit";
    EXPECT_EQ(*pressed, 0) << "the Enter that ended the edit also pressed a button";
    EXPECT_EQ(TopName(), "LobbyScreen");

    auto* nick = Named("NicknameField")->GetComponent<InputField>();
    // The name to which Escape must bring the field back.
    const std::string before = nick->text();
    ClickOn(nick->gameObject());
    Type("zed");
    EXPECT_EQ(nick->text(), "zed") << "the first letter typed replaces the selected name";
    PressKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    Frames(3);
    EXPECT_EQ(nick->text(), before) << "Escape cancels the edit";
    EXPECT_EQ(TopName(), "LobbyScreen") << "the Escape that cancelled the edit also left the lobby";
    EXPECT_EQ(*pressed, 0);

    // With no field focused the keys are the menus' again: Escape is the lobby's BACK.
    PressKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    Frames(3);
    // Exactly one press since counting began: this Escape acted as a button, and neither of the
    // two keys that ended an edit did.
    EXPECT_EQ(*pressed, 1);
    EXPECT_FALSE(lobby->activeSelf());
    EXPECT_TRUE(Named("LevelView")->activeInHierarchy());
}

// The pieces a player reads or touches: texts, buttons, toggles, sliders and fields. A button's
// own caption is part of the button.
std::vector<GameObject*> Pieces(GameObject* root) {
    std::vector<GameObject*> out;
    std::vector<GameObject*> order;
    UIEventSystem::CollectDrawOrder(root, order);
    for (GameObject* go : order) {
        const bool widget = go->GetComponent<Selectable>() != nullptr;
        const Text* text = go->GetComponent<Text>();
        // An empty text draws nothing, so it cannot leave the window or cover anything.
        if (!widget && !(text && !text->text.empty())) continue;
        Transform* parent = go->transform()->parent();
        // A text directly under a widget is its caption and is left out. Room rows are the
        // exception: a row is itself a widget, but its room name, player count and mode are
        // separate texts that must not run into each other.
        if (!widget && parent && parent->gameObject()->GetComponent<Selectable>() &&
            !parent->gameObject()->GetComponent<RoomListing>())
            continue;
        out.push_back(go);
    }
    return out;
}

// Two rectangles overlap only if they share more than one pixel on both axes. With a covering x
// from 0 to 100, a b that starts at 99 passes, as 99 + 1 < 100 is false, while one that starts at
// 98 counts as overlapping.
bool Overlap(const UIRect& a, const UIRect& b) {
    constexpr float kSlack = 1.f;  // pixels: touching edges are fine
    return a.x + kSlack < b.x + b.width && b.x + kSlack < a.x + a.width && a.y + kSlack < b.y + b.height &&
           b.y + kSlack < a.y + a.height;
}

TEST_F(OnlineScreens, EveryPieceFitsTheWindowAndNoneCoversAnotherAtBothSizes) {
    Build();
    MultiplayerManager* mp = MultiplayerManager::instance;
    ASSERT_NE(mp, nullptr);
    // Lists as full as they get, with long names.
    auto fill = [](const Ref<GameObject>& tmpl, Transform* content, int n, auto write) {
        for (int i = 0; i < n; ++i) write(Instantiate(tmpl.get(), content));
    };
    // Rows are cloned from the menus' own templates and filled by hand, so the layout is tested
    // without a connection.
    auto* rooms = Named("LobbyScreen")->GetComponent<RoomListingMenu>();
    fill(rooms->roomListingTemplate, rooms->content.get(), 3, [rooms](GameObject* e) {
        auto* l = e->GetComponent<RoomListing>();
        rooms->listings.push_back(l);
        l->roomNameT->text = "Tuesday demolition";
        l->maxPlayersT->text = "4/4";
        l->modeText->text = "Coop";
    });
    auto* players = Named("RoomScreen")->GetComponent<PlayersListingMenu>();
    fill(players->playerListingTemplate, players->content.get(), 4, [](GameObject* e) {
        auto* l = e->GetComponent<PlayerListing>();
        l->nickNameT->text = "Demolisher_2000";
        // Both marks are shown on each row, the widest a row can be; either may be absent from the
        // template.
        if (l->readyMark) l->readyMark->SetActive(true);
        if (Transform* host = e->transform()->Find("HostMark")) host->gameObject()->SetActive(true);
    });
    rooms->joinRoomNameT->text = "Tuesday demolition";
    Frames(1);

    // A state is forced by switching objects on and off directly, with no clicks.
    struct State {
        const char* name;
        const char* checked;  // the screen or panel whose pieces are checked
        std::vector<const char*> on, off;
    };
    const State states[] = {
        {"lobby", "LobbyScreen", {"LobbyScreen"}, {"ConfirmJoinPanel"}},
        {"join panel", "ConfirmJoinPanel", {"LobbyScreen", "ConfirmJoinPanel"}, {}},
        {"room, host of a duel",
         "RoomScreen",
         {"RoomScreen", "HostLevelSettings", "DuelPanel", "StartGameButton"},
         {"ReadyButton"}},
        {"room, guest",
         "RoomScreen",
         {"RoomScreen", "DuelPanel", "ReadyButton"},
         {"HostLevelSettings", "StartGameButton"}},
    };
    // These sizes go only to ScreenRect, which works out the rectangles for them; the SDL window
    // keeps its own size.
    const Vector2 sizes[] = {{1280.f, 720.f}, {800.f, 480.f}};
    for (const State& state : states) {
        for (const char* n : state.on) Named(n)->SetActive(true);
        for (const char* n : state.off) Named(n)->SetActive(false);
        // Must follow the switching, because the layouts depend on which children are active.
        UIEventSystem::ArrangeLayouts();
        for (const Vector2& size : sizes) {
            SCOPED_TRACE(std::string(state.name) + " at " + std::to_string(static_cast<int>(size.x)));
            const std::vector<GameObject*> pieces = Pieces(Named(state.checked));
            // Guards against an empty or nearly empty list, with which the loops below would pass
            // without checking anything.
            ASSERT_GT(pieces.size(), 3u);
            for (size_t i = 0; i < pieces.size(); ++i) {
                const UIRect a = UILayout::ScreenRect(pieces[i]->transform(), size);
                // The edges belong to the window: a piece ending exactly at the right or top
                // border still fits.
                EXPECT_TRUE(a.x >= 0.f && a.y >= 0.f && a.x + a.width <= size.x && a.y + a.height <= size.y)
                    << pieces[i]->name() << " leaves the window";
                // Starting at i + 1 compares each pair once and no piece with itself.
                for (size_t j = i + 1; j < pieces.size(); ++j) {
                    Transform* ta = pieces[i]->transform();
                    Transform* tb = pieces[j]->transform();
                    // A piece lies on its own parent by design, as a room's name does on its row,
                    // so such pairs are not compared.
                    if (ta->IsChildOf(tb) || tb->IsChildOf(ta)) continue;
                    EXPECT_FALSE(Overlap(a, UILayout::ScreenRect(tb, size)))
                        << pieces[i]->name() << " and " << pieces[j]->name() << " overlap";
                }
            }
        }
        // Only the objects switched on are reset. Those in the off list stay hidden, so a later
        // state that needs one must name it, as the guest's state does with ReadyButton after the
        // host's state hid it.
        for (const char* n : state.on) Named(n)->SetActive(false);
    }
}

}  // namespace
