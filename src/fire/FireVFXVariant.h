#pragma once
// The flame looks a burning box can have; each selects one of the fire engine's nine templates.
#include <cstdint>

namespace demolab {

enum class FireVFXVariant : int32_t {
    LegacyOriginal = 0,
    LegacyLightweight = 1,
    Lively = 2,
    Wild = 3,
    Gentle = 4,
    Simple = 5,
    OldSchool = 6,
    OnlySmoke = 7,
    Custom = 8,
};

}  // namespace demolab
