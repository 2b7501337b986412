#pragma once
namespace demolab {
// The online room's scenario actions (online, nickname, create_room, join_room, pick_level, ready,
// switch_mode, duel_config, start_room, back_to_room, leave_room), its report section "online" and
// the setting MultiplayerManager.server.
void RegisterOnlineRunnerHooks();
}  // namespace demolab
