#pragma once
// The online screens as the player sees them: the lobby (nickname, room name, create, the room
// list with its join panel, counts, region, back), the room (players with ready marks, the host's
// level, mode and duel controls, ready, start, leave), the in-game player list, the nicknames over
// other players' avatars, and the ONLINE, BACK TO ROOM buttons on the level view, the online pause
// menu and the end screen. The room logic is multiplayer/'s; this file lays out its widgets and
// hands them over.

#include "scene/OnlineCore.h"

namespace demolab {

class GameObject;

struct OnlineSceneLinks {
    GameObject* interface = nullptr;   // the canvas' root
    GameObject* levelView = nullptr;   // gets the ONLINE button
    GameObject* campaign = nullptr;    // CampaignManager (end screen) and the FocusNavigator
    GameObject* mapManager = nullptr;  // the level label of the room screen
};

// Builds the screens under the interface around the core's screen objects (moved under the
// canvas), asleep like the rest of the scene; returns their root.
GameObject* BuildOnlineScene(const OnlineCoreObjects& core, const OnlineSceneLinks& links);

}  // namespace demolab
