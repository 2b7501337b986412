/*
 * Chooses the first list entry whose rule fits a material, and steps the material's float
 * properties toward their targets.
 */
#include "fire/ShaderCompatibilitySO.h"

#include <cmath>

#include "fire/ShaderLookup.h"

namespace demolab {

bool ShaderCompatibilitySO::Matches(const Material& mat) const {
    if (!ShaderCheckProperty.empty()) return ShaderLookup::HasProperty(mat, ShaderCheckProperty);
    return mat.shader == ShaderName;
}

const ShaderCompatibilitySO* FindCompatibleShader(const std::vector<ShaderCompatibilityPtr>& list,
                                                  const Material& mat) {
    for (const ShaderCompatibilityPtr& a : list)
        if (a && a->Matches(mat)) return a.get();
    return nullptr;
}

void DriveShaderProperties(Material& mat, const std::vector<ShaderProperty>& props, float dt) {
    for (const ShaderProperty& p : props) {
        if (!ShaderLookup::HasProperty(mat, p.name)) continue;
        const float v = ShaderLookup::GetFloat(mat, p.name);
        const float d = dt * p.speedMultiplier;
        const float diff = p.targetValue - v;
        // Snapping to the target inside one step prevents overshoot: with target 1 and d 0.2, a
        // value of 0.5 becomes 0.7, while 0.9 becomes exactly 1.
        mat.SetFloat(p.name, std::abs(diff) <= d ? p.targetValue : v + (diff > 0.f ? d : -d));
    }
}

}  // namespace demolab
