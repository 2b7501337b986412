/*
 * Looks up a parameter's value or upgrade price by level, clamped to the table's ends.
 */
#include "common/Gun.h"

#include <algorithm>

namespace demolab {

float Param::GetLevelValue(int lvl) const {
    const int last = static_cast<int>(value.size()) - 1;
    return value[static_cast<size_t>(std::clamp(lvl, 0, last))];
}

int Param::GetUpgradePrice() const {
    const int last = static_cast<int>(price.size()) - 1;
    // Level 5 reads index 4, the last price.
    return price[static_cast<size_t>(std::clamp(level, 0, last))];
}

}  // namespace demolab
