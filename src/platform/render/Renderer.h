#pragma once
// Forward renderer: draws the active scene's mesh renderers, terrains (with their trees) and
// particle systems as the main camera sees them, lit by the sun (shadow-mapped) and up to eight
// point lights, over a sky gradient with fog. Needs a current OpenGL 3.3 core context.
//
// Material reading: `texture` picks a procedural texture (ProceduralTextures::Names()), `color`
// tints it, alpha below 1, a render queue of 3000+ or the glass/ice textures draw transparent.
// Colours "_EmissionColor" (or "Emission") add emission. The fire properties "Fire_bright",
// "Fire_color", "Fire_spread", "Fire_origin", "Charred_wood_blend", "Voronoi_move",
// "Fire_max_brightness" make a material glow and char as it burns.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"

namespace demolab {

class Scene;
struct RenderDevice;

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int instances = 0;  // mesh instances drawn (trees included)
    int particles = 0;
    bool lowered = false;     // drawn with the lowered graphics setting
    float renderScale = 1.f;  // share of the window's width and height the 3D scene was drawn at
    // Since WarmUp: programs linked, and GL states (program, blending, texture kinds, target) drawn
    // with for the first time. Both stay 0 when the warm-up covered everything: a first use is a
    // driver compile in the middle of play.
    int programsLinkedAfterStart = 0;
    int statesFirstUsedAfterStart = 0;
};

struct RenderSettings {
    bool drawMeshes = true;
    bool drawTerrain = true;
    bool drawTrees = true;
    bool drawParticles = true;
    bool drawSky = true;
    bool shadows = true;
    int shadowMapSize = 2048;
    float shadowDistance = 80.f;  // world units covered by the shadow map around the view
    bool fog = true;
    float fogDensity = 0.0035f;
    int msaaSamples = 4;
    float exposure = 1.f;
    float renderScale = 1.f;    // 3D scene size per window size, upscaled; below 1 turns MSAA off
    bool softParticles = true;  // particles fade where they meet opaque surfaces
    int maxPointLights = 8;     // nearest the camera (the lit shader takes up to 8)
    int particleStride = 1;     // every Nth particle of a system is drawn
    // What the lowered graphics setting (QualitySettings::kLowered) draws with instead: no shadows,
    // no multisampling, no soft particles, and these.
    float loweredRenderScale = 0.5f;
    int loweredPointLights = 4;
    int loweredParticleStride = 2;
    // Triangles cost most on a software rasteriser: the lowered ground mesh takes every 2nd height
    // sample (a quarter of the triangles) and every 2nd tree is drawn.
    int loweredTerrainStep = 2;
    int loweredTreeStride = 2;
    int terrainStep = 1;  // height samples per ground mesh vertex
    int treeStride = 1;   // every Nth tree of each kind is drawn
};

class Renderer {
  public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles shaders and builds the textures; false (and a log line) on failure.
    bool Init();
    // Draws a small made-up frame with every program and GL state the passes can use, at every
    // quality level, into the renderer's targets at this size, so the driver compiles them all
    // now rather than in the middle of play. Call once after Init, before the first frame.
    void WarmUp(int width, int height);
    // Renders the scene into the renderer's own target and leaves that target bound, so the UI
    // can draw over it; Present copies it to the window.
    void Render(Scene& scene, int width, int height);
    void Present();
    // The frame in the renderer's target (with whatever was drawn over it), RGBA, top row first.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;

    const RenderStats& stats() const { return stats_; }
    RenderSettings settings;
    bool initialized() const { return device_ != nullptr; }

  private:
    std::unique_ptr<RenderDevice> device_;
    RenderStats stats_;
};

}  // namespace demolab
