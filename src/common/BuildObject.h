#pragma once
// A block shape of the builder: its picker icon, the template placed while editing and the one
// used when the built map is played (that one carries a Destructable).
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace demolab {

struct BuildObject {
    std::string previewSprite;
    Ref<GameObject> editorTemplate;
    Ref<GameObject> gameTemplate;
};

}  // namespace demolab
