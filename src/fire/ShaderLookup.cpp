/*
 * Answers what properties a material has and what they read as, combining values written on the
 * material with a fixed table of shader declarations. Lookups try the material first and fall back
 * to the table or to a default.
 */
#include "fire/ShaderLookup.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace demolab {

namespace {

struct ShaderDecl {
    const char* name;
    // The longest entry fills all twelve slots, counting its closing null, so one more name there
    // needs a larger array.
    std::array<const char*, 12> properties;  // null-terminated early
};

// Properties the renderer's lit program reads; every shader below is drawn by it.
constexpr ShaderDecl kShaders[] = {
    {kLitShaderName, {"_MainColor", "_EmissionColor", "Shininess", "Charred_wood_blend", nullptr}},
    {kFlammableShaderName,
     {"_MainColor", "_EmissionColor", "Shininess", "Fire_spread", "Fire_origin", "Fire_bright",
      "Charred_wood_blend", "Voronoi_move", "Fire_color", "Fire_max_brightness", "Fire_min_brightness",
      nullptr}},
    {kBarkShaderName, {"_MainColor", "_EmissionColor", "Shininess", "Charred_wood_blend", nullptr}},
    {kFoliageShaderName, {"_MainColor", "_EmissionColor", "Shininess", "Charred_wood_blend", nullptr}},
};

const ShaderDecl* Find(std::string_view name) {
    for (const ShaderDecl& s : kShaders)
        if (name == s.name) return &s;
    return nullptr;
}

// Values the lit program uses for a property nothing has written.
float DefaultFloat(std::string_view prop) {
    // An unwritten Fire_max_brightness therefore reads 1, while Fire_min_brightness falls through
    // to 0.
    if (prop == "Shininess") return 16.f;
    if (prop == "Voronoi_move" || prop == "Fire_max_brightness") return 1.f;
    return 0.f;
}

}  // namespace

bool ShaderLookup::Exists(const std::string& shaderName) {
    return Find(shaderName) != nullptr;
}

bool ShaderLookup::HasProperty(const Material& mat, const std::string& prop) {
    if (prop.empty()) return false;
    // Written values are checked before the table, so a material whose shader is not listed still
    // reports what was set on it.
    if (mat.HasProperty(prop)) return true;
    const ShaderDecl* s = Find(mat.shader);
    if (!s) return false;
    for (const char* p : s->properties) {
        if (!p) break;
        if (prop == p) return true;
    }
    return false;
}

Color ShaderLookup::GetColor(const Material& mat, const std::string& prop) {
    // Only the main colour has a real fallback; an unwritten emission colour reads as black with
    // zero alpha.
    const Color fallback = prop == "_MainColor" ? mat.color : Color{0.f, 0.f, 0.f, 0.f};
    return mat.GetColor(prop, fallback);
}

float ShaderLookup::GetFloat(const Material& mat, const std::string& prop) {
    return mat.GetFloat(prop, DefaultFloat(prop));
}

}  // namespace demolab
