#pragma once
// A data asset describing one renderer shader that the fire can animate besides its own: which
// materials it matches, the colour properties blended toward the fire colour, keywords switched on
// at ignition and the float properties driven while burning, saved for a reset, or driven by touch.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Graphics.h"

namespace demolab {

// The engine's material global-illumination flags.
enum class MaterialGlobalIlluminationFlags : int32_t {
    None = 0,
    RealtimeEmissive = 1,
    BakedEmissive = 2,
    EmissiveIsBlack = 4,
    AnyEmissive = 3,
};

struct ShaderProperty {
    std::string name;
    float targetValue = 0.f;
    float speedMultiplier = 1.f;  // units per second toward the target
};

struct ShaderCompatibilitySO {
    std::string ShaderCheckProperty;
    std::string ShaderName;  // used only when ShaderCheckProperty is empty
    std::string ShaderMainColorPropertyName = "_MainColor";
    std::string ShaderEmissionColorPropertyName;
    std::vector<std::string> onFireStartEnableKeywords;
    std::vector<MaterialGlobalIlluminationFlags> onFireStartEnableIlluminationFlag;
    std::vector<ShaderProperty> onFireChangeProperties;
    std::vector<ShaderProperty> onBurnoutChangeProperties;
    std::vector<ShaderProperty> onTouchChangeProperties;

    // The matching rule: a material that has ShaderCheckProperty, or, when that is empty, whose
    // shader's name is exactly ShaderName.
    bool Matches(const Material& mat) const;
};

using ShaderCompatibilityPtr = std::shared_ptr<ShaderCompatibilitySO>;

// The first asset of the list that matches, or null; later assets are not considered.
const ShaderCompatibilitySO* FindCompatibleShader(const std::vector<ShaderCompatibilityPtr>& list,
                                                  const Material& mat);

// The property drive step: every listed float the material has moves toward its target by at most
// dt × speedMultiplier; properties the material lacks are skipped.
void DriveShaderProperties(Material& mat, const std::vector<ShaderProperty>& props, float dt);

}  // namespace demolab
