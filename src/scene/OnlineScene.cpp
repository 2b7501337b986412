/*
 * Puts the widgets on the lobby and room objects of the online core and connects them with the
 * level view, the pause menu and the keys. BuildOnlineScene makes a container under the interface;
 * BuildLobby and BuildRoom move the core's objects into it, fill the menus' references and return
 * the parts needed afterwards. List entries are built once as templates in an inactive holder.
 * Presses reach the menus and the manager through Refs that are tested at each press, while
 * OnlineView brings the labels and marks up to date every frame. The core has to be built first,
 * because the menus are fetched from its objects.
 */
#include "scene/OnlineScene.h"

#include <string>

#include "game/CampaignManager.h"
#include "game/MapManager.h"
#include "multiplayer/CreateRoomMenu.h"
#include "multiplayer/DuelConfig.h"
#include "multiplayer/LeaveRoomMenu.h"
#include "multiplayer/MultiplayerManager.h"
#include "multiplayer/PlayersListingMenu.h"
#include "multiplayer/RoomCanvases.h"
#include "multiplayer/RoomListingMenu.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/net/RoomClient.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ModalScreen.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Widgets.h"
#include "scene/SceneWidgets.h"

namespace demolab {

using namespace ui;

namespace {

// The lobby and the room share one panel placement: clear of the message line at the bottom
// centre, and narrow enough for the 1240 reference pixels an 800x480 window leaves.
constexpr float kPanelWidth = 1180.f, kPanelHeight = 560.f, kPanelRise = 40.f;
// The room's player list derives its height from this, so a change here resizes that frame too.
constexpr float kRowHeight = 52.f;      // one entry of the room and player lists
constexpr float kGameRowHeight = 28.f;  // one entry of the in-game list
constexpr int kNicknameChars = 16;      // a name that fits the lists' name column
constexpr int kRoomNameChars = 20;
const Color kDim{0.f, 0.f, 0.f, 0.55f};
const Color kRowColor{0.14f, 0.16f, 0.21f, 0.95f};
const Color kCaptionColor{0.72f, 0.76f, 0.84f, 1.f};
const Color kReadyColor{0.45f, 0.95f, 0.45f, 1.f};
const Color kHostColor{1.f, 0.78f, 0.3f, 1.f};
const Color kJoinColor{0.2f, 0.45f, 0.25f, 0.95f};

// Read afresh on each call, so it is null whenever no manager exists; callers have to test it.
MultiplayerManager* MP() {
    return MultiplayerManager::instance;
}

template <class T, class Fn>
std::function<void()> On(const Ref<T>& ref, Fn fn) {
    // The closure keeps a copy of the Ref and of fn, so it can outlive the builder; the target is
    // tested at each press, and an empty Ref makes the press do nothing.
    return [ref, fn] {
        if (T* t = ref.get()) fn(*t);
    };
}

Text* Caption(const char* name, Transform* parent, const Rect& r, std::string text, float size = 18.f,
              TextAnchor align = TextAnchor::MiddleLeft) {
    Text* t = Label(name, parent, r, std::move(text), size, align);
    t->color = kCaptionColor;
    return t;
}

InputField* MakeField(const char* name, Transform* parent, const Rect& r, const char* placeholder,
                      int limit) {
    GameObject* go = Widget(name, parent, r);
    auto* f = go->AddComponent<InputField>();
    f->placeholder = placeholder;
    f->characterLimit = limit;
    return f;
}

// One of the core's screen objects made a full-screen modal screen under the screens' container,
// with the shared centred panel; returns the panel.
GameObject* Screen(GameObject* root, Transform* parent, const char* name) {
    root->set_name(name);
    // Takes the core's object from the multiplayer root into the interface. The false drops its
    // old world placement, and Place then gives it the full screen.
    root->transform()->SetParent(parent, false);
    Place(root, Fill());
    Panel(root, kDim);
    root->AddComponent<ModalScreen>();
    // The widgets go on this inner panel, while the menus stay on the root: code looking for a
    // button from the root has to search below its direct children.
    GameObject* panel =
        Widget("Panel", root->transform(), At({0.5f, 0.5f}, {0, kPanelRise}, {kPanelWidth, kPanelHeight}));
    Panel(panel, kPanelColor, true, "panel");
    // Stays closed until it is asked for; the ONLINE button opens the lobby.
    root->SetActive(false);
    return panel;
}

// A list under a caption: the frame clips and scrolls, the content stacks its entries.
Transform* List(const char* name, Transform* parent, const Rect& r, bool scrolls) {
    // Returns the content, not the frame, because the menus put their entries there.
    GameObject* frame = Widget(name, parent, r);
    Panel(frame, Color{0.f, 0.f, 0.f, 0.25f}, true, "round");
    // Anchored along the frame's top edge: full width and no height of its own yet.
    GameObject* content =
        Widget("Content", frame->transform(), {{0.f, 1.f}, {1.f, 1.f}, {0.f, 0.f}, {0.f, 0.f}});
    auto* rt = content->GetComponent<RectTransform>();
    // With the pivot on the top edge the content grows downwards and the first entry stays at the
    // top.
    rt->pivot = {0.5f, 1.f};
    auto* layout = content->AddComponent<LayoutGroup>();
    layout->spacing = 6.f;
    layout->paddingTop = layout->paddingBottom = 6.f;
    layout->paddingLeft = layout->paddingRight = 6.f;
    // A list that does not scroll must have a frame tall enough for all its entries, as BuildRoom
    // works out for the player list.
    if (scrolls) frame->AddComponent<ScrollRect>()->content = rt;
    return content->transform();
}

// ---------------------------------------------------------------- the lobby

struct LobbyParts {
    // What BuildOnlineScene needs after the lobby is built: the key screens' roots and first
    // button, the BACK button to bind, and the hint for OnlineView.
    GameObject* root = nullptr;
    GameObject* confirm = nullptr;
    GameObject* back = nullptr;
    GameObject* create = nullptr;
    GameObject* emptyHint = nullptr;
};

// One room of the list: the whole row is the button (RoomListing binds it); JOIN marks it.
GameObject* RoomEntryTemplate(Transform* holder) {
    GameObject* row = Widget("RoomListing", holder, At({0.5f, 0.5f}, {0, 0}, {600, kRowHeight}));
    Panel(row, kRowColor, true, "round");
    row->AddComponent<Button>();
    auto* entry = row->AddComponent<RoomListing>();
    Transform* t = row->transform();
    // The columns are shares of the row's width, so they follow the width the row gets in the
    // list. The pair 8 and -16 narrows the label by 16 and shifts it by 8, which leaves a 16
    // margin on the left and none on the right.
    entry->roomNameT =
        Label("RoomName", t, {{0.f, 0.f}, {0.55f, 1.f}, {8, 0}, {-16, 0}}, "", 20.f, TextAnchor::MiddleLeft);
    entry->maxPlayersT = Label("Players", t, {{0.55f, 0.f}, {0.7f, 1.f}, {0, 0}, {0, 0}}, "", 20.f);
    entry->modeText = Label("Mode", t, {{0.7f, 0.f}, {0.84f, 1.f}, {0, 0}, {0, 0}}, "", 18.f);
    GameObject* join = Widget("JoinMark", t, At({1.f, 0.5f}, {-52, 0}, {88, 38}));
    Panel(join, kJoinColor, false, "button");
    Label("Caption", join->transform(), Fill(), "JOIN", 17.f);
    // Marked once the row is complete; the room menu receives it as its entry template.
    row->SetTemplate(true);
    return row;
}

// Fills the references of the CreateRoomMenu and RoomListingMenu that the core put on lobbyRoot.
// mp may be null: the buttons are still made, but CREATE then does nothing.
LobbyParts BuildLobby(GameObject* lobbyRoot, Transform* screens, Transform* holder, MultiplayerManager* mp) {
    LobbyParts out;
    out.root = lobbyRoot;
    Transform* p = Screen(out.root, screens, "LobbyScreen")->transform();
    auto* create = out.root->GetComponent<CreateRoomMenu>();
    auto* rooms = out.root->GetComponent<RoomListingMenu>();

    Label("Title", p, At({0.f, 1.f}, {130, -36}, {220, 48}), "ONLINE", 34.f, TextAnchor::MiddleLeft);
    // Counts and region along the top right: captions, then the values the menu writes.
    struct Count {
        const char* caption;
        // A reference to the menu's own field, so the assignment in the loop below writes straight
        // into RoomListingMenu.
        Ref<Text>& value;
        float x;
    };
    const Count counts[] = {{"Online", rooms->totalPlayersT, -470.f},
                            {"In lobby", rooms->lobbyPlayersT, -300.f},
                            {"Region", rooms->regionT, -120.f}};
    // Each pair meets around x. For "Online" at -470 the caption spans -560 to -470 and the value
    // -465 to -395, leaving a gap of 5.
    for (const Count& c : counts) {
        Caption((std::string(c.caption) + "Caption").c_str(), p, At({1.f, 1.f}, {c.x - 45.f, -36}, {90, 30}),
                c.caption, 17.f, TextAnchor::MiddleRight);
        // The dash stands until the menu writes a real value.
        c.value = Label((std::string(c.caption) + "Value").c_str(), p,
                        At({1.f, 1.f}, {c.x + 40.f, -36}, {70, 30}), "-", 20.f, TextAnchor::MiddleLeft);
    }

    // Left: the nickname, the room name, create and join by name.
    Caption("NicknameCaption", p, At({0.f, 1.f}, {250, -96}, {440, 26}), "NICKNAME");
    create->userNameIF = MakeField("NicknameField", p, At({0.f, 1.f}, {250, -134}, {440, 50}),
                                   "5 letters or more", kNicknameChars);
    Caption("NicknameHint", p, At({0.f, 1.f}, {250, -172}, {440, 22}), "Enter keeps a new name", 17.f);
    Caption("RoomNameCaption", p, At({0.f, 1.f}, {250, -212}, {440, 26}), "ROOM NAME");
    create->roomName = MakeField("RoomNameField", p, At({0.f, 1.f}, {250, -250}, {440, 50}),
                                 "3 letters or more", kRoomNameChars);
    Ref<MultiplayerManager> mpRef(mp);
    Ref<CreateRoomMenu> createRef(create);
    // CREATE spans 137 - 107 = 30 to 244 and JOIN 256 to 470, so together they keep the edges of
    // the 440 wide fields above, with a gap of 12.
    GameObject* createBtn =
        MakeButton("CreateButton", p, At({0.f, 1.f}, {137, -322}, {214, 56}), "CREATE",
                   On(mpRef, [](MultiplayerManager& m) { m.OnClick_CreateRoom(); }), 22.f);
    GameObject* joinBtn = MakeButton("JoinByNameButton", p, At({0.f, 1.f}, {363, -322}, {214, 56}), "JOIN",
                                     On(createRef, [](CreateRoomMenu& c) { c.OnClick_JoinRoom(); }), 22.f);
    Caption("JoinHint", p, At({0.f, 1.f}, {250, -366}, {440, 22}), "JOIN enters the room of that name", 17.f);
    out.create = createBtn;
    // The manager gets both buttons themselves, so it can reach them without searching the screen.
    if (mp) {
        mp->createRoomBtn = createBtn;
        mp->joinRoomBtn = joinBtn;
    }

    // Right: the open rooms.
    Caption("RoomsCaption", p, At({1.f, 1.f}, {-340, -96}, {640, 26}), "ROOMS");
    // Over the entries' columns (RoomEntryTemplate).
    Caption("NameHeader", p, At({1.f, 1.f}, {-483, -124}, {320, 22}), "NAME", 16.f);
    // An entry filling the list inside its padding is 640 - 12 = 628 wide and starts at 526 in the
    // panel. Its players column is then centred at 526 + 0.625 * 628 = 918.5, and this header sits
    // at 1180 - 262 = 918. Move the headers whenever the column shares or the list change.
    Caption("PlayersHeader", p, At({1.f, 1.f}, {-262, -124}, {90, 22}), "PLAYERS", 16.f,
            TextAnchor::MiddleCenter);
    Caption("ModeHeader", p, At({1.f, 1.f}, {-171, -124}, {86, 22}), "MODE", 16.f, TextAnchor::MiddleCenter);
    // The pivot is on the top edge, so the list reaches from -140 to -540 and leaves 20 of the
    // panel's 560 below it.
    const Rect listRect{{1.f, 1.f}, {1.f, 1.f}, {-340, -140}, {640, 400}, {0.5f, 1.f}};
    rooms->content = List("RoomList", p, listRect, true);
    // Laid over the empty list; OnlineView shows it only while the menu counts no rooms.
    out.emptyHint = Caption("NoRooms", p, {{1.f, 1.f}, {1.f, 1.f}, {-340, -300}, {600, 40}},
                            "No open rooms yet", 18.f, TextAnchor::MiddleCenter)
                        ->gameObject();
    rooms->roomListingTemplate = RoomEntryTemplate(holder);

    // Made without an action: going back also needs the level view, which only BuildOnlineScene
    // knows, so it adds the listener there.
    out.back = MakeButton("LobbyBackButton", p, At({0.f, 0.f}, {100, 40}, {160, 52}), "BACK", {}, 20.f);

    // The join confirmation over the lobby.
    GameObject* confirm = Widget("ConfirmJoinPanel", out.root->transform(), Fill());
    // A child of the lobby's root and not of its panel, so the dimming covers the whole lobby, and
    // closing the lobby hides the question too.
    Panel(confirm, kDim);
    confirm->AddComponent<ModalScreen>();
    GameObject* box = Widget("Box", confirm->transform(), At({0.5f, 0.5f}, {0, kPanelRise}, {520, 250}));
    Panel(box, kPanelColor, true, "panel");
    Transform* b = box->transform();
    Label("Title", b, At({0.5f, 1.f}, {0, -40}, {460, 40}), "JOIN ROOM?", 28.f);
    // Left empty here; RoomListingMenu holds the label for the name of the room being asked about.
    rooms->joinRoomNameT = Label("RoomName", b, At({0.5f, 1.f}, {0, -100}, {460, 40}), "", 26.f);
    rooms->joinRoomNameT->color = kHostColor;
    Ref<RoomListingMenu> roomsRef(rooms);
    MakeButton("ConfirmJoinButton", b, At({0.5f, 0.f}, {-110, 50}, {190, 56}), "JOIN",
               On(roomsRef, [](RoomListingMenu& r) { r.ConfirmJoinRoom(); }), 22.f);
    Ref<GameObject> confirmRef(confirm);
    MakeButton(
        "CancelJoinButton", b, At({0.5f, 0.f}, {110, 50}, {190, 56}), "CANCEL",
        [confirmRef] {
            // Closes the question alone; the lobby beneath stays open.
            if (confirmRef) confirmRef->SetActive(false);
        },
        22.f);
    confirm->SetActive(false);
    rooms->confirmJoinPanel = confirm;
    out.confirm = confirm;
    return out;
}

// ---------------------------------------------------------------- the room

struct RoomParts {
    // Gathered while the room is built, then copied into OnlineView, which keeps these labels and
    // objects current.
    GameObject* root = nullptr;
    GameObject* ready = nullptr;
    GameObject* waiting = nullptr;
    Ref<Text> readyCaption, firepowerT, blocksT, playersCaption, level, serverMap;
};

// Serves two lists. With marks it is a room row with a background and HOST and READY columns;
// without, a plain name for the in-game list, with a clear background.
GameObject* PlayerEntryTemplate(const char* name, Transform* holder, float height, float font, bool marks) {
    GameObject* row = Widget(name, holder, At({0.5f, 0.5f}, {0, 0}, {400, height}));
    Panel(row, marks ? kRowColor : Color{0.f, 0.f, 0.f, 0.f}, false, "round");
    auto* entry = row->AddComponent<PlayerListing>();
    Transform* t = row->transform();
    // The name takes 60% of the row when the marks need the rest, otherwise all of it.
    entry->nickNameT = Label("Nickname", t, {{0.f, 0.f}, {marks ? 0.6f : 1.f, 1.f}, {10, 0}, {-20, 0}}, "",
                             font, TextAnchor::MiddleLeft);
    if (marks) {
        Text* host = Label("HostMark", t, {{0.6f, 0.f}, {0.8f, 1.f}, {0, 0}, {0, 0}}, "HOST", 17.f);
        host->color = kHostColor;
        // No field of the entry points at this mark: OnlineView finds it by the name "HostMark",
        // so a new name here has to be changed there as well.
        host->gameObject()->SetActive(false);
        Text* ready = Label("ReadyMark", t, {{0.8f, 0.f}, {1.f, 1.f}, {0, 0}, {0, 0}}, "READY", 17.f);
        ready->color = kReadyColor;
        ready->gameObject()->SetActive(false);
        // Stays null in the in-game entries, which have no marks.
        entry->readyMark = ready->gameObject();
    }
    row->SetTemplate(true);
    return row;
}

// One duel setting: caption, slider, value. The slider takes the place of the core's plain one,
// with its range and value (the authored values stay there).
Text* SliderRow(const char* name, Transform* parent, float y, const char* caption, Ref<Slider>& slider) {
    Caption((std::string(name) + "Caption").c_str(), parent, At({0.f, 1.f}, {80, y}, {140, 30}), caption,
            17.f);
    // Read before the Ref is overwritten below. Without a core slider the row falls back to a
    // range of 1 to 10 and the value 1.
    const Slider* plain = slider.get();
    Slider* s = MakeSlider(name, parent, At({0.f, 1.f}, {290, y}, {260, 30}), plain ? plain->minValue : 1.f,
                           plain ? plain->maxValue : 10.f, true);
    // Carries the current value over without notifying, as only the widget changes and not the
    // setting.
    s->SetValueWithoutNotify(plain ? plain->value() : 1.f);
    // The caller's Ref now names the new slider; BuildRoom passes it on to the config.
    slider = s;
    return Label((std::string(name) + "Value").c_str(), parent, At({0.f, 1.f}, {460, y}, {50, 30}), "", 20.f);
}

// Fills the references of the three menus the core put on roomRoot. config, mp and mapManager may
// each be null, and then only the links to them are left out.
RoomParts BuildRoom(GameObject* roomRoot, DuelConfig* config, Transform* screens, Transform* holder,
                    MultiplayerManager* mp, GameObject* mapManager) {
    RoomParts out;
    out.root = roomRoot;
    Transform* p = Screen(out.root, screens, "RoomScreen")->transform();
    auto* room = out.root->GetComponent<CurrentRoomCanvas>();
    auto* players = out.root->GetComponent<PlayersListingMenu>();
    auto* leave = out.root->GetComponent<LeaveRoomMenu>();

    players->roomNameT = Label("RoomName", p, At({0.5f, 1.f}, {0, -38}, {760, 50}), "", 34.f);
    out.playersCaption = Caption("PlayersCaption", p, At({0.f, 1.f}, {280, -100}, {520, 26}), "PLAYERS");
    // The height is 4 * (52 + 6) + 12 = 244. Four rows with three gaps and the padding need 208 +
    // 18 + 12 = 238, so four players fit and this list does not scroll.
    players->content =
        List("PlayerList", p,
             {{0.f, 1.f}, {0.f, 1.f}, {280, -116}, {520, 4 * (kRowHeight + 6) + 12}, {0.5f, 1.f}}, false);
    players->playerListingTemplate = PlayerEntryTemplate("PlayerListing", holder, kRowHeight, 21.f, true);

    // Right: level and mode for everybody; the host's controls beside them.
    const float right = 600.f;  // left edge of the right column, from the panel's left
    Caption("LevelCaption", p, At({0.f, 1.f}, {right + 60, -130}, {120, 30}), "LEVEL", 18.f);
    Text* level = Label("LevelValue", p, At({0.f, 1.f}, {right + 280, -130}, {160, 40}), "", 26.f);
    // The menu and OnlineView share this one label; the view rewrites it in each LateUpdate.
    players->cmapT = level;
    out.level = level;
    // What a loaded room key names; the view shows it as the host's label reads (OnlineView).
    Text* serverMap = Label("ServerMap", p, At({0.f, 1.f}, {right + 280, -130}, {160, 40}), "", 26.f);
    // Never switched on here: the label only holds the text that WriteLevel looks at, and it lies
    // exactly over LevelValue, so showing both would overprint.
    serverMap->gameObject()->SetActive(false);
    out.serverMap = serverMap;
    if (MapManager* mm = mapManager ? mapManager->GetComponent<MapManager>() : nullptr)
        mm->currentMPmapT = serverMap;
    Caption("ModeCaption", p, At({0.f, 1.f}, {right + 60, -196}, {120, 30}), "MODE", 18.f);
    players->roomModeT = Label("ModeValue", p, At({0.f, 1.f}, {right + 280, -196}, {160, 40}), "-", 26.f);

    // As large as the panel, so its children use the same coordinates as their neighbours, and one
    // switch hides all the host's controls.
    GameObject* host = Widget("HostLevelSettings", p, Fill());
    Transform* h = host->transform();
    Ref<PlayersListingMenu> playersRef(players);
    // Makes one handler per direction. The selection changes first and the ping follows, so what
    // the ping passes on is already the new level.
    auto arrow = [playersRef](bool next) {
        return [playersRef, next] {
            if (MapManager* mm = MapManager::instance) mm->NextMapID(next);
            if (PlayersListingMenu* pl = playersRef.get()) pl->PingMapChange();
        };
    };
    // With right = 600 the arrows enclose the label: "<" spans 740 to 800, the level 800 to 960
    // and ">" 960 to 1020.
    MakeButton("LevelPrevButton", h, At({0.f, 1.f}, {right + 170, -130}, {60, 44}), "<", arrow(false), 24.f);
    MakeButton("LevelNextButton", h, At({0.f, 1.f}, {right + 390, -130}, {60, 44}), ">", arrow(true), 24.f);
    Ref<MultiplayerManager> mpRef(mp);
    MakeButton("ModeButton", h, At({0.f, 1.f}, {right + 490, -196}, {120, 44}), "SWITCH",
               On(mpRef, [](MultiplayerManager& m) { m.SwitchGameMode(); }), 18.f);
    Toggle* visible =
        MakeToggle("VisibleToggle", h, At({0.f, 1.f}, {right + 170, -426}, {260, 36}), "VISIBLE IN LOBBY");
    // Ticked before the listener is added and without notifying, so building the room does not
    // call SetRoomVisible.
    visible->SetIsOnWithoutNotify(true);
    visible->onValueChanged.AddListener([mpRef](bool on) {
        if (MultiplayerManager* m = mpRef.get()) m->SetRoomVisible(on);
    });
    room->_hostLevelSettings = host;
    // Closed from the start; CurrentRoomCanvas holds it and can open it for the host.
    host->SetActive(false);

    // The duel's settings: shown in duel rooms, moved by the host only.
    GameObject* duel =
        Widget("DuelPanel", p, {{0.f, 1.f}, {0.f, 1.f}, {right + 20, -240}, {540, 140}, {0.f, 1.f}});
    Panel(duel, Color{0.f, 0.f, 0.f, 0.25f}, true, "round");
    // Working copies: SliderRow swaps each for the new slider, and this also works without a
    // config, when both start empty.
    Ref<Slider> firepower = config ? config->firepowerSlider : Ref<Slider>();
    Ref<Slider> blocks = config ? config->blocksSlider : Ref<Slider>();
    // Both rows must be made before the old panel is destroyed below, since the plain sliders they
    // read are its children.
    out.firepowerT = SliderRow("Firepower", duel->transform(), -40, "FIREPOWER", firepower);
    out.blocksT = SliderRow("Blocks", duel->transform(), -100, "BLOCKS", blocks);
    if (config) {
        // The core's plain panel and sliders give way to these.
        if (GameObject* old = config->duelUI.get(); old && old != duel) Destroy(old);
        // From here on the config reads the visible sliders; leaving out any of these three would
        // keep it tied to the panel just destroyed.
        config->duelUI = duel;
        config->firepowerSlider = firepower;
        config->blocksSlider = blocks;
    }
    duel->SetActive(false);

    MakeButton("LeaveButton", p, At({0.f, 0.f}, {100, 40}, {160, 52}), "LEAVE",
               On(Ref<LeaveRoomMenu>(leave), [](LeaveRoomMenu& l) { l.OnClick_LeaveRoom(); }), 20.f);
    out.ready = MakeButton("ReadyButton", p, At({1.f, 0.f}, {-110, 40}, {180, 56}), "READY",
                           On(playersRef, [](PlayersListingMenu& pl) { pl.OnClick_ReadyUp(); }), 22.f);
    // Relies on MakeButton placing the caption as the button's first child.
    out.readyCaption = out.ready->transform()->GetChild(0)->gameObject()->GetComponent<Text>();
    // Takes the same place as READY. OnlineView hides READY from the host, and START waits
    // switched off until the menu shows it.
    GameObject* start = MakeButton("StartGameButton", p, At({1.f, 0.f}, {-110, 40}, {180, 56}), "START",
                                   On(playersRef, [](PlayersListingMenu& pl) { pl.StartTheGame(); }), 22.f);
    start->GetComponent<Image>()->color = kJoinColor;
    start->SetActive(false);
    players->startGameBtn = start;
    // Its right edge is at -190 + 170 = -20, the same as START's at -110 + 90, because the hint
    // stands in START's place while that is hidden.
    Text* waiting = Caption("WaitingHint", p, At({1.f, 0.f}, {-190, 40}, {340, 44}),
                            "START shows once a second player is in", 17.f, TextAnchor::MiddleRight);
    waiting->gameObject()->SetActive(false);
    out.waiting = waiting->gameObject();
    if (mp) mp->visibleTgl = visible;
    return out;
}

// ---------------------------------------------------------------- what changes by itself

// What the menus do not write: the READY button for guests only and its state, the host mark,
// the room's count, the level, the slider values, the empty-list hint, the in-game list while
// playing.
class OnlineView final : public Component {
    DEMOLAB_COMPONENT(OnlineView)
  public:
    // The selected level as every label shows a level: counted from 1. A loaded room key names
    // the same selection; only a custom map has no number.
    void WriteLevel() {
        Text* t = level.get();
        const MapManager* mm = MapManager::instance;
        // Before a map manager exists the label keeps its last text.
        if (!t || !mm) return;
        const Text* key = serverMap.get();
        // Only this exact text counts as a custom map. Otherwise, with cmapid 2 in a pack of 10
        // levels, the label reads "3/10".
        if (key && key->text == "CUSTOM")
            t->text = key->text;
        else
            t->text = std::to_string(mm->cmapid + 1) + "/" + std::to_string(mm->LevelCount(mm->cpackid));
    }

    // Filled by BuildOnlineScene. Each one is tested before use, so an empty Ref only skips its
    // own part of the update.
    Ref<GameObject> ready, waiting, emptyHint, gameList;
    Ref<Text> readyCaption, firepowerT, blocksT, playersCaption, level, serverMap;
    Ref<PlayersListingMenu> players;
    Ref<RoomListingMenu> rooms;
    Ref<DuelConfig> duel;

    // Runs after the frame's Update calls, so what it writes stands over what the menus wrote
    // there. Objects are switched only when their state differs.
    void LateUpdate() override {
        MultiplayerManager* mp = MP();
        // No manager counts as not being the host.
        const bool master = mp && mp->IsMasterClient();
        if (GameObject* r = ready.get()) {
            // Equal means wrong: shown to the host, or hidden from a guest.
            if (r->activeSelf() == master) r->SetActive(!master);
            // The caption is what a press does; the green says the guest is ready now.
            const bool isReady = players && players->_ready;
            if (Text* t = readyCaption.get()) t->text = isReady ? "NOT READY" : "READY";
            if (Image* img = r->GetComponent<Image>()) img->color = isReady ? kJoinColor : kButtonColor;
        }
        if (PlayersListingMenu* pl = players.get()) {
            if (GameObject* w = waiting.get()) {
                // Shown to the host alone, and only while the menu keeps START hidden.
                const bool alone = master && !pl->startShown();
                if (w->activeSelf() != alone) w->SetActive(alone);
            }
            // The count is the length of the menu's list; without a manager the limit reads 4.
            if (Text* t = playersCaption.get())
                t->text = "PLAYERS  " + std::to_string(pl->listings.size()) + "/" +
                          std::to_string(mp ? mp->maxPlayersPerRoom : 4);
            WriteLevel();
            const net::RoomClient* client = mp ? mp->client() : nullptr;
            for (const Ref<PlayerListing>& l : pl->listings) {
                PlayerListing* e = l.get();
                // An entry may already be destroyed while its Ref is still in the list.
                if (!e) continue;
                if (Transform* mark = e->transform()->Find("HostMark")) {
                    // Compared on every frame, so the mark moves by itself when another player
                    // becomes the host. Without a client nobody carries it.
                    const bool isHost = client && e->Player.id == client->masterId();
                    if (mark->gameObject()->activeSelf() != isHost) mark->gameObject()->SetActive(isHost);
                }
            }
        }
        if (DuelConfig* d = duel.get()) {
            // The sliders take whole numbers only, so the cast cuts nothing off.
            if (Text* t = firepowerT.get(); t && d->firepowerSlider)
                t->text = std::to_string(static_cast<int>(d->firepowerSlider->value()));
            if (Text* t = blocksT.get(); t && d->blocksSlider)
                t->text = std::to_string(static_cast<int>(d->blocksSlider->value()));
        }
        if (GameObject* hint = emptyHint.get()) {
            // Without a menu the hint is hidden too, as nothing is known about the rooms.
            const bool empty = rooms && rooms->RoomsCount() == 0;
            if (hint->activeSelf() != empty) hint->SetActive(empty);
        }
        if (GameObject* g = gameList.get()) {
            const bool show = mp && mp->playing();
            if (g->activeSelf() != show) g->SetActive(show);
        }
    }
};

}  // namespace

// Call it once BuildOnlineCore has filled core. It returns the screens' container, which also
// carries OnlineView, or null if the interface or one of the two screen objects is missing; in
// that case nothing has been created.
GameObject* BuildOnlineScene(const OnlineCoreObjects& core, const OnlineSceneLinks& links) {
    if (!links.interface || !core.lobby || !core.room) return nullptr;
    Transform* u = links.interface->transform();
    MultiplayerManager* mp = core.manager;

    // Under the message line, so what the menus say shows over them.
    GameObject* screens = Widget("OnlineScreens", u, Fill());
    // Taking the log's own index pushes the log one place further on, so it is drawn later.
    // Without a LogCanvas the screens stay where Widget put them.
    if (Transform* log = u->Find("LogCanvas")) screens->transform()->SetSiblingIndex(log->GetSiblingIndex());
    GameObject* holder = Widget("OnlineTemplates", screens->transform(), Fill());
    // Inactive as a whole, so no template inside it is drawn or updated.
    holder->SetActive(false);

    LobbyParts lobby = BuildLobby(core.lobby, screens->transform(), holder->transform(), mp);
    RoomParts room =
        BuildRoom(core.room, core.duel, screens->transform(), holder->transform(), mp, links.mapManager);

    // The in-game list of players, left under the weapon button and its hint; hidden under menus.
    GameObject* gameList =
        Widget("OnlinePlayers", u, {{0.f, 1.f}, {0.f, 1.f}, {110, -215}, {200, 0}, {0.5f, 1.f}});
    // The frame starts with no height and its pivot on top, so it extends downwards from the
    // weapon hint as names come in.
    Panel(gameList, Color{0.08f, 0.09f, 0.12f, 0.6f}, false, "round");
    gameList->AddComponent<HudElement>();
    auto* gameLayout = gameList->AddComponent<LayoutGroup>();
    gameLayout->spacing = 0.f;
    gameLayout->paddingTop = gameLayout->paddingBottom = 4.f;
    // Added before the names, so the layout keeps it above them.
    GameObject* header =
        Widget("Header", gameList->transform(), At({0.5f, 1.f}, {0, 0}, {200, kGameRowHeight}));
    Caption("Caption", header->transform(), {{0.f, 0.f}, {0.7f, 1.f}, {10, 0}, {-20, 0}}, "PLAYERS", 16.f);
    // The scene's count label (the manager hides and shows it) moves into the list's header.
    const Rect countRect{{0.7f, 0.f}, {1.f, 1.f}, {-6, 0}, {-12, 0}};
    // Either way this ends up non-null: the scene's own label is moved and restyled, or a new one
    // is made with "0".
    Text* count = nullptr;
    if (Transform* t = u->Find("PlayerCountText")) count = t->gameObject()->GetComponent<Text>();
    if (count) {
        // The false drops the old world placement; Place sets the new one inside the header.
        count->transform()->SetParent(header->transform(), false);
        Place(count->gameObject(), countRect);
        count->fontSize = 17.f;
        count->alignment = TextAnchor::MiddleRight;
    } else {
        count = Label("PlayerCountText", header->transform(), countRect, "0", 17.f, TextAnchor::MiddleRight);
    }
    // A layout of its own for the rows: the manager gets this object as its content and never has
    // the header among its entries.
    GameObject* names = Widget("Names", gameList->transform(), At({0.5f, 1.f}, {0, 0}, {200, 0}));
    auto* namesLayout = names->AddComponent<LayoutGroup>();
    namesLayout->spacing = 0.f;
    gameList->SetActive(false);

    // Other players' nicknames, over the view and under every panel.
    GameObject* plates = Widget("Nameplates", u, Fill());
    // First among the interface's children, so everything else is drawn over the names.
    plates->transform()->SetSiblingIndex(0);
    plates->AddComponent<HudElement>();
    // The template waits in the inactive holder; the manager receives the nameplates' parent
    // separately.
    Text* plate = Label("Nameplate", holder->transform(), At({0.f, 0.f}, {0, 0}, {260, 28}), "", 19.f);
    plate->gameObject()->SetTemplate(true);

    // Without a manager the list and the templates exist but nobody fills them.
    if (mp) {
        mp->playerCountT = count;
        mp->content = names->transform();
        mp->playerListingTemplate =
            PlayerEntryTemplate("GamePlayerListing", holder->transform(), kGameRowHeight, 16.f, false);
        mp->nameplateTemplate = plate->gameObject();
        mp->nameplateParent = plates->transform();
    }

    // ONLINE on the level view, left of the level number as BUILDER is right of it.
    Ref<GameObject> viewRef(links.levelView), lobbyRef(lobby.root);
    Ref<MultiplayerManager> mpRef(mp);
    // Without a level view there is no ONLINE button, while the rest is still built and bound.
    if (GameObject* view = links.levelView) {
        MakeButton(
            "OnlineButton", view->transform(), At({0.f, 0.5f}, {130, 0}, {96, 36}), "ONLINE",
            [viewRef, lobbyRef, mpRef] {
                MultiplayerManager* m = mpRef.get();
                // Tested before anything changes: without a manager the press leaves the level
                // view open and does not strand the player between two screens.
                if (!m) return;
                if (GameObject* v = viewRef.get()) v->SetActive(false);
                // Called before the lobby opens, so the menus come up with going online already
                // under way.
                m->StartOnline();
                if (GameObject* l = lobbyRef.get()) l->SetActive(true);
            },
            15.f);
    }
    // The lobby's BACK: offline again, on the level view.
    if (Button* back = lobby.back->GetComponent<Button>())
        back->onClick.AddListener([viewRef, lobbyRef, mpRef] {
            // The manager leaves first, while the lobby is still open. The two views swap even
            // when the manager is gone, so BACK always leads out.
            if (MultiplayerManager* m = mpRef.get()) m->LeaveLobby();
            if (GameObject* l = lobbyRef.get()) l->SetActive(false);
            if (GameObject* v = viewRef.get()) v->SetActive(true);
        });

    // Back to the room from the online pause menu and from the end screen.
    auto backToRoom = On(mpRef, [](MultiplayerManager& m) { m.BackToRoomLobby_MP(); });
    // One handler serves both buttons; each is made only where its parent panel exists.
    if (Transform* pause = u->Find("MP_PauseMenu"))
        MakeButton("BackToRoomButton", pause, At({0.5f, 0.5f}, {0, -60}, {260, 60}), "BACK TO ROOM",
                   backToRoom);
    CampaignManager* cm = links.campaign ? links.campaign->GetComponent<CampaignManager>() : nullptr;
    if (cm && cm->endLevelCanvasMP)
        MakeButton("BackToRoomButton", cm->endLevelCanvasMP->transform(),
                   At({0.5f, 0.5f}, {0, -60}, {260, 56}), "BACK TO ROOM", backToRoom);

    // Added last, when all the parts it watches exist; its fields are filled before its first
    // LateUpdate.
    auto* view = screens->AddComponent<OnlineView>();
    view->ready = room.ready;
    view->waiting = room.waiting;
    view->playersCaption = room.playersCaption;
    view->level = room.level;
    view->serverMap = room.serverMap;
    view->readyCaption = room.readyCaption;
    view->firepowerT = room.firepowerT;
    view->blocksT = room.blocksT;
    // The menus are fetched from the roots again, as the returned parts do not hold them.
    view->players = room.root->GetComponent<PlayersListingMenu>();
    view->rooms = lobby.root->GetComponent<RoomListingMenu>();
    view->duel = core.duel;
    view->emptyHint = lobby.emptyHint;
    view->gameList = gameList;

    // Keys and pad: the join panel over the lobby over the room; Escape is each one's way back.
    if (auto* nav = links.campaign ? links.campaign->GetComponent<FocusNavigator>() : nullptr) {
        // Turns a button's name into an action for the navigator, so Escape runs exactly what a
        // click on that button would.
        auto press = [](GameObject* root, const char* name) -> std::function<void()> {
            Transform* t = root ? root->transform()->Find(name) : nullptr;
            if (!t) {
                // The wanted buttons sit below the inner panel, not directly under the root, so
                // the first Find misses them. The true takes in inactive objects, which is needed
                // because every screen is closed at this point.
                for (Transform* c : root->GetComponentsInChildren<Transform>(true))
                    if (c->gameObject()->name() == name) t = c;
            }
            // A name that is not found gives an empty Ref, and the key then does nothing.
            Ref<Button> b(t ? t->gameObject()->GetComponent<Button>() : nullptr);
            return [b] {
                if (Button* btn = b.get()) btn->Press();
            };
        };
        using S = FocusNavigator::Screen;
        // Put in front of the screens already there, topmost first. The join question is a child
        // of the lobby and open together with it, so it has to precede the lobby to get the keys.
        nav->screens.insert(nav->screens.begin(),
                            {S{lobby.confirm, nullptr, press(lobby.confirm, "CancelJoinButton")},
                             S{lobby.root, lobby.create, press(lobby.root, "LobbyBackButton")},
                             S{room.root, nullptr, press(room.root, "LeaveButton")}});
    }
    return screens;
}

}  // namespace demolab
