#pragma once
// The scene's fire settings. The blast code reads whether burning objects animate their materials
// and the material burnt wooden fragments end with.
#include "platform/core/Component.h"
#include "platform/core/Graphics.h"

namespace demolab {

class FlameEngine : public Component {
    DEMOLAB_COMPONENT(FlameEngine)
  public:
    static FlameEngine* instance;

    bool shaderAnimation = true;
    MaterialPtr burntWoodMat;

    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
};

}  // namespace demolab
