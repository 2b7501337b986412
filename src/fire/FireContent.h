#pragma once
// The authored side of the fire: the nine flame effect templates, the fire trigger template, the
// default fire sound, the wind sampler, the burning-wood and burnt-wood materials, the
// compatibility assets for the renderer's other shaders, and burnable copies of the terrain's
// tree kinds. Built once under the fire engine's object and handed to the engine.
#include "platform/core/Component.h"
#include "platform/core/Graphics.h"
#include "platform/core/Object.h"

namespace demolab {

class FlameEngine;
class GameObject;
class TerrainData;

class FireContent : public Component {
    DEMOLAB_COMPONENT(FireContent)
  public:
    FireContent() = default;
    FireContent(const FireContent& o) : Component(o) {}  // a copy builds its own templates

    // Builds every template under this object and fills the engine's authored fields.
    void Build(FlameEngine& engine);
    // Gives each tree kind of the terrain a burnable template (kinds that already have one keep it).
    void GiveTreesTemplates(TerrainData& data);

    static MaterialPtr MakeBurntWood();
    static MaterialPtr MakeBurningWood();

  private:
    bool built_ = false;
};

}  // namespace demolab
