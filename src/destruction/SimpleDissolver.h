#pragma once
// Shrinks any object (not a fragment) and destroys it; fast speeds remove it at once.
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace demolab {

class SimpleDissolver : public Component {
    DEMOLAB_COMPONENT(SimpleDissolver)
  public:
    void Dissolve(float spd);

  private:
    Routine DissolveRoutine(float spd);
};

}  // namespace demolab
