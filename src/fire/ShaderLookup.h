#pragma once
// What the fire knows of the renderer's material shaders: their names and the properties each
// one reads, so that "the material has property X" holds for a property the shader declares even
// before anything wrote it. The renderer draws every one of them with its lit program.
#include <string>

#include "platform/core/Graphics.h"

namespace demolab {

// The fire system's own shader: the lit surface with the fire front, glow and charring.
inline constexpr const char* kFlammableShaderName = "Demolab/Flammable";
// The standard lit surface (stone, metal, glass, the fragments' inner faces).
inline constexpr const char* kLitShaderName = "Lit";
// Bark and foliage of trees.
inline constexpr const char* kBarkShaderName = "Demolab/Bark";
inline constexpr const char* kFoliageShaderName = "Demolab/Foliage";

struct ShaderLookup {
    // True when the renderer has a shader of this name.
    static bool Exists(const std::string& shaderName);
    // The material has the property: written on it, or declared by its shader.
    static bool HasProperty(const Material& mat, const std::string& prop);
    // Current values, falling back to what the shader draws when nothing was written
    // ("_MainColor" is the material's colour, other colours black, floats their defaults).
    static Color GetColor(const Material& mat, const std::string& prop);
    static float GetFloat(const Material& mat, const std::string& prop);
};

}  // namespace demolab
