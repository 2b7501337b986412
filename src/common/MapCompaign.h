#pragma once
// Campaign thresholds of a level, on the root of every level template. The cached fields live on
// the template itself, so they survive recreation of the live structure.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class GameObject;

class MapCompaign : public Component {
    DEMOLAB_COMPONENT(MapCompaign)
  public:
    int star1Precentage = 25;  // also the pass mark
    int star2Precentage = 50;
    int star3Precentage = 75;
    int star4Precentage = 99;
    int starsEarned = 0;           // best stored star count (0..4), cached by the campaign
    int maxFirePower = 50;         // total fire power of the level's weapon slots
    Ref<GameObject> levelPickObj;  // this level's button in the level grid
};

}  // namespace demolab
