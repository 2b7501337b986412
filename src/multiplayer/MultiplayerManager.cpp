/*
 * Runs the online session: it connects a room client, moves the player between lobby, room and
 * level, and exchanges game events and avatar poses with the other players. Update polls the
 * client, and the callbacks set by InstallCallbacks carry what arrives into the screens, the
 * player lists and the game. Outgoing events pass through SendEvent, which drops them while the
 * shared connected flag is false. The client, its callbacks and the embedded server are created by
 * the first StartOnline and kept across reconnects until OnDestroy. Avatars of other players live
 * in avatars_, while the player's own is tracked apart by localAvatar_ and localAvatarId_.
 */
#include "multiplayer/MultiplayerManager.h"

#include <algorithm>
#include <utility>

#include "common/OnlineGame.h"
#include "multiplayer/CreateRoomMenu.h"
#include "multiplayer/DuelConfig.h"
#include "multiplayer/MasterManager.h"
#include "multiplayer/NetValues.h"
#include "multiplayer/NetworkedAvatar.h"
#include "multiplayer/PlayersListingMenu.h"
#include "multiplayer/RoomCanvases.h"
#include "multiplayer/RoomListingMenu.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/net/EmbeddedServer.h"
#include "platform/net/RoomClient.h"
#include "platform/ui/Widgets.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/UserLogger.h"

namespace demolab {

MultiplayerManager* MultiplayerManager::instance = nullptr;

namespace {
// The connected flag and the event sender belong to no single manager: static methods set them,
// and they can be used with no manager in the scene.
bool g_connected = false;
MultiplayerManager::EventSender g_sender;

// Appends a value and drops the oldest once the list exceeds kMaxKept. One erase is enough, since
// each call adds one value. This bounds the message, refusal and shot records in a long session.
template <class T>
void KeepLast(std::vector<T>& list, T value) {
    list.push_back(std::move(value));
    if (list.size() > OnlineStats::kMaxKept) list.erase(list.begin());
}

// Gives the room screen's player list only while it is active and enabled, and null when any link
// on the way to it is missing. Callers use it to skip updates for a hidden screen.
PlayersListingMenu* ShownPlayersList(const Ref<RoomCanvases>& canvases) {
    RoomCanvases* c = canvases.get();
    CurrentRoomCanvas* room = c ? c->room() : nullptr;
    PlayersListingMenu* list = room ? room->_playersListingMenu.get() : nullptr;
    return list && list->isActiveAndEnabled() ? list : nullptr;
}

// Reads field i of a payload as type T. A missing field and a field of another type both give
// null, so a handler needs one pointer test before it uses what another client sent.
template <class T>
const T* Get(const NetPayload& p, size_t i) {
    return i < p.size() ? std::get_if<T>(&p[i]) : nullptr;
}
}  // namespace

MultiplayerManager::MultiplayerManager() = default;
// A copy is another manager: it makes its own connection.
MultiplayerManager::MultiplayerManager(const MultiplayerManager& o)
    : Component(o),
      canvases(o.canvases),
      endLevelPanel(o.endLevelPanel),
      playerCountT(o.playerCountT),
      gameModes(o.gameModes),
      maxPlayersPerRoom(o.maxPlayersPerRoom),
      joinRoomBtn(o.joinRoomBtn),
      createRoomBtn(o.createRoomBtn),
      roomListingMenu(o.roomListingMenu),
      createRoomMenu(o.createRoomMenu),
      visibleTgl(o.visibleTgl),
      playerListingTemplate(o.playerListingTemplate),
      content(o.content),
      nameplateTemplate(o.nameplateTemplate),
      nameplateParent(o.nameplateParent),
      serverAddress(o.serverAddress) {}
MultiplayerManager::~MultiplayerManager() = default;

// True from the first greeting by the server until the connection really ends. It stays true
// through the reconnect for a new nickname, because OnDisconnected returns early in that case.
bool MultiplayerManager::IsMultiplayerMode() {
    return g_connected;
}
void MultiplayerManager::SetConnected(bool connected) {
    g_connected = connected;
}
void MultiplayerManager::SetEventSender(EventSender sender) {
    g_sender = std::move(sender);
}

void MultiplayerManager::Awake() {
    instance = this;
    if (Text* t = playerCountT.get()) t->gameObject()->SetActive(false);
    // The spawner captures this manager, so OnDestroy has to remove it before the pointer goes
    // stale.
    MasterManager::SetSpawner([this](GameObject* tmpl, const std::string& path, const Vector3& pos,
                                     const Quaternion& rot) { return SpawnNetworked(tmpl, path, pos, rot); });
}

void MultiplayerManager::OnDestroy() {
    // The client is closed and released before the embedded server that it may be connected to.
    if (client_) client_->Disconnect();
    client_.reset();
    embedded_.reset();
    // Only the manager that is still current clears the shared state. If another one has run Awake
    // since, the instance, the flag and the spawner are left to it.
    if (instance == this) {
        instance = nullptr;
        g_connected = false;
        MasterManager::SetSpawner({});
    }
}

// ---------------------------------------------------------------- state

bool MultiplayerManager::IsMasterClient() const {
    // A true result also proves that client_ is set, which is why the host-only methods use
    // client_ after this test without another null check.
    return client_ && client_->isMaster();
}

bool MultiplayerManager::InRoom() const {
    return client_ && client_->inRoom();
}

std::string MultiplayerManager::RoomMode() const {
    if (!InRoom()) return "";
    return TextProperty(client_->roomProperties(), CreateRoomMenu::GAME_MODE_PROP_KEY).value_or("");
}

std::string MultiplayerManager::StateName() const {
    if (!client_) return "offline";
    switch (client_->state()) {
        case net::ClientState::Disconnected:
            // An attempt can be under way while the client still reports Disconnected; connecting_
            // tells that from being offline.
            return connecting_ ? "connecting" : "offline";
        case net::ClientState::Connecting:
            return "connecting";
        case net::ClientState::Connected:
            return "lobby";
        case net::ClientState::InRoom:
            return playing_ ? "playing" : "room";
    }
    return "offline";
}

void MultiplayerManager::ShowMessage(const std::string& text, float seconds) {
    // The text is recorded even when no UserLogger exists to show it.
    KeepLast(stats_.messages, text);
    if (UserLogger* log = UserLogger::instance) log->LogMessage(text, seconds);
}

// Records input that was turned down: it counts the refusal, keeps its reason among the latest
// ones and logs a warning. The session goes on.
void MultiplayerManager::Refuse(const std::string& why) {
    ++stats_.refused;
    KeepLast(stats_.refusals, why);
    Log::Warning("Online: " + why);
}

// Sends one game event. An installed sender takes the place of the client, and toAll has no effect
// on it. An event that the client does not accept is left out of the sent count.
void MultiplayerManager::SendEvent(uint8_t code, const NetPayload& payload, bool toAll) {
    if (!g_connected) return;
    if (g_sender) {
        g_sender(code, payload);
    } else if (!client_ || !client_->RaiseEvent(code, ToWire(payload),
                                                toAll ? net::EventTarget::All : net::EventTarget::Others)) {
        return;
    }
    ++stats_.sent[code];
}

// ---------------------------------------------------------------- connection

void MultiplayerManager::StartOnline() {
    if (AdsManager* ads = AdsManager::instance) ads->PingPopAd();
    ShowObject(joinRoomBtn, false);
    ShowObject(createRoomBtn, false);
    GameSettings* settings = MasterManager::GameSettings();
    const std::string version = settings ? settings->GameVersion() : "0.4";
    std::string nickname = settings ? settings->NickName() : "Player";
    // The name in the create-room menu takes precedence over the stored one.
    if (createRoomMenu) nickname = createRoomMenu->CurrentNickname();
    if (!client_) {
        client_ = std::make_unique<net::RoomClient>();
        InstallCallbacks();
    }
    if (!embedded_) embedded_ = std::make_unique<net::EmbeddedServer>();
    if (client_->state() == net::ClientState::Disconnected) {
        // The embedded server is passed along because the configured address may resolve to it; it
        // must therefore exist before this call.
        Result<net::ServerAddress> where = net::ResolveServer(serverAddress, *embedded_);
        if (!where) {
            Log::Error("Online: " + where.message());
            ShowMessage("Cannot reach the server: " + where.message(), 2.f);
            return;
        }
        connecting_ = client_->Connect(where.value(), version, nickname);
    }
    if (OnlineGame* g = OnlineGame::current) {
        g->ResetForMP();
        g->MechanicSetTimeFreeze(false);
        g->HideMoneyPanel();
    }
    ShowMessage("Connecting...", 2.f);
}

// Ends the connection, not just the lobby screen. The remaining cleanup happens in OnDisconnected,
// once the client reports the end.
void MultiplayerManager::LeaveLobby() {
    if (client_ && client_->state() != net::ClientState::Disconnected) client_->Disconnect();
    if (RoomCanvases* c = canvases.get())
        if (CreateOrJoinRoomCanvas* lobby = c->lobby()) lobby->Hide();
}

void MultiplayerManager::Update() {
    if (!client_) return;
    // Poll delivers the callbacks, and they can change the whole state of the session, so client_
    // is tested again before it is used below.
    client_->Poll();
    if (!client_) return;
    // In play: launched and the level not ended here. Out of play the camera sits at the preview
    // pose, ours and the others' alike: no avatar is shown there, none of ours is moved there.
    const bool inPlay = playing_ && !(endLevelPanel && endLevelPanel->activeInHierarchy());
    for (auto& [id, a] : avatars_)
        if (NetworkedAvatar* avatar = a.get()) avatar->SetShown(inPlay);
    if (GameObject* avatar = localAvatar_.get()) {
        // A pose goes out at most once per kPoseSeconds, measured in unscaled time so that a
        // changed time scale does not alter the rate. While localAvatarId_ is 0 the room has not
        // yet named our avatar, and there is no id to send a pose for.
        if (inPlay && localAvatarId_ != 0 && Time::unscaledTime >= nextPoseAt_) {
            nextPoseAt_ = Time::unscaledTime + kPoseSeconds;
            const Vector3 p = avatar->transform()->position();
            const Quaternion q = avatar->transform()->rotation();
            client_->SendPose(localAvatarId_, {p.x, p.y, p.z}, {q.x, q.y, q.z, q.w});
        }
    } else if (localAvatarId_ != 0) {
        // The avatar was removed here (DeleteMP_Player): the others lose it too.
        client_->Despawn(localAvatarId_);
        // Clearing the id makes the Despawn go out once and not on each following frame.
        localAvatarId_ = 0;
        awaitingLocalAvatar_ = false;
    }
}

// Connects the client's notifications to this manager. The lambdas capture this, so the client
// must not outlive the manager; OnDestroy releases it. Each screen is looked up when its callback
// runs, so a missing menu is skipped or replaced by a simpler reaction.
void MultiplayerManager::InstallCallbacks() {
    net::RoomCallbacks& cb = client_->callbacks;
    cb.connected = [this] { OnConnectedToMaster(); };
    cb.disconnected = [this](net::DisconnectCause cause) { OnDisconnected(cause); };
    cb.roomListChanged = [this](const std::vector<net::RoomInfo>& rooms) {
        if (RoomListingMenu* list = roomListingMenu.get())
            list->OnRoomListUpdate(rooms);
        else
            RefreshCreateRoomBtn();
    };
    cb.roomCreated = [this] { createdRoom_ = true; };
    cb.createRoomFailed = [this](int32_t code, const std::string& message) {
        if (CreateRoomMenu* m = createRoomMenu.get())
            m->OnCreateRoomFailed(code, message);
        else if (OnlineGame* g = OnlineGame::current)
            g->SetInterfaceBlocked(false);
    };
    cb.joinedRoom = [this] {
        // A room we created is joined at once: the creator's path, not the joiner's.
        const bool created = std::exchange(createdRoom_, false);
        playing_ = false;
        if (created && createRoomMenu)
            createRoomMenu->OnCreatedRoom();
        else if (!created && roomListingMenu)
            roomListingMenu->OnJoinedRoom();
        // Objects that were in the room before us take the same path as new ones. HandleSpawned
        // ignores ids it already knows, so an object reported twice gets one avatar. The
        // Quaternion constructor takes w first, while the network rotation is written x, y, z, w.
        for (const net::NetObject& o : client_->objects())
            HandleSpawned(o.id, o.owner, o.path, Vector3(o.position.x, o.position.y, o.position.z),
                          Quaternion(o.rotation.w, o.rotation.x, o.rotation.y, o.rotation.z));
    };
    cb.joinRoomFailed = [this](int32_t code, const std::string& message) {
        if (RoomListingMenu* list = roomListingMenu.get())
            list->OnJoinRoomFailed(code, message);
        else
            ShowMessage("Join failed:" + message, 2.f);
    };
    cb.leftRoom = [this] {
        // Avatars belong to the room just left. A nickname chosen inside the room was only stored
        // by ApplyNickname, and this is the moment to reconnect with it; otherwise the client goes
        // back to the lobby so that it gets room lists again.
        ClearAvatars();
        if (!pendingNickname_.empty())
            RenewConnection();
        else if (client_ && client_->isConnected() && !client_->inLobby())
            client_->JoinLobby();
    };
    cb.playerEntered = [this](const net::Player& p) { OnPlayerEnteredRoom(p); };
    cb.playerLeft = [this](const net::Player& p) { OnPlayerLeftRoom(p); };
    cb.masterChanged = [this](const net::Player& newMaster) {
        if (PlayersListingMenu* list = ShownPlayersList(canvases)) list->OnMasterClientSwitched(newMaster);
        // The host left: the room ends for everybody.
        ShowMessage("Host left", 2.f);
        LeaveRoomToLobby();
    };
    cb.playerPropertiesChanged = [this](const net::Player& p, const net::PropertyTable& changed) {
        if (PlayersListingMenu* list = ShownPlayersList(canvases)) list->OnPlayerPropertiesUpdate(p, changed);
        for (const Ref<PlayerListing>& l : listings)
            if (PlayerListing* entry = l.get()) entry->OnPlayerPropertiesUpdate(p, changed);
    };
    cb.eventReceived = [this](const net::EventData& e) { OnEvent(e); };
    cb.remoteCall = [this](const net::RemoteCall& call) { HandleRemoteCall(call); };
    cb.objectSpawned = [this](const net::NetObject& o) {
        HandleSpawned(o.id, o.owner, o.path, Vector3(o.position.x, o.position.y, o.position.z),
                      Quaternion(o.rotation.w, o.rotation.x, o.rotation.y, o.rotation.z));
    };
    cb.objectRemoved = [this](int32_t id) { HandleRemoved(id); };
    cb.poseReceived = [this](const net::msg::Pose& pose) {
        // A pose can name an object that was never shown here or is already gone; it is dropped
        // without being counted.
        auto it = avatars_.find(pose.objectId);
        if (it == avatars_.end() || !it->second) return;
        // The pose is stamped with the local arrival time, on the same unscaled clock that
        // HandleSpawned uses for the first pose.
        ++stats_.posesReceived;
        it->second->PushPose(Vector3(pose.position.x, pose.position.y, pose.position.z),
                             Quaternion(pose.rotation.w, pose.rotation.x, pose.rotation.y, pose.rotation.z),
                             Time::unscaledTime);
    };
    cb.refused = [this](net::MsgType, const std::string& reason) { Refuse("the server refused: " + reason); };
}

// A connected player changes name by reconnecting, since the name is handed over in Connect.
// Inside a room the name only waits in pendingNickname_, so the player is not thrown out; the
// leftRoom callback applies it later.
void MultiplayerManager::ApplyNickname(const std::string& nickname) {
    if (!client_ || !client_->isConnected()) return;  // the next connection takes it
    pendingNickname_ = nickname;
    if (!client_->inRoom()) RenewConnection();
}

void MultiplayerManager::RenewConnection() {
    if (pendingNickname_.empty() || renaming_ || !client_ || client_->inRoom()) return;
    // Set before Disconnect, because OnDisconnected uses it to tell this planned break from a real
    // one.
    renaming_ = true;
    client_->Disconnect();  // its end is reported at a later poll: then we connect again
}

// Runs after each successful connection. A first connection raises the connected flag, shows the
// lobby and its buttons and reports to analytics; a reconnect for a new name only rejoins the
// lobby.
void MultiplayerManager::OnConnectedToMaster() {
    connecting_ = false;
    if (std::exchange(renaming_, false)) {
        // The same player under the new name: no greeting again.
        if (client_ && !client_->inLobby()) client_->JoinLobby();
        return;
    }
    g_connected = true;
    ShowObject(joinRoomBtn, true);
    RefreshCreateRoomBtn();
    ShowMessage("Connected", 0.7f);
    if (client_ && !client_->inLobby()) client_->JoinLobby();
    if (RoomCanvases* c = canvases.get())
        if (CreateOrJoinRoomCanvas* lobby = c->lobby()) lobby->Show();
    if (AnalyticsManager* a = AnalyticsManager::instance) a->ShortEvent("Multiplayer");
}

// Handles both ends of a connection. A planned break for a new nickname, with cause None, connects
// to the same server again and leaves screens and flags as they are. Anything else takes the
// session offline: it removes avatars and listings, hides the room screens and tells the player
// why.
void MultiplayerManager::OnDisconnected(net::DisconnectCause cause) {
    connecting_ = false;
    if (renaming_ && cause == net::DisconnectCause::None) {
        // The pending name is taken out here, so that leaving a room later does not start the same
        // rename again.
        const std::string nickname = std::exchange(pendingNickname_, "");
        GameSettings* settings = MasterManager::GameSettings();
        if (client_->Connect(client_->server(), settings ? settings->GameVersion() : "0.4", nickname)) {
            connecting_ = true;
            return;
        }
        renaming_ = false;  // cannot connect again: gone offline the ordinary way
    }
    renaming_ = false;
    g_connected = false;
    playing_ = false;
    if (OnlineGame* g = OnlineGame::current) g->DeleteMP_Player();
    ClearAvatars();
    localAvatar_ = nullptr;
    localAvatarId_ = 0;
    ShowObject(joinRoomBtn, false);
    ShowObject(createRoomBtn, false);
    if (AdsManager* ads = AdsManager::instance) ads->ShowInterstitial();
    ClearPlayersList();
    if (Text* t = playerCountT.get()) t->gameObject()->SetActive(false);
    // Offline, the room screens have nothing to show.
    if (RoomCanvases* c = canvases.get()) {
        if (CreateOrJoinRoomCanvas* lobby = c->lobby()) lobby->Hide();
        if (CurrentRoomCanvas* room = c->room()) room->Hide();
    }
    // A full server gets its own message, shown for 5 seconds instead of 0.5, because the player
    // has to read the reason.
    if (cause == net::DisconnectCause::ServerLimitReached)
        ShowMessage(kServerLimitMessage, 5.f);
    else
        ShowMessage("Disconnected", 0.5f);
    Log::Info(std::string("Disconnected: ") + net::CauseText(cause));
}

void MultiplayerManager::RefreshCreateRoomBtn() {
    ShowObject(createRoomBtn, true);
}

void MultiplayerManager::OnClick_CreateRoom() {
    if (CreateRoomMenu* m = createRoomMenu.get()) m->CreateRoom();
}

void MultiplayerManager::SetRoomVisible(bool newVisible) {
    if (!IsMasterClient()) return;
    // Set without notification, so that updating the toggle does not call back into this method.
    // The room's open flag is passed through unchanged.
    if (Toggle* t = visibleTgl.get()) t->SetIsOnWithoutNotify(newVisible);
    client_->SetRoomFlags(client_->roomOpen(), newVisible);
}

// Leaves the room but keeps the connection, so the player can pick another room. Both the leave
// button and the loss of the host end here. The local state is cleared at once, without waiting
// for the leftRoom callback.
void MultiplayerManager::LeaveRoomToLobby() {
    if (client_ && client_->inRoom()) client_->LeaveRoom();
    playing_ = false;
    ClearPlayersList();
    // This also zeroes localAvatarId_, so Update sends no Despawn for an avatar whose room is
    // already left.
    ClearAvatars();
    localAvatar_ = nullptr;
    ShowObject(endLevelPanel, false);
    if (OnlineGame* g = OnlineGame::current) {
        g->DeleteMP_Player();
        g->MechanicSetTimeFreeze(false);
    }
    if (RoomCanvases* c = canvases.get()) {
        if (CurrentRoomCanvas* room = c->room()) room->Hide();
        if (CreateOrJoinRoomCanvas* lobby = c->lobby()) lobby->Show();
    }
}

// ---------------------------------------------------------------- the game

void MultiplayerManager::LaunchGame(const NetPayload& objects) {
    if (Text* t = playerCountT.get()) t->gameObject()->SetActive(true);
    const std::string* key = Get<std::string>(objects, 1);
    const std::string mapKey = key ? *key : "";
    Log::Info("Map data:" + mapKey);
    const bool custom = mapKey.substr(0, mapKey.find('/')) == "1";
    const std::string mode = RoomMode();
    // The in-game list is rebuilt from the room's current players, so entries from an earlier
    // launch do not remain.
    ClearPlayersList();
    GetCurrentRoomPlayers();
    if (AnalyticsManager* a = AnalyticsManager::instance) a->ShortEvent("MP_launchgame");
    if (!gameModes.empty() && mode == gameModes[0].modeName) {
        if (!custom) Log::Info("Started COOP builtin");
        playing_ = true;
        if (OnlineGame* g = OnlineGame::current) {
            // A player who missed a level change still plays the room's level.
            if (!custom &&
                mapKey != "0/" + std::to_string(g->SelectedPack()) + "/" + std::to_string(g->SelectedLevel()))
                g->LoadServerMap(mapKey);
            g->StartSandboxLevel();
            g->MP_SpawnPlayer();
        }
    } else if (gameModes.size() > 1 && mode == gameModes[1].modeName) {
        ShowMessage("DUEL Started", 2.f);
    }
}

void MultiplayerManager::PlayerShot(int type, const Vector3& pos, const Quaternion& rot, int radiusLevel,
                                    int forceLevel, int durationLevel, int potentialLevel) {
    // SendEvent makes the same test, but without it here a shot fired offline would still enter
    // sentShots.
    if (!g_connected) return;
    // The order of the fields is a contract with the ShotCode case of OnEvent: gun, position,
    // rotation, then four levels at indexes 3 to 6. Both ends have to change together.
    SendEvent(ShotCode, {type, pos, rot, radiusLevel, forceLevel, durationLevel, potentialLevel});
    KeepLast(stats_.sentShots,
             OnlineGame::Shot{type, pos, rot, {radiusLevel, forceLevel, durationLevel, potentialLevel}});
}

// Only tells the others; their side applies the value in OnEvent.
void MultiplayerManager::PlayerTimeFreeze(bool freeze) {
    SendEvent(TimeFreezeCode, {freeze});
}

void MultiplayerManager::LevelDonePing() {
    if (!g_connected || !IsMasterClient()) return;
    // Receivers ignore an empty payload and do not read the value, so the 1 is there only to make
    // it non-empty.
    SendEvent(LevelDoneCode, {int32_t{1}});
}

// Returns this player to the room screen and, on the host, takes the others along. The host also
// opens the room again, using the toggle for its visibility, or visible when there is no toggle.
// Receivers run BackToRoomLobby, which sends nothing, so the event does not circulate.
void MultiplayerManager::BackToRoomLobby_MP() {
    if (!g_connected) return;
    BackToRoomLobby();
    if (!IsMasterClient()) return;
    const bool visible = visibleTgl ? visibleTgl->isOn() : true;
    client_->SetRoomFlags(true, visible);
    SendEvent(BackToRoomLobbyCode, {int32_t{1}});
}

// Ends play without leaving the room. With playing_ false, the next Update hides the others'
// avatars and stops our poses. Only the host gets the level settings.
void MultiplayerManager::BackToRoomLobby() {
    playing_ = false;
    ShowObject(endLevelPanel, false);
    if (RoomCanvases* c = canvases.get())
        if (CurrentRoomCanvas* room = c->room()) {
            room->Show();
            if (IsMasterClient()) room->ShowLevelSettings();
        }
    if (OnlineGame* g = OnlineGame::current) {
        g->HideMoneyPanel();
        g->MechanicSetTimeFreeze(false);
    }
}

// Steps through gameModes and wraps round: with two modes, index 1 leads to (1 + 1) % 2 = 0. A
// current mode that is not in the list leads to the second entry, or to the only one; an empty
// list gives "".
std::string MultiplayerManager::GetNextMode() const {
    if (gameModes.empty()) return "";
    const std::string current = RoomMode();
    for (size_t i = 0; i < gameModes.size(); ++i)
        if (gameModes[i].modeName == current) return gameModes[(i + 1) % gameModes.size()].modeName;
    return gameModes[gameModes.size() >= 2 ? 1 : 0].modeName;
}

void MultiplayerManager::SwitchGameMode() {
    if (!IsMasterClient()) return;
    const std::string newMode = GetNextMode();
    // Published, not only written locally: a launch reads the mode the room screen shows.
    if (client_->roomProperties().count(CreateRoomMenu::GAME_MODE_PROP_KEY))
        client_->SetRoomProperties({{CreateRoomMenu::GAME_MODE_PROP_KEY, newMode}});
    GameModeChanged_MP(newMode);
}

// Addressed to all players and not just the others, so that the host's own room screen hears of
// the change in the same way as the guests'.
void MultiplayerManager::GameModeChanged_MP(const std::string& newMode) {
    if (!g_connected || !IsMasterClient()) return;
    SendEvent(ChangeGameModeCode, {newMode}, true);
}

// The host's half of a duel settings change, called by DuelConfig. The text is stored in the room
// properties and also sent as an event that makes the guests move their sliders. A room without
// the settings property has no duel settings to change, so nothing is sent.
void MultiplayerManager::UpdateGameModeConfig_MP(const std::string& newConfig) {
    if (!IsMasterClient() || !client_->roomProperties().count(CreateRoomMenu::EXTRA_PROP_KEY)) return;
    client_->SetRoomProperties({{CreateRoomMenu::EXTRA_PROP_KEY, newConfig}});
    Log::Info("UpdateGameModeConfig_MP:" + newConfig);
    SendEvent(ChangeGameModeConfigCode, {newConfig});
}

// The receiving half. The sliders are set without notification, so the new values do not come back
// as another change.
void MultiplayerManager::UpdatedGameModeConfig(const NetPayload& data) {
    if (!InRoom() || !client_->roomProperties().count(CreateRoomMenu::EXTRA_PROP_KEY)) return;
    const std::string* config = Get<std::string>(data, 0);
    if (!config) return;
    Log::Info("UpdatedGameModeConfig:" + *config);
    if (DuelConfig* d = DuelConfig::Instance) d->LoadConfigFromString(*config);
}

// ---------------------------------------------------------------- the in-game player list

void MultiplayerManager::GetCurrentRoomPlayers() {
    if (!InRoom()) return;
    for (const net::Player& p : client_->players()) AddPlayerListing(p);
}

// The label counts the listings held here, not the players the client reports, so it has to be
// written after each change of the list.
void MultiplayerManager::AddPlayerListing(const net::Player& player) {
    AddOrRebindListing(listings, playerListingTemplate.get(), content.get(), player);
    WriteLabel(playerCountT, std::to_string(listings.size()));
}

void MultiplayerManager::ClearPlayersList() {
    for (const Ref<PlayerListing>& l : listings)
        if (PlayerListing* entry = l.get()) Destroy(entry->gameObject());
    // The entries are references to objects now marked for destruction, so the list is emptied
    // with them.
    listings.clear();
    WriteLabel(playerCountT, "0");
}

void MultiplayerManager::OnPlayerEnteredRoom(const net::Player& newPlayer) {
    AddPlayerListing(newPlayer);
    if (PlayersListingMenu* list = ShownPlayersList(canvases)) list->OnPlayerEnteredRoom(newPlayer);
}

// Finds the entry by nickname and removes the first match. Entries whose object has already
// vanished are swept out afterwards, so that they do not inflate the count on the label.
void MultiplayerManager::OnPlayerLeftRoom(const net::Player& otherPlayer) {
    auto it = std::find_if(listings.begin(), listings.end(), [&](const Ref<PlayerListing>& l) {
        return l && l->Player.nickname == otherPlayer.nickname;
    });
    if (it != listings.end()) {
        Destroy((*it)->gameObject());
        listings.erase(it);
    }
    std::erase_if(listings, [](const Ref<PlayerListing>& l) { return !l; });
    WriteLabel(playerCountT, std::to_string(listings.size()));
    if (PlayersListingMenu* list = ShownPlayersList(canvases)) list->OnPlayerLeftRoom(otherPlayer);
}

// ---------------------------------------------------------------- what arrives

void MultiplayerManager::OnEvent(const net::EventData& event) {
    ++stats_.received[event.code];
    const NetPayload data = FromWire(event.payload);
    switch (event.code) {
        case StartGameCode:
        case ChangeMapCode:
        case ChangeGameModeCode:
            // The room screen's events: heard only while it is shown.
            if (PlayersListingMenu* list = ShownPlayersList(canvases)) list->OnEvent(event);
            return;
        case ShotCode: {
            const int32_t* gun = Get<int32_t>(data, 0);
            const Vector3* pos = Get<Vector3>(data, 1);
            const Quaternion* rot = Get<Quaternion>(data, 2);
            OnlineGame::Shot shot;
            bool valid = gun && pos && rot && data.size() >= 7;
            // Indexes 3 to 6 hold the four levels, hence the minimum of 7 fields. The first one of
            // a wrong type ends the loop and refuses the whole shot.
            for (size_t i = 0; valid && i < 4; ++i) {
                const int32_t* level = Get<int32_t>(data, 3 + i);
                valid = level != nullptr;
                if (level) shot.levels[i] = *level;
            }
            if (!valid) return Refuse("a shot with a malformed payload");
            shot.gun = *gun;
            shot.position = *pos;
            shot.rotation = *rot;
            OnlineGame* g = OnlineGame::current;
            // The game itself judges whether gun and levels exist. With no current game there is
            // nothing to reject the shot, and it counts as received.
            if (g && !g->ReceiveShot(shot)) {
                ++stats_.ignoredShots;
                return Refuse("a shot of gun " + std::to_string(shot.gun) +
                              " or levels outside the catalogue");
            }
            ++stats_.shotsReceived;
            KeepLast(stats_.receivedShots, shot);
            return;
        }
        case TimeFreezeCode:
            // Applied here only, so it is never sent back.
            if (const bool* freeze = Get<bool>(data, 0))
                if (OnlineGame* g = OnlineGame::current) g->MechanicSetTimeFreeze(*freeze);
            return;
        case LevelDoneCode:
            if (data.empty()) return;
            if (OnlineGame* g = OnlineGame::current) g->MechanicLevelDone();
            return;
        case BackToRoomLobbyCode:
            if (data.empty()) return;
            BackToRoomLobby();
            return;
        case ChangeGameModeConfigCode:
            UpdatedGameModeConfig(data);
            return;
        default:
            return;  // not ours
    }
}

// Only the ready-up call is known; any other method name is refused. Unlike the room screen's
// events, the call reaches the list even while it is hidden, so a player's ready state is not
// lost.
void MultiplayerManager::HandleRemoteCall(const net::RemoteCall& call) {
    if (call.method != PlayersListingMenu::kReadyUpCall)
        return Refuse("an unknown remote call " + call.method);
    RoomCanvases* c = canvases.get();
    CurrentRoomCanvas* room = c ? c->room() : nullptr;
    if (PlayersListingMenu* list = room ? room->_playersListingMenu.get() : nullptr) list->OnRemoteCall(call);
}

// ---------------------------------------------------------------- avatars

GameObject* MultiplayerManager::SpawnNetworked(GameObject* tmpl, const std::string& path,
                                               const Vector3& position, const Quaternion& rotation) {
    Scene* scene = Scene::Current();
    if (!scene || !InRoom() || localAvatar_) return nullptr;
    if (!client_->Spawn(path, {position.x, position.y, position.z},
                        {rotation.x, rotation.y, rotation.z, rotation.w}))
        return nullptr;
    GameObject* copy = scene->Instantiate(tmpl, position, rotation);
    localAvatar_ = copy;
    awaitingLocalAvatar_ = true;
    return copy;
}

// Handles an object announced by the room. Our own already has its copy from SpawnNetworked, so
// only its id is taken: if we are player 3, owner 3 with object 12 sets localAvatarId_ to 12, and
// poses can start. For another owner a copy is built from the template registered for the path; an
// unknown path is refused.
void MultiplayerManager::HandleSpawned(int32_t objectId, int32_t owner, const std::string& path,
                                       const Vector3& position, const Quaternion& rotation) {
    if (!client_) return;
    if (owner == client_->localId()) {
        if (awaitingLocalAvatar_) {
            localAvatarId_ = objectId;
            awaitingLocalAvatar_ = false;
        }
        return;
    }
    if (avatars_.count(objectId)) return;
    GameObject* tmpl = MasterManager::TemplateForPath(path);
    Scene* scene = Scene::Current();
    if (!tmpl || !scene) return Refuse("a networked object of unknown template \"" + path + "\"");
    GameObject* copy = scene->Instantiate(tmpl, position, rotation);
    if (!copy) return;
    // The copy is activated explicitly, since a template may be kept inactive. The same goes for
    // the nameplate.
    copy->SetActive(true);
    auto* avatar = copy->AddComponent<NetworkedAvatar>();
    avatar->objectId = objectId;
    avatar->ownerId = owner;
    if (const net::Player* p = client_->FindPlayer(owner)) avatar->nickname = p->nickname;
    // Gives the avatar a pose at once, without waiting for the owner's first update.
    avatar->PushPose(position, rotation, Time::unscaledTime);
    if (GameObject* plate = nameplateTemplate.get()) {
        GameObject* label = scene->Instantiate(plate, nameplateParent.get());
        if (label) {
            label->SetActive(true);
            avatar->nickLabel = label->GetComponentInChildren<Text>(true);
        }
    }
    avatars_[objectId] = avatar;
    ++stats_.avatarsSeen;
}

// Our own avatar is not in avatars_, so its removal ends at the first test, as does that of an
// unknown id.
void MultiplayerManager::HandleRemoved(int32_t objectId) {
    auto it = avatars_.find(objectId);
    if (it == avatars_.end()) return;
    if (NetworkedAvatar* a = it->second.get()) Destroy(a->gameObject());
    avatars_.erase(it);
}

// Destroys the other players' avatars. For our own it only forgets the id and any awaited
// announcement; the object is left to the caller.
void MultiplayerManager::ClearAvatars() {
    for (auto& [id, a] : avatars_)
        if (NetworkedAvatar* avatar = a.get()) Destroy(avatar->gameObject());
    avatars_.clear();
    localAvatarId_ = 0;
    awaitingLocalAvatar_ = false;
}

}  // namespace demolab
