/*
 * Shows the lobby's rooms and leads the player from a clicked entry into a room. OnRoomListUpdate
 * matches entries to the service's list by room name; a click stores the name and opens the
 * confirm panel, and ConfirmJoinRoom sends the request. The outcome arrives in OnJoinedRoom, which
 * swaps the screens and loads the room's map, or in OnJoinRoomFailed. A timer refreshes the online
 * counts alongside this.
 */
#include "multiplayer/RoomListingMenu.h"

#include <algorithm>

#include "common/OnlineGame.h"
#include "multiplayer/CreateRoomMenu.h"
#include "multiplayer/MultiplayerManager.h"
#include "multiplayer/NetValues.h"
#include "multiplayer/RoomCanvases.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/net/RoomClient.h"
#include "platform/ui/Widgets.h"

namespace demolab {

namespace {
net::RoomClient* Client() {
    return MultiplayerManager::instance ? MultiplayerManager::instance->client() : nullptr;
}

std::string PropertiesText(const net::PropertyTable& props) {
    std::string out;
    for (const auto& [k, v] : props) {
        NetPayload one = FromWire({v});
        // The separator is added only once there is text, so the result reads k=v, k=v, and an
        // empty table gives an empty string.
        out += (out.empty() ? "" : ", ") + k + "=" + ValueText(one.front());
    }
    return out;
}
}  // namespace

// ---------------------------------------------------------------- one entry

void RoomListing::Start() {
    // A second call must not add another listener, or one click would run the handler twice.
    if (bound_) return;
    bound_ = true;
    if (Button* b = GetComponent<Button>()) b->onClick.AddListener([this] { OnClick_Button(); });
}

void RoomListing::UpdateRoom(const net::RoomInfo& roomInfo) {
    // The copy is kept because its name is used later, for the join and for matching against new
    // room lists.
    RoomInfo = roomInfo;
    WriteLabel(roomNameT, roomInfo.name);
    // Rooms publish their mode to the lobby as "gm".
    WriteLabel(modeText, TextProperty(roomInfo.properties, CreateRoomMenu::GAME_MODE_PROP_KEY).value_or("-"));
    WriteLabel(maxPlayersT, std::to_string(roomInfo.players) + "/" + std::to_string(roomInfo.maxPlayers));
    Log::Info("Room " + roomInfo.name + ": " + PropertiesText(roomInfo.properties));
}

void RoomListing::OnClick_Button() {
    if (RoomListingMenu* m = roomListingMenu.get()) m->TryJoinRoom(RoomInfo.name);
}

// ---------------------------------------------------------------- the list

void RoomListingMenu::OnEnable() {
    StartRoutine(CountsTimer());
}

Routine RoomListingMenu::CountsTimer() {
    for (;;) {
        // The wait comes first, so the timer's first write follows 3 seconds after the screen is
        // enabled.
        co_await WaitForSecondsRealtime(kCountsSeconds);
        if (MultiplayerManager::IsMultiplayerMode()) UpdateCounts();
    }
}

void RoomListingMenu::UpdateCounts() {
    net::RoomClient* c = Client();
    if (!c) return;
    WriteLabel(totalPlayersT, std::to_string(c->countOnline()));
    // Players online but not in a room count as the lobby: 10 online with 7 in rooms shows 3.
    WriteLabel(lobbyPlayersT, std::to_string(c->countOnline() - c->countInRooms()));
    WriteLabel(regionT, c->region());
}

void RoomListingMenu::TryJoinRoom(const std::string& name) {
    WriteLabel(joinRoomNameT, name);
    // Only remembered here; no request is made until ConfirmJoinRoom reads it.
    roomToJoinName = name;
    ShowObject(confirmJoinPanel, true);
}

void RoomListingMenu::ConfirmJoinRoom() {
    // Closed before the checks, so the panel goes away whatever the outcome.
    ShowObject(confirmJoinPanel, false);
    net::RoomClient* c = Client();
    if (!c || !MultiplayerManager::IsMultiplayerMode()) {
        if (MultiplayerManager* mm = MultiplayerManager::instance)
            mm->ShowMessage(CreateRoomMenu::kNotConnectedMessage, 2.f);
        return;
    }
    // A false result is passed to the failure handler at once, so the player gets the same message
    // and the interface is unblocked as for a refused join.
    if (!c->JoinRoom(roomToJoinName)) OnJoinRoomFailed(0, "not in the lobby");
}

int RoomListingMenu::RoomsCount() const {
    // Counts living entries only, since destroyed ones can stay in the list until the next update.
    return static_cast<int>(std::count_if(listings.begin(), listings.end(),
                                          [](const Ref<RoomListing>& l) { return static_cast<bool>(l); }));
}

void RoomListingMenu::OnRoomListUpdate(const std::vector<net::RoomInfo>& roomList) {
    // The service sends the whole list: a room missing from it was removed.
    std::erase_if(listings, [&](const Ref<RoomListing>& l) {
        RoomListing* entry = l.get();
        // Dead references go first; the name below is read through the entry.
        if (!entry) return true;
        const bool listed = std::any_of(roomList.begin(), roomList.end(), [&](const net::RoomInfo& r) {
            return r.name == entry->RoomInfo.name;
        });
        // The object is destroyed along with its place in the list; otherwise it would stay on
        // screen for a room that is gone.
        if (!listed) Destroy(entry->gameObject());
        return !listed;
    });
    for (const net::RoomInfo& info : roomList) {
        const bool known = std::any_of(listings.begin(), listings.end(), [&](const Ref<RoomListing>& l) {
            return l && l->RoomInfo.name == info.name;
        });
        if (known) continue;  // entries that exist keep what they showed
        GameObject* go = nullptr;
        if (GameObject* tmpl = roomListingTemplate.get()) {
            if (Scene* s = Scene::Current()) go = s->Instantiate(tmpl, content.get());
        } else {
            go = GameObject::Create("RoomListing", content.get());
            go->AddComponent<RoomListing>();
        }
        // Reached with null when there is a template but no current scene; that room is then left
        // out.
        if (!go) continue;
        go->SetActive(true);
        RoomListing* entry = go->GetComponent<RoomListing>();
        if (!entry) entry = go->AddComponent<RoomListing>();
        // Without this link a click on the entry does nothing.
        entry->roomListingMenu = this;
        entry->UpdateRoom(info);
        listings.push_back(entry);
    }
    if (MultiplayerManager* mm = MultiplayerManager::instance) mm->RefreshCreateRoomBtn();
}

void RoomListingMenu::DestroyListings() {
    for (const Ref<RoomListing>& l : listings)
        if (RoomListing* entry = l.get()) Destroy(entry->gameObject());
    listings.clear();
}

void RoomListingMenu::OnJoinedRoom() {
    RoomCanvases* c = roomCanvases.get();
    if (c && c->lobby()) c->lobby()->Hide();
    if (c && c->room()) c->room()->Show();
    // Emptied on entering a room, so the next room list builds its entries afresh.
    DestroyListings();
    // A joining player missed the map events sent earlier, so the level comes from the room
    // property.
    if (net::RoomClient* cl = Client())
        if (std::optional<std::string> key = TextProperty(cl->roomProperties(), CreateRoomMenu::MAP_PROP_KEY))
            if (OnlineGame* g = OnlineGame::current) g->LoadServerMap(*key);
    // Both join outcomes lift the block, here and in OnJoinRoomFailed.
    if (OnlineGame* g = OnlineGame::current) g->SetInterfaceBlocked(false);
}

void RoomListingMenu::OnJoinRoomFailed(int /*returnCode*/, const std::string& message) {
    if (MultiplayerManager* mm = MultiplayerManager::instance) mm->ShowMessage("Join failed:" + message, 2.f);
    if (OnlineGame* g = OnlineGame::current) g->SetInterfaceBlocked(false);
}

}  // namespace demolab
