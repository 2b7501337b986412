#pragma once
// A pack of levels: authored data, shared and read-only.
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace demolab {

struct MapPackSO {
    std::string packName = "Maps pack";  // shown in upper case
    int starsRequiredForPack = 0;        // stars over all packs before this pack opens
    std::vector<Ref<GameObject>> maps;   // level templates in play order
    std::vector<int> starsRequired;      // per campaign level: stars in this pack that unlock it
    std::vector<std::string> previews;   // preview pictures of the pack view
};

// The older pack asset; kept for authored data that still names it, nothing reads it.
struct CompaignPack {
    std::vector<Ref<GameObject>> levels;
    std::vector<int> starsRequired;
};

}  // namespace demolab
