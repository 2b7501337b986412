#pragma once
// The room screen's leave button.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class RoomCanvases;

class LeaveRoomMenu final : public Component {
    DEMOLAB_COMPONENT(LeaveRoomMenu)
  public:
    Ref<RoomCanvases> roomCanvases;

    void FirstInitialize(RoomCanvases* canvases) { roomCanvases = canvases; }
    // Leaves the room and goes back to the lobby screen.
    void OnClick_LeaveRoom();
};

}  // namespace demolab
