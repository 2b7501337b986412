#pragma once
// Level settings on the root of every level template.
#include <string>

#include "platform/core/Component.h"

namespace demolab {

enum class Creation { Developer = 0, UserConcept = 1, UserMap = 2 };

class MapInstance : public Component {
    DEMOLAB_COMPONENT(MapInstance)
  public:
    std::string username;  // the level's author; carried, not read
    Creation author = Creation::Developer;
    int played = 0;
    int terrainID = -1;
    float gravity = -1.f;
    float connectionForceMult = 1.f;  // on the base joint strength
    float objectHealth = 1.f;         // copied into GameManager.objectHealth
    float maxEarnings = 25.f;         // cash scale of the level
};

}  // namespace demolab
