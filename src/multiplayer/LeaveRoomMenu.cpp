/*
 * Forwards the button's click to the multiplayer manager; without a manager the click does
 * nothing.
 */
#include "multiplayer/LeaveRoomMenu.h"

#include "multiplayer/MultiplayerManager.h"
#include "multiplayer/RoomCanvases.h"

namespace demolab {

void LeaveRoomMenu::OnClick_LeaveRoom() {
    if (MultiplayerManager* mm = MultiplayerManager::instance) mm->LeaveRoomToLobby();
}

}  // namespace demolab
