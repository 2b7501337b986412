#pragma once
// A hint panel that shows one hint at a time.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace demolab {

class Hint : public Component {
    DEMOLAB_COMPONENT(Hint)
  public:
    std::vector<Ref<GameObject>> hintObject;

    void Start() override;
    // Hides every hint, then shows hint `num` when there is one.
    void HintShow(int num);
};

}  // namespace demolab
