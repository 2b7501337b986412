#pragma once
// Textures generated at start-up instead of shipped art: the block materials, the terrain, trees
// and particles. CPU only; the renderer uploads them.
#include <cstdint>
#include <string>
#include <vector>

namespace demolab {

struct TextureImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> albedo;  // RGBA, alpha is opacity
    std::vector<uint8_t> detail;  // RGBA: r height, g specular strength, b glow mask
    float shininess = 16.f;       // specular exponent the material reads best with
    float bumpScale = 1.f;
};

class ProceduralTextures {
  public:
    // The names every renderer knows, in a stable order.
    static const std::vector<std::string>& Names();
    // Canonical name for a material's texture name: case, spaces and underscores do not matter
    // ("heavy metal", "Heavy_Metal" and "HeavyMetal" are the same). Empty when unknown.
    static std::string Canonical(const std::string& name);
    // Builds a texture; false for an unknown name.
    static bool Generate(const std::string& name, int size, TextureImage& out);
};

}  // namespace demolab
