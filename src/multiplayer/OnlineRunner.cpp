/*
 * Lets scripted scenarios play the online part of the game and report on it. Each step reads its
 * parameters, then tests that the manager, connection or room it depends on is there, and then
 * calls the same menu or manager methods the buttons use. A missing condition comes back as a
 * failed Status with the reason in words. Steps do not wait for the room service: its answers
 * arrive as the manager polls it, and OnlineSection shows whatever state has been reached when it
 * is called. RegisterOnlineRunnerHooks ties the steps, the report section and the server setting
 * to the runner.
 */
#include "multiplayer/OnlineRunner.h"

#include <nlohmann/json.hpp>

#include "common/OnlineGame.h"
#include "common/RunnerHooks.h"
#include "multiplayer/CreateRoomMenu.h"
#include "multiplayer/DuelConfig.h"
#include "multiplayer/LeaveRoomMenu.h"
#include "multiplayer/MultiplayerManager.h"
#include "multiplayer/NetValues.h"
#include "multiplayer/NetworkedAvatar.h"
#include "multiplayer/PlayersListingMenu.h"
#include "multiplayer/RoomCanvases.h"
#include "multiplayer/RoomListingMenu.h"
#include "platform/core/Scene.h"
#include "platform/net/RoomClient.h"
#include "platform/ui/Widgets.h"

namespace demolab {

namespace {

using nlohmann::json;

// Longest name a step may give: the room service's own limit.
constexpr size_t kMaxNameBytes = 32;

MultiplayerManager* Manager() {
    return MultiplayerManager::instance;
}

Status NeedManager() {
    return Manager() ? Status() : Fail("there is no multiplayer manager");
}

// The three Need checks build on each other: a room needs a connection, which needs a manager. The
// first one missing gives the message, and after NeedRoom succeeds Manager() can be used without a
// null test.
Status NeedConnected() {
    if (Status s = NeedManager(); !s) return s;
    if (!MultiplayerManager::IsMultiplayerMode())
        return Fail("not connected (an \"online\" step comes first)");
    return Status();
}

Status NeedRoom() {
    if (Status s = NeedConnected(); !s) return s;
    if (!Manager()->InRoom()) return Fail("not in a room");
    return Status();
}

RoomCanvases* Canvases() {
    return Manager() ? Manager()->canvases.get() : nullptr;
}

// Null as soon as one link is missing: the manager, its canvases, the room screen or the list
// itself. Callers test only the final pointer.
PlayersListingMenu* PlayersList() {
    RoomCanvases* c = Canvases();
    return c && c->room() ? c->room()->_playersListingMenu.get() : nullptr;
}

// The limit counts bytes, not letters: 16 two-byte UTF-8 letters make 32 and pass, 17 make 34 and
// fail.
Status ReadName(const ScenarioStep& step, std::string& name) {
    if (Status s = step.ReadText("name", name); !s) return s;
    if (name.size() > kMaxNameBytes)
        return Fail("\"name\" may have at most " + std::to_string(kMaxNameBytes) + " bytes");
    return Status();
}

// Reads into a throwaway text, so the check and the run of a step apply the same limit.
Status CheckName(const ScenarioStep& step) {
    std::string name;
    return ReadName(step, name);
}

// Asks only for the manager, not for a connection, since this is the step that brings the
// connection up.
Status RunOnline(const ScenarioStep& step) {
    bool on = false;
    if (Status s = step.ReadBool("on", on); !s) return s;
    if (Status s = NeedManager(); !s) return s;
    if (on)
        Manager()->StartOnline();
    else
        Manager()->LeaveLobby();
    return Status();
}

// As typed into the nickname field and confirmed.
Status RunNickname(const ScenarioStep& step) {
    std::string name;
    if (Status s = ReadName(step, name); !s) return s;
    if (Status s = NeedManager(); !s) return s;
    CreateRoomMenu* menu = Manager()->createRoomMenu.get();
    if (!menu) return Fail("there is no lobby menu");
    // The field is preferred, so that ending the edit takes the same path as a player's typing;
    // without a field the menu is given the name directly. No connection is needed, so a name can
    // be set before going online.
    if (InputField* f = menu->userNameIF.get()) {
        f->SetText(name);
        f->EndEdit();
    } else {
        menu->ChangeUserName(name);
    }
    return Status();
}

Status RunCreateRoom(const ScenarioStep& step) {
    std::string name;
    if (Status s = ReadName(step, name); !s) return s;
    if (Status s = NeedConnected(); !s) return s;
    CreateRoomMenu* menu = Manager()->createRoomMenu.get();
    if (!menu) return Fail("there is no lobby menu");
    // OnClick_CreateRoom takes no argument, so the name has to be in the menu before the click.
    menu->SetRoomNameText(name);
    Manager()->OnClick_CreateRoom();
    return Status();
}

// The room entry's JOIN, then the confirm panel's.
Status RunJoinRoom(const ScenarioStep& step) {
    std::string name;
    if (Status s = ReadName(step, name); !s) return s;
    if (Status s = NeedConnected(); !s) return s;
    RoomListingMenu* list = Manager()->roomListingMenu.get();
    if (!list) return Fail("there is no room list");
    // The order matters: ConfirmJoinRoom is given no name and confirms the attempt that
    // TryJoinRoom has just opened.
    list->TryJoinRoom(name);
    list->ConfirmJoinRoom();
    return Status();
}

// Tests only the broad range 0 to 1000, without asking the game. Whether the pack really has that
// level is decided when the step runs.
Status CheckPickLevel(const ScenarioStep& step) {
    if (Status s = step.CheckInt("pack", 0, 1000); !s) return s;
    return step.CheckInt("level", 0, 1000);
}

// The host's level arrows: the level is selected and announced.
Status RunPickLevel(const ScenarioStep& step) {
    int pack = 0, level = 0;
    if (Status s = step.ReadInt("pack", 0, 1000, pack); !s) return s;
    if (Status s = step.ReadInt("level", 0, 1000, level); !s) return s;
    if (Status s = NeedRoom(); !s) return s;
    OnlineGame* g = OnlineGame::current;
    if (!g) return Fail("there is no game to pick a level in");
    // Levels count from zero: in a pack of 5 levels, 0 to 4 pass and 5 is refused.
    if (level >= g->LevelCount(pack))
        return Fail("pack " + std::to_string(pack) + " has no level " + std::to_string(level));
    // PingMapChange is given no level, so the selection has to be made before it is announced.
    g->SelectLevel(pack, level);
    if (PlayersListingMenu* list = PlayersList()) list->PingMapChange();
    return Status();
}

Status RunReady(const ScenarioStep&) {
    if (Status s = NeedRoom(); !s) return s;
    PlayersListingMenu* list = PlayersList();
    if (!list) return Fail("there is no room screen");
    list->OnClick_ReadyUp();
    return Status();
}

// The step cannot name a mode, it only moves to the next one; reaching a particular mode may take
// several steps.
Status RunSwitchMode(const ScenarioStep&) {
    if (Status s = NeedRoom(); !s) return s;
    Manager()->SwitchGameMode();
    return Status();
}

Status CheckDuelConfig(const ScenarioStep& step) {
    if (Status s = step.CheckInt("firepower", 0, 100); !s) return s;
    return step.CheckInt("blocks", 0, 100);
}

// The host moves both sliders.
Status RunDuelConfig(const ScenarioStep& step) {
    int fire = 0, blocks = 0;
    if (Status s = step.ReadInt("firepower", 0, 100, fire); !s) return s;
    if (Status s = step.ReadInt("blocks", 0, 100, blocks); !s) return s;
    // Both sliders must exist before either is moved, so a failed step leaves the settings as they
    // were.
    DuelConfig* d = DuelConfig::Instance;
    if (!d || !d->firepowerSlider || !d->blocksSlider) return Fail("there are no duel sliders");
    d->firepowerSlider->SetValue(static_cast<float>(fire));
    d->blocksSlider->SetValue(static_cast<float>(blocks));
    return Status();
}

Status RunStartRoom(const ScenarioStep&) {
    if (Status s = NeedRoom(); !s) return s;
    PlayersListingMenu* list = PlayersList();
    if (!list) return Fail("there is no room screen");
    list->StartTheGame();
    return Status();
}

Status RunBackToRoom(const ScenarioStep&) {
    if (Status s = NeedRoom(); !s) return s;
    Manager()->BackToRoomLobby_MP();
    return Status();
}

Status RunLeaveRoom(const ScenarioStep&) {
    if (Status s = NeedRoom(); !s) return s;
    RoomCanvases* c = Canvases();
    // The leave menu's button is used when the room screen has one; otherwise the manager leaves
    // the room directly.
    if (LeaveRoomMenu* leave = c && c->room() ? c->room()->_leaveRoomMenu.get() : nullptr)
        leave->OnClick_LeaveRoom();
    else
        Manager()->LeaveRoomToLobby();
    return Status();
}

// JSON keys are texts, so two events of code 3 become {"3": 2}. Starting from an object makes
// empty counts come out as {} and not null.
json ByCode(const std::map<int, int>& counts) {
    json j = json::object();
    for (const auto& [code, n] : counts) j[std::to_string(code)] = n;
    return j;
}

// In nlohmann's brace form, a list of pairs that each start with a text becomes an object, while
// the lists of numbers inside stay arrays.
json ShotJson(const OnlineGame::Shot& s) {
    return {{"gun", s.gun},
            {"position", {s.position.x, s.position.y, s.position.z}},
            {"levels", {s.levels[0], s.levels[1], s.levels[2], s.levels[3]}}};
}

// Works in every state, even with no manager or no client: texts are then empty, counts zero and
// flags false. The "duel" key alone is left out when there is no DuelConfig; the other keys are
// present each time.
json OnlineSection() {
    json j = json::object();
    MultiplayerManager* mm = Manager();
    const net::RoomClient* c = mm ? mm->client() : nullptr;
    j["state"] = mm ? mm->StateName() : "offline";
    j["connected"] = MultiplayerManager::IsMultiplayerMode();
    j["room"] = c && c->inRoom() ? c->roomName() : "";
    j["master"] = mm && mm->IsMasterClient();
    j["players"] = c && c->inRoom() ? static_cast<int>(c->players().size()) : 0;
    json names = json::array();
    if (c && c->inRoom())
        for (const net::Player& p : c->players()) names.push_back(p.nickname);
    j["player_names"] = names;
    j["mode"] = mm ? mm->RoomMode() : "";
    j["map_key"] =
        c && c->inRoom() ? TextProperty(c->roomProperties(), CreateRoomMenu::MAP_PROP_KEY).value_or("") : "";
    j["lobby_rooms"] = mm && mm->roomListingMenu ? mm->roomListingMenu->RoomsCount() : 0;
    RoomCanvases* canvases = Canvases();
    std::string screen = "none";
    // The room is tested first, so it wins if both screens count as shown.
    if (canvases && canvases->room() && canvases->room()->shown())
        screen = "room";
    else if (canvases && canvases->lobby() && canvases->lobby()->shown())
        screen = "lobby";
    j["screen"] = screen;
    PlayersListingMenu* list = PlayersList();
    j["start_shown"] = list && list->startShown();
    j["ready"] = list && list->_ready;
    // Keyed by nickname, so players with the same nickname share one mark and the later listing's
    // value stays. "player_names" is an array and keeps both.
    json ready = json::object();
    if (list)
        for (const Ref<PlayerListing>& l : list->listings)
            if (l) ready[l->Player.nickname] = l->Ready;
    j["ready_marks"] = ready;
    if (DuelConfig* d = DuelConfig::Instance) {
        j["duel"] = {{"config", d->GetCurrentConfig()},
                     {"firepower", d->firepowerSlider ? d->firepowerSlider->value() : 0.f},
                     {"blocks", d->blocksSlider ? d->blocksSlider->value() : 0.f},
                     {"panel", d->duelUI && d->duelUI->activeSelf()}};
    }
    // A named object and not a temporary, so that the reference below stays valid to the end of
    // the function when there is no manager.
    const OnlineStats empty;
    const OnlineStats& st = mm ? mm->stats() : empty;
    j["sent"] = ByCode(st.sent);
    j["received"] = ByCode(st.received);
    // Adds the client's own three counters to the manager's: 1 refused here with 2 master events
    // and 1 malformed message there gives 4. "refusals" holds only the manager's reasons, at most
    // 32, so it can be shorter than this number.
    int refused = st.refused;
    if (c) refused += c->stats().refusedMasterEvents + c->stats().refusedRoomWrites + c->stats().malformed;
    j["refused"] = refused;
    j["refusals"] = st.refusals;
    j["ignored_shots"] = st.ignoredShots;
    j["shots_received"] = st.shotsReceived;
    // These lists keep the newest 32 shots at most, while "shots_received" goes on counting: after
    // 40 arrivals it says 40 beside 32 entries.
    json sentShots = json::array(), receivedShots = json::array();
    for (const OnlineGame::Shot& s : st.sentShots) sentShots.push_back(ShotJson(s));
    for (const OnlineGame::Shot& s : st.receivedShots) receivedShots.push_back(ShotJson(s));
    j["sent_shots"] = sentShots;
    j["received_shots"] = receivedShots;
    j["messages"] = st.messages;
    // The empty case is tested first because back() on an empty vector is undefined.
    j["last_message"] = st.messages.empty() ? "" : st.messages.back();
    // Lists the avatars that exist now, skipping references whose object is gone; "avatars_seen"
    // is a running count and can be higher.
    json avatars = json::array();
    if (mm)
        for (const auto& [id, a] : mm->remoteAvatars())
            if (a) avatars.push_back(a->nickname);
    j["avatars"] = avatars;
    j["avatars_seen"] = st.avatarsSeen;
    j["poses_received"] = st.posesReceived;
    return j;
}

}  // namespace

// An action gets its name, the parameters it accepts, the function that runs it and, where it has
// parameters, one that checks them. A new parameter has to be added to the list, the check and the
// run alike.
void RegisterOnlineRunnerHooks() {
    RegisterScenarioAction("online", {"on"}, RunOnline,
                           [](const ScenarioStep& s) { return s.CheckBool("on"); });
    RegisterScenarioAction("nickname", {"name"}, RunNickname, CheckName);
    RegisterScenarioAction("create_room", {"name"}, RunCreateRoom, CheckName);
    RegisterScenarioAction("join_room", {"name"}, RunJoinRoom, CheckName);
    RegisterScenarioAction("pick_level", {"pack", "level"}, RunPickLevel, CheckPickLevel);
    RegisterScenarioAction("ready", {}, RunReady);
    RegisterScenarioAction("switch_mode", {}, RunSwitchMode);
    RegisterScenarioAction("duel_config", {"firepower", "blocks"}, RunDuelConfig, CheckDuelConfig);
    RegisterScenarioAction("start_room", {}, RunStartRoom);
    RegisterScenarioAction("back_to_room", {}, RunBackToRoom);
    RegisterScenarioAction("leave_room", {}, RunLeaveRoom);
    RegisterReportSection("online", OnlineSection);
    // The address is parsed only to reject a malformed one early; the manager receives the text as
    // given. An empty value skips the parsing, since it stands for the default choice of server.
    RegisterSetting("MultiplayerManager.server", [](const std::string& value) -> Status {
        if (!value.empty())
            if (Result<net::ServerAddress> a = net::ParseServerAddress(value); !a) return a.status();
        // Settings apply before the scene wakes: the manager is found, not taken from `instance`.
        Scene* scene = Scene::Current();
        // Without a scene or a manager in it there is nothing to set, and the setting still
        // reports success.
        if (auto* mm = scene ? scene->FindObjectOfType<MultiplayerManager>(true) : nullptr)
            mm->serverAddress = value;
        return Status();
    });
}

}  // namespace demolab
