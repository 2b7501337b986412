#pragma once
// The online settings asset: the game version that the room service matches clients by, and the
// nickname shown to the other players.
#include <string>

namespace demolab {

class GameSettings {
  public:
    std::string _gameVersion = "0.4";  // only clients of the same version see each other's rooms
    std::string nickName;

    const std::string& GameVersion() const { return _gameVersion; }
    // The stored nickname when it has more than 2 characters; otherwise a new "User" + number,
    // stored and returned.
    const std::string& NickName();
    void SetUsername(const std::string& newName) { nickName = newName; }
    void ResetForBuild() { nickName.clear(); }
};

}  // namespace demolab
