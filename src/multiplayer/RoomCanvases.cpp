/*
 * Hands one RoomCanvases reference down through the lobby and room screens to their menus, and
 * switches each screen through its own game object. Awake starts the wiring, and each level passes
 * the same pointer on.
 */
#include "multiplayer/RoomCanvases.h"

#include "multiplayer/CreateRoomMenu.h"
#include "multiplayer/LeaveRoomMenu.h"
#include "multiplayer/PlayersListingMenu.h"
#include "multiplayer/RoomListingMenu.h"
#include "platform/core/GameObject.h"

namespace demolab {

void RoomCanvases::Awake() {
    FirstInitialize();
}

// Unset references are skipped at each level, so a repeated call can wire what was set later; it
// only assigns the same pointer again elsewhere.
void RoomCanvases::FirstInitialize() {
    if (auto* lobby = _createOrJoinRoomCanvas.get()) lobby->FirstInitialize(this);
    if (auto* room = _currentRoomCanvas.get()) room->FirstInitialize(this);
}

void CreateOrJoinRoomCanvas::FirstInitialize(RoomCanvases* canvases) {
    roomCanvases = canvases;
    if (CreateRoomMenu* m = _createRoomMenu.get()) m->FirstInitialize(canvases);
    if (RoomListingMenu* m = _roomListingMenu.get()) m->FirstInitialize(canvases);
}

void CreateOrJoinRoomCanvas::Show() {
    gameObject()->SetActive(true);
}

void CreateOrJoinRoomCanvas::Hide() {
    gameObject()->SetActive(false);
}

bool CreateOrJoinRoomCanvas::shown() const {
    return gameObject()->activeInHierarchy();
}

void CurrentRoomCanvas::FirstInitialize(RoomCanvases* canvases) {
    roomCanvases = canvases;
    if (PlayersListingMenu* m = _playersListingMenu.get()) m->FirstInitialize(canvases);
    if (LeaveRoomMenu* m = _leaveRoomMenu.get()) m->FirstInitialize(canvases);
}

void CurrentRoomCanvas::Show() {
    gameObject()->SetActive(true);
}

// Kept apart from Show, which does not bring up the host controls; Hide switches both off.
void CurrentRoomCanvas::ShowLevelSettings() {
    if (GameObject* s = _hostLevelSettings.get()) s->SetActive(true);
}

void CurrentRoomCanvas::Hide() {
    gameObject()->SetActive(false);
    if (GameObject* s = _hostLevelSettings.get()) s->SetActive(false);
}

// False while a parent object is inactive, even after Show.
bool CurrentRoomCanvas::shown() const {
    return gameObject()->activeInHierarchy();
}

}  // namespace demolab
