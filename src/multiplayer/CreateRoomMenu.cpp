/*
 * Checks what the player typed in the lobby and passes it on: a nickname to the store, the
 * settings and the multiplayer manager, a room name to the room list or the room client. Creating
 * a room is done in two halves. CreateRoom sends the request and blocks the interface, and
 * OnCreatedRoom or OnCreateRoomFailed later releases it. The nickname field is hooked up by
 * BindNicknameField, which several entry points call because their order is not fixed.
 */
#include "multiplayer/CreateRoomMenu.h"

#include <algorithm>
#include <cctype>

#include "common/OnlineGame.h"
#include "multiplayer/DuelConfig.h"
#include "multiplayer/MasterManager.h"
#include "multiplayer/MultiplayerManager.h"
#include "multiplayer/RoomCanvases.h"
#include "multiplayer/RoomListingMenu.h"
#include "platform/core/Log.h"
#include "platform/net/RoomClient.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Widgets.h"

namespace demolab {

namespace {
// Characters, not bytes: a name typed with accents counts as the player sees it.
size_t CodePoints(const std::string& s) {
    // In UTF-8 each byte after a character's first has the form 10xxxxxx; those are left out, so
    // an accented letter of two bytes counts once.
    return static_cast<size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string TrimmedLower(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    const auto last = s.find_last_not_of(" \t\r\n");
    std::string out = s.substr(first, last - first + 1);
    // Goes through unsigned char because tolower is undefined for the negative values a plain char
    // may hold.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

void Message(const std::string& text, float seconds) {
    if (MultiplayerManager* mm = MultiplayerManager::instance) mm->ShowMessage(text, seconds);
}

void BlockInterface(bool blocked) {
    if (OnlineGame* g = OnlineGame::current) g->SetInterfaceBlocked(blocked);
}
}  // namespace

// A stored nickname wins even when it is empty, since only the key's presence is tested. Without
// settings the result is empty.
std::string CreateRoomMenu::CurrentNickname() const {
    if (PreferenceStore::HasKey(kNicknameKey)) return PreferenceStore::GetString(kNicknameKey);
    GameSettings* settings = MasterManager::GameSettings();
    return settings ? settings->NickName() : "";
}

std::string CreateRoomMenu::TypedRoomName() const {
    return roomName ? roomName->text() : typedRoomName_;
}

void CreateRoomMenu::SetRoomNameText(const std::string& name) {
    // Kept even when there is a field, as TypedRoomName falls back on it once the field is gone.
    typedRoomName_ = name;
    if (InputField* f = roomName.get()) f->SetText(name);
}

void CreateRoomMenu::FirstInitialize(RoomCanvases* canvases) {
    roomCanvases = canvases;
    BindNicknameField();
}

void CreateRoomMenu::Start() {
    BindNicknameField();
}

void CreateRoomMenu::OnEnable() {
    BindNicknameField();
    if (InputField* f = userNameIF.get()) f->SetTextWithoutNotify(CurrentNickname());
}

// May be called repeatedly: the settings take the stored nickname each time, but `boundField_`
// makes sure that a field gets its listener once. A second listener would run ChangeUserName twice
// for each edit.
void CreateRoomMenu::BindNicknameField() {
    if (GameSettings* settings = MasterManager::GameSettings())
        if (PreferenceStore::HasKey(kNicknameKey))
            settings->SetUsername(PreferenceStore::GetString(kNicknameKey));
    InputField* f = userNameIF.get();
    if (!f || boundField_ == f) return;
    boundField_ = f;
    // Filled without notifying, so showing the current name doesn't count as an edit.
    f->SetTextWithoutNotify(CurrentNickname());
    f->onEndEdit.AddListener([this](const std::string& name) { ChangeUserName(name); });
}

// The length is tested on the name as typed, before the reserved name. "host" therefore fails as
// too short, while " HOST " has six characters, equals "host" once trimmed and lowered, and is
// reported as not available.
void CreateRoomMenu::ChangeUserName(const std::string& newName) {
    if (CodePoints(newName) <= 4) {
        Message("Name must have at least 5 charecters", 2.f);
    } else if (TrimmedLower(newName) == TrimmedLower(reservedName)) {
        Message("Name is not available", 1.2f);
    } else {
        Message("Name changed", 1.f);
        PreferenceStore::SetString(kNicknameKey, newName);
        if (GameSettings* settings = MasterManager::GameSettings()) settings->SetUsername(newName);
        if (MultiplayerManager* mm = MultiplayerManager::instance) mm->ApplyNickname(newName);
        return;
    }
    // Reached only by a refused name, as the accepted branch has returned: the field goes back to
    // the nickname still in use.
    if (InputField* f = userNameIF.get()) f->SetTextWithoutNotify(CurrentNickname());
}

void CreateRoomMenu::OnClick_JoinRoom() {
    if (!MultiplayerManager::IsMultiplayerMode()) {
        Message(kNotConnectedMessage, 2.f);
        return;
    }
    if (RoomListingMenu* list = _roomListingMenu.get()) list->TryJoinRoom(TypedRoomName());
}

void CreateRoomMenu::CreateRoom() {
    MultiplayerManager* mm = MultiplayerManager::instance;
    net::RoomClient* client = mm ? mm->client() : nullptr;
    if (!MultiplayerManager::IsMultiplayerMode() || !client) {
        Message(kNotConnectedMessage, 2.f);
        return;
    }
    const std::string name = TypedRoomName();
    // Three characters are the least a room name may have; blanks count, as the name isn't
    // trimmed.
    if (CodePoints(name) <= 2) {
        Message("Room name is too short", 2.f);
        return;
    }
    net::RoomOptions options;
    options.maxPlayers = 4;
    options.visible = true;
    options.open = true;
    // The first configured game mode is the starting one, with "Coop" standing in when none are
    // configured.
    const std::string coop = mm->gameModes.empty() ? "Coop" : mm->gameModes[0].modeName;
    options.properties[MAP_PROP_KEY] = std::string("0/0/0");
    options.properties[GAME_MODE_PROP_KEY] = coop;
    options.properties[SANDBOX_PROP_KEY] = true;
    options.properties[EXTRA_PROP_KEY] =
        DuelConfig::Instance ? DuelConfig::Instance->GetCurrentConfig() : "0/0";
    // Of the four properties only the map and the game mode are named as lobby keys.
    options.lobbyKeys = {MAP_PROP_KEY, GAME_MODE_PROP_KEY};
    // A request that was not sent returns before the interface is blocked, so it isn't left
    // waiting for an answer.
    if (!client->CreateRoom(name, options)) {
        Log::Warning("Create room: not possible now (not in the lobby)");
        return;
    }
    Message("Creating...", 1.f);
    // From here on both outcomes must lift the block, or the player is left with a dead interface.
    BlockInterface(true);
}

// Swaps the lobby for the room. The canvases are tested one by one, so a missing one doesn't keep
// the steps after it from running, above all the unblocking at the end.
void CreateRoomMenu::OnCreatedRoom() {
    RoomCanvases* c = roomCanvases.get();
    if (c && c->lobby()) c->lobby()->Hide();
    if (c && c->room()) c->room()->Show();
    MultiplayerManager* mm = MultiplayerManager::instance;
    // The level settings and the room's visibility are left to the master client.
    if (mm && mm->IsMasterClient()) {
        if (c && c->room()) c->room()->ShowLevelSettings();
        mm->SetRoomVisible(true);
    }
    if (OnlineGame* g = OnlineGame::current) g->ResetForMP();
    Log::Info("Create room success");
    BlockInterface(false);
}

// The lobby stays as it was, so the player can try again once the interface is released.
void CreateRoomMenu::OnCreateRoomFailed(int returnCode, const std::string& message) {
    Log::Error("Create room failed:" + message + " code:" + std::to_string(returnCode));
    BlockInterface(false);
}

}  // namespace demolab
