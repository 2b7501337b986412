#pragma once
// One frame's data, gathered once from the scene before any pass draws: the view, the lights and
// the draw lists. The passes read it; only the shadow pass adds to it (the light's matrix).
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/render/RenderDevice.h"

namespace demolab {

class Light;
class ParticleSystem;
class Scene;
struct RenderSettings;

// Copies of one sub-mesh in one material with the same shadow flags: one instanced draw.
struct DrawGroup {
    GpuMesh* mesh;
    int submesh;
    const Material* material;
    bool castShadows, receiveShadows;
    std::vector<Instance> instances;
};

struct TransparentDraw {
    GpuMesh* mesh;
    int submesh;
    const Material* material;
    Instance inst;
    float distance;
    bool receiveShadows;
};

// The shadow pass needs depth only: one draw of the whole mesh (all its sub-meshes) for every
// caster of that mesh, whatever its materials.
struct ShadowGroup {
    GpuMesh* mesh;
    std::vector<Instance> instances;
};

struct TerrainDraw {
    const Terrain* terrain;
    const MeshPtr* mesh;                              // the ground, at the settings' detail
    const std::vector<std::vector<Instance>>* trees;  // per prototype, at the settings' density
};

// Camera-facing quads of every particle system, built on the CPU for this frame: one batch (one
// draw) per system, systems far to near.
struct ParticleBatch {
    const GpuTexture* texture;
    bool additive;
    size_t first, count;  // in quads
};
struct ParticleQuads {
    static constexpr size_t kFloatsPerVertex = 9;  // position, uv, colour
    static constexpr size_t kFloatsPerQuad = kFloatsPerVertex * 4;
    std::vector<float> verts;
    std::vector<ParticleBatch> batches;
    size_t quads() const { return verts.size() / kFloatsPerQuad; }
};

struct FrameData {
    int width = 0, height = 0;
    bool hasCamera = false;
    Matrix4 view{1.f}, proj{1.f}, viewProj{1.f};
    Vector3 camPos{0.f}, camFwd{0.f, 0.f, 1.f};
    // Sky colours from the camera's background.
    Vector3 zenith{0.f}, horizon{0.f}, groundSky{0.f};

    Vector3 sunDir{0.f, 1.f, 0.f}, sunColor{0.f};
    std::vector<const Light*> points;  // nearest the camera first, at most settings.maxPointLights
    bool shadows = false;
    Matrix4 lightViewProj{1.f};  // written by the shadow pass

    std::map<std::tuple<uint64_t, int, const Material*, bool, bool>, DrawGroup> groups;
    std::vector<TransparentDraw> transparent;
    std::unordered_map<uint64_t, ShadowGroup> shadowGroups;
    std::vector<TerrainDraw> terrains;
    ParticleQuads particles;
};

// The lit shader's point light array size.
constexpr size_t kMaxPointLights = 8;

// Builds frame.particles from the active particle systems (ParticlePass.cpp).
void BuildParticleQuads(RenderDevice& device, FrameData& frame, const RenderSettings& settings);

// Reads the scene as the main camera sees it (uploading meshes it has not seen yet). `settings`
// are the ones in effect (the quality level applied).
FrameData GatherFrame(Scene& scene, RenderDevice& device, const RenderSettings& settings, int width,
                      int height);

}  // namespace demolab
