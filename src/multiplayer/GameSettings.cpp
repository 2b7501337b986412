#include "multiplayer/GameSettings.h"

#include "platform/core/Random.h"

namespace demolab {

const std::string& GameSettings::NickName() {
    if (nickName.size() > 2) return nickName;
    nickName = "User" + std::to_string(Random::Range(0, 9999999));
    return nickName;
}

}  // namespace demolab
