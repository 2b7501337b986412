#pragma once
// Lets fire reach the trees painted on terrains. Once per interval it looks for trees whose
// prototype template can burn and that stand near an active fire trigger; such a tree is hidden
// in the terrain and replaced by a copy of its template, which then burns like any flammable
// object. A copy that never caught fire goes back to the terrain when no fire is near; one that
// burnt out is removed and its tree stays hidden. Quitting puts the terrain's trees back.
// It must sit on the fire engine's trigger parent or above it: it finds the triggers among its
// children.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace demolab {

class GameObject;
class Terrain;

class TerrainTreeFire : public Component {
    DEMOLAB_COMPONENT(TerrainTreeFire)
  public:
    float updateInterval_seconds = 1.f;
    float minCheckDistance_m = 5.f;  // a tree is near a trigger closer than this
    std::map<std::pair<int32_t, int32_t>, Ref<GameObject>> closeEnoughObjs;  // (terrain, tree) → copy
    std::vector<Ref<Terrain>> terrains;

    void UpdateTrees();

    void Start() override;
    void OnEnable() override;
    void OnApplicationQuit() override;

  private:
    Routine Checks();
    bool started_ = false;
};

// For objects an outside vegetation system turned into scene objects: once the flammable object
// has been cold for a while, the stand-in and its mask go.
class FlammableObject;
class VegetationTreeUnMasker : public Component {
    DEMOLAB_COMPONENT(VegetationTreeUnMasker)
  public:
    Ref<GameObject> mask;
    Ref<FlammableObject> flammable;
    std::string VegetationInstanceItemId;
    float extraTimer = 5.f;

    void Update() override;
};

}  // namespace demolab
