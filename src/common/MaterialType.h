#pragma once
// A block material: its surface, health and the multipliers that make materials play differently.
// Authored data, shared read-only by every block and fragment of that material.
#include <memory>
#include <string>

#include "platform/core/Graphics.h"

namespace demolab {

struct MaterialType {
    std::string name;          // as the catalogue names it ("Concrete", "Wood", ...)
    std::string sprite;        // icon of the builder's material picker
    MaterialPtr mainMaterial;  // surface of blocks of this material
    float health = 100.f;      // before the level's multiplier
    float connectionMultiplier = 1.f;
    float massMultiplier = 1.f;
    bool singleMaterial = true;  // fragments have one material throughout (no separate cut faces)
    bool burnable = false;
};

using MaterialTypePtr = std::shared_ptr<const MaterialType>;

}  // namespace demolab
