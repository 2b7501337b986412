#pragma once
// Marks an edited block: its shape and material (indices into the builder's catalogues) and the
// undo record that placed it, kept current by undo and redo.
#include <memory>

#include "builder/Builder.h"
#include "platform/core/Component.h"

namespace demolab {

class BuildInstance : public Component {
    DEMOLAB_COMPONENT(BuildInstance)
  public:
    int buildObject = 0;
    int materialType = 0;
    std::shared_ptr<Builder::EditorChangePlacement> placementChange;
};

}  // namespace demolab
