#include "multiplayer/GameSettings.h"

#include <random>

namespace demolab {

const std::string& GameSettings::NickName() {
    if (nickName.size() > 2) return nickName;
    // Not the game's seeded generator: two fresh players (two windows, two scripted runs of one
    // seed) would get one name, and players are told apart by their names.
    std::random_device device;
    nickName = "User" + std::to_string(std::uniform_int_distribution<int>(0, 9999999 - 1)(device));
    return nickName;
}

}  // namespace demolab
