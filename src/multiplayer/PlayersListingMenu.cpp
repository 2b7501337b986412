/*
 * Keeps the room screen's entries in step with the players in the room and carries the host's
 * choices to the guests. OnEnable builds the list from the client's players and OnDisable destroys
 * it; in between, the callbacks for joins, leaves, events and remote calls patch it. Entries are
 * found by nickname, and the start button is worked out again from the list size and the master
 * role after joins, leaves and master switches. The host's level goes out as a room property and
 * as an event, and starting the game reads the property back.
 */
#include "multiplayer/PlayersListingMenu.h"

#include <algorithm>
#include <cctype>

#include "common/OnlineGame.h"
#include "multiplayer/CreateRoomMenu.h"
#include "multiplayer/CustomPropertyGenerator.h"
#include "multiplayer/DuelConfig.h"
#include "multiplayer/MultiplayerManager.h"
#include "multiplayer/NetValues.h"
#include "multiplayer/RoomCanvases.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"

namespace demolab {

namespace {
// Null until the manager exists, so callers test the result before they use it.
net::RoomClient* Client() {
    return MultiplayerManager::instance ? MultiplayerManager::instance->client() : nullptr;
}
bool IsMaster() {
    return MultiplayerManager::instance && MultiplayerManager::instance->IsMasterClient();
}

// The entry of a player list with this nickname: players are matched by nickname everywhere.
template <class List>
auto FindByNickname(List& listings, const std::string& nickname) {
    // Dead references are skipped before their Player is read. The first match wins, so two
    // players with the same nickname share one entry.
    return std::find_if(listings.begin(), listings.end(),
                        [&](const Ref<PlayerListing>& l) { return l && l->Player.nickname == nickname; });
}
}  // namespace

// ---------------------------------------------------------------- one entry

void PlayerListing::SetPlayerInfo(const net::Player& player) {
    Player = player;
    SetPlayerText(player);
}

void PlayerListing::SetPlayerText(const net::Player& player) {
    WriteLabel(nickNameT, player.nickname);
}

void PlayerListing::SetReady(bool ready) {
    Ready = ready;
    ShowObject(readyMark, ready);
}

void PlayerListing::OnPlayerPropertiesUpdate(const net::Player& targetPlayer,
                                             const net::PropertyTable& changedProps) {
    // Matches by id, unlike the list lookups. A change that does not include the weaponry key
    // leaves the stored Player as it was.
    if (targetPlayer.id != Player.id || !changedProps.count(CustomPropertyGenerator::kWeaponryKey)) return;
    Player = targetPlayer;
    SetPlayerText(targetPlayer);
}

// ---------------------------------------------------------------- the room's list

void PlayersListingMenu::OnEnable() {
    net::RoomClient* c = Client();
    if (!c || !c->inRoom()) return;
    UpdateRoomGameMode();
    WriteLabel(roomNameT, c->roomName());
    // The entries must exist before the start button is refreshed, because the button depends on
    // how many there are.
    GetCurrentRoomPlayers();
    RefreshStartBtn();
}

void PlayersListingMenu::OnDisable() {
    DestroyListings();
}

void PlayersListingMenu::DestroyListings() {
    for (const Ref<PlayerListing>& l : listings)
        if (PlayerListing* entry = l.get()) Destroy(entry->gameObject());
    // The references are dropped together with their objects, so the next OnEnable fills an empty
    // list.
    listings.clear();
}

void PlayersListingMenu::GetCurrentRoomPlayers() {
    if (net::RoomClient* c = Client())
        for (const net::Player& p : c->players()) AddPlayerListing(p);
}

void AddOrRebindListing(std::vector<Ref<PlayerListing>>& listings, GameObject* tmpl, Transform* content,
                        const net::Player& player) {
    std::erase_if(listings, [](const Ref<PlayerListing>& l) { return !l; });
    // A player who is already listed gets new data in the same entry. The ready mark is left alone
    // on this path; only a new entry is reset to not ready.
    if (auto it = FindByNickname(listings, player.nickname); it != listings.end()) {
        (*it)->SetPlayerInfo(player);
        return;
    }
    GameObject* go = nullptr;
    if (tmpl) {
        // Without a current scene nothing is made, and the null check below leaves the list
        // unchanged.
        if (Scene* s = Scene::Current()) go = s->Instantiate(tmpl, content);
    } else {
        go = GameObject::Create("PlayerListing", content);
    }
    if (!go) return;
    go->SetActive(true);
    PlayerListing* entry = go->GetComponent<PlayerListing>();
    // Covers both the bare object and a template that has no PlayerListing of its own.
    if (!entry) entry = go->AddComponent<PlayerListing>();
    entry->SetPlayerInfo(player);
    entry->SetReady(false);
    listings.push_back(entry);
}

void PlayersListingMenu::AddPlayerListing(const net::Player& player) {
    AddOrRebindListing(listings, playerListingTemplate.get(), content.get(), player);
}

void PlayersListingMenu::OnPlayerEnteredRoom(const net::Player& player) {
    AddPlayerListing(player);
    RefreshStartBtn();
}

void PlayersListingMenu::OnPlayerLeftRoom(const net::Player& player) {
    if (auto it = FindByNickname(listings, player.nickname); it != listings.end()) {
        // The object is destroyed while the iterator still reaches it; erasing first would
        // invalidate the iterator.
        Destroy((*it)->gameObject());
        listings.erase(it);
    }
    RefreshStartBtn();
}

void PlayersListingMenu::OnMasterClientSwitched(const net::Player& /*newMaster*/) {
    RefreshStartBtn();
}

void PlayersListingMenu::RefreshStartBtn() {
    // Destroyed entries would otherwise still count towards the two that the start button needs.
    std::erase_if(listings, [](const Ref<PlayerListing>& l) { return !l; });
    const bool master = IsMaster();
    // A master with two entries sees the button; a master with one entry, or a guest with five,
    // does not.
    ShowObject(startGameBtn, master && listings.size() > 1);
    Log::Info("Players in the room: " + std::to_string(listings.size()) +
              ", master: " + (master ? "yes" : "no"));
}

bool PlayersListingMenu::startShown() const {
    return startGameBtn && startGameBtn->activeSelf();
}

void PlayersListingMenu::UpdateRoomGameMode(const net::Payload* data) {
    std::string mode = "-";
    // The type is tested before std::get, which throws on a mismatch. A null or empty payload, or
    // one that starts with something other than a string, falls back to the room property, and "-"
    // remains when there is no client or no such property.
    if (data && !data->empty() && std::holds_alternative<std::string>(data->front())) {
        mode = std::get<std::string>(data->front());
    } else if (net::RoomClient* c = Client()) {
        mode = TextProperty(c->roomProperties(), CreateRoomMenu::GAME_MODE_PROP_KEY).value_or("-");
    }
    MultiplayerManager* mm = MultiplayerManager::instance;
    // The duel mode is whichever mode sits second in gameModes; the size test guards that index.
    const bool duel = mm && mm->gameModes.size() > 1 && mode == mm->gameModes[1].modeName;
    if (DuelConfig* d = DuelConfig::Instance) {
        if (duel) {
            d->ShowDuelUI();
            // Guests see the duel controls too, but only the master passes true here.
            d->SetAvailalbeSliders(IsMaster());
        } else {
            d->HideDuelUI();
        }
    }
    std::string upper = mode;
    // Only the label is upper-cased; the comparison above used the mode as it came. The unsigned
    // char parameter matters because std::toupper is undefined for negative values.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    WriteLabel(roomModeT, upper);
}

void PlayersListingMenu::PingMapChange() {
    OnlineGame* g = OnlineGame::current;
    if (!g) return;
    const int pack = g->SelectedPack();
    const int level = g->SelectedLevel();
    // Written before the network checks, so the label also follows the selection outside a room.
    // Levels count from zero: level 0 of 20 reads "1/20".
    WriteLabel(cmapT, std::to_string(level + 1) + "/" + std::to_string(g->LevelCount(pack)));
    net::RoomClient* c = Client();
    if (!MultiplayerManager::IsMultiplayerMode() || !c || !c->inRoom() || !IsMaster()) return;
    // Pack 2 with level 4 gives "0/2/4", the form that LoadServerMap receives on the other side.
    const std::string key = "0/" + std::to_string(pack) + "/" + std::to_string(level);
    // The property serves players who join later and StartTheGame, which reads it; the event below
    // tells those already in the room.
    c->SetRoomProperties({{CreateRoomMenu::MAP_PROP_KEY, key}});
    // IsMaster() returned true above, which needs a manager, so the instance is not tested again.
    MultiplayerManager::instance->SendEvent(MultiplayerManager::ChangeMapCode, {key});
}

void PlayersListingMenu::OnClick_ReadyUp() {
    net::RoomClient* c = Client();
    if (!c || !c->inRoom() || IsMaster()) return;
    // The state flips before the call, so the master receives the new value. It travels as the
    // second argument, where OnRemoteCall looks for it.
    SetReadyUp(!_ready);
    c->CallMaster(kReadyUpCall, {c->localId(), _ready});
}

void PlayersListingMenu::SetReadyUp(bool state) {
    _ready = state;
}

void PlayersListingMenu::RPC_ReadyUp(const net::Player& player, bool ready) {
    // A player without an entry is ignored.
    if (auto it = FindByNickname(listings, player.nickname); it != listings.end()) (*it)->SetReady(ready);
}

void PlayersListingMenu::OnRemoteCall(const net::RemoteCall& call) {
    // Other methods and malformed arguments stop here, since std::get<bool> below would throw on
    // another type.
    if (call.method != kReadyUpCall || call.args.size() < 2 || !std::holds_alternative<bool>(call.args[1]))
        return;
    net::RoomClient* c = Client();
    // The caller marks itself: the player is the sender, whatever id the call names.
    const net::Player* p = c ? c->FindPlayer(call.senderId) : nullptr;
    if (p) RPC_ReadyUp(*p, std::get<bool>(call.args[1]));
}

void PlayersListingMenu::StartTheGame() {
    MultiplayerManager* mm = MultiplayerManager::instance;
    net::RoomClient* c = Client();
    if (!mm || !c || !IsMaster()) return;
    std::erase_if(listings, [](const Ref<PlayerListing>& l) { return !l; });
    // The count is checked again because this method does not rely on the button being visible.
    if (listings.size() < 2) {
        mm->ShowMessage("Cannot start game with 1 player", 2.f);
        return;
    }
    c->SetRoomFlags(false, false);
    Log::Info("start pressed");
    // Position 0 is a tag that receivers only log; position 1 is the map key, without which they
    // ignore the event. A room with no map property starts on "0/0/0".
    const NetPayload payload{
        std::string("Start"),
        TextProperty(c->roomProperties(), CreateRoomMenu::MAP_PROP_KEY).value_or("0/0/0")};
    mm->SendEvent(MultiplayerManager::StartGameCode, payload);
    // The host launches directly with the payload it has just sent; guests reach LaunchGame
    // through OnEvent.
    mm->LaunchGame(payload);
    if (RoomCanvases* rc = roomCanvases.get())
        if (CurrentRoomCanvas* room = rc->room()) room->Hide();
}

void PlayersListingMenu::OnEvent(const net::EventData& event) {
    const NetPayload payload = FromWire(event.payload);
    Log::Info("Room event " + std::to_string(event.code) + " from " + std::to_string(event.senderId));
    switch (event.code) {
        case MultiplayerManager::ChangeGameModeCode:
            // Takes the wire payload, the type UpdateRoomGameMode expects; the other cases read
            // the converted copy.
            UpdateRoomGameMode(&event.payload);
            break;
        case MultiplayerManager::ChangeMapCode:
            if (!payload.empty() && std::holds_alternative<std::string>(payload[0])) {
                if (OnlineGame* g = OnlineGame::current) g->LoadServerMap(std::get<std::string>(payload[0]));
                Log::Info("Map changed");
            }
            break;
        case MultiplayerManager::StartGameCode:
            // Leaving here keeps the room screen up when the map key is missing or is not a
            // string.
            if (payload.size() < 2 || !std::holds_alternative<std::string>(payload[1])) break;
            if (MultiplayerManager* mm = MultiplayerManager::instance) mm->LaunchGame(payload);
            if (RoomCanvases* rc = roomCanvases.get())
                if (CurrentRoomCanvas* room = rc->room()) room->Hide();
            Log::Info(ValueText(payload[0]));
            break;
        default:
            break;
    }
}

void PlayersListingMenu::OnPlayerPropertiesUpdate(const net::Player& player,
                                                  const net::PropertyTable& changedProps) {
    // Each entry gets the update and filters by player id itself.
    for (const Ref<PlayerListing>& l : listings)
        if (PlayerListing* entry = l.get()) entry->OnPlayerPropertiesUpdate(player, changedProps);
}

}  // namespace demolab
