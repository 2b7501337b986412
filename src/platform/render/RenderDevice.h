#pragma once
// The renderer's GPU side, shared by its passes: the programs, the caches of uploaded meshes,
// textures and terrains, and the render targets. Internal to the renderer: game code includes
// Renderer.h only.
#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Graphics.h"
#include "platform/core/Math.h"

namespace demolab {

class Terrain;
class TerrainData;

struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> locs;
    GLint Loc(const char* n);
    void I(const char* n, int v) { glUniform1i(Loc(n), v); }
    void F(const char* n, float v) { glUniform1f(Loc(n), v); }
    void V3(const char* n, const Vector3& v);
    void V4(const char* n, const Vector4& v);
    void M4(const char* n, const Matrix4& m);
};

struct GpuMesh {
    std::weak_ptr<const Mesh> source;
    GLuint vao = 0, vbo = 0, ebo = 0;
    struct Range {
        GLsizei offset, count;
    };
    std::vector<Range> submeshes;
    size_t triangles = 0;
};

struct GpuTexture {
    GLuint albedo = 0, detail = 0;
    float shininess = 16.f, bump = 1.f;
    bool clamped = false;  // particle sprites clamp at the edge, surfaces repeat
};

// What a draw or copy asks of the driver, as far as it compiles code for it: which program in
// which blending, which kinds of texture are bound, into which target.
enum class DrawKind : uint8_t {
    ShadowDepth,
    Sky,
    LitOpaque,
    LitTransparent,
    ParticleAlpha,
    ParticleAdditive,
    CopyResolve,  // the scene target into the window-sized one, same size
    CopyUpscale,  // the same, from a smaller scene target (render scale)
    CopyDepth,    // the scene's depth for soft particles
    CopyPresent,  // the window-sized target onto the window
};

// Per-instance data in the shared instance buffer: model matrix (attributes 3..6), tint (7).
struct Instance {
    Matrix4 model;
    Vector4 tint;
};

struct TerrainCache {
    uint64_t heightsVersion = 0, treesVersion = 0;
    MeshPtr mesh;
    Vector3 origin{0.f};
    std::vector<std::vector<Instance>> trees;  // per prototype
    // The lowered graphics' cheaper copies, made when first asked for (0: none yet).
    MeshPtr coarseMesh;
    int coarseStep = 0;
    std::vector<std::vector<Instance>> thinnedTrees;
    int thinnedStride = 0;
};

struct RenderDevice {
    Program lit, depth, sky, particle;
    std::unordered_map<uint64_t, GpuMesh> meshes;
    std::map<std::string, GpuTexture> textures;
    GLuint instanceVbo = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;
    // The 3D scene draws into msFbo (sceneW x sceneH, multisampled unless scaled or software),
    // is resolved and upscaled into resolveFbo (targetW x targetH, the window), where the UI
    // draws; depthFbo holds a copy of the scene's depth for soft particles.
    GLuint msFbo = 0, msColor = 0, msDepth = 0;
    GLuint resolveFbo = 0, resolveColor = 0;
    GLuint depthFbo = 0, depthTex = 0;
    int sceneW = 0, sceneH = 0;
    int targetW = 0, targetH = 0, targetSamples = -1;
    GLuint particleVao = 0, particleVbo = 0, particleEbo = 0;
    size_t particleCapacity = 0;
    GLuint emptyVao = 0;
    std::unordered_map<const TerrainData*, TerrainCache> terrains;
    int frame = 0;
    bool softwareGpu = false;
    bool litShadowMap = false;  // the lit program's frame has the shadow map bound

    // States drawn with so far; after the warm-up (warmed) a new one is counted and logged.
    std::set<uint32_t> statesSeen;
    bool warmed = false;
    int statesAfterStart = 0;
    int linksAtStart = 0;

    // Links the programs and makes the shared buffers; false (and a log line) on failure.
    bool Create();
    GpuMesh* Upload(const MeshPtr& mesh);
    // Frees the GPU copies of meshes nothing holds any more.
    void PurgeMeshes();
    const GpuTexture& Texture(const std::string& name);
    // Scene target of sceneW x sceneH with `samples`, window target of w x h.
    void EnsureTargets(int sceneW, int sceneH, int samples, int w, int h);
    void EnsureShadow(int size);
    void UploadInstances(const std::vector<Instance>& inst);
    TerrainCache& TerrainOf(const Terrain* t);
    // The ground mesh with every `step`th height sample, and every `stride`th tree (the full
    // ones for 1).
    const MeshPtr& TerrainMesh(TerrainCache& c, int step);
    const std::vector<std::vector<Instance>>& Trees(TerrainCache& c, int stride);

    void NoteState(DrawKind kind, bool clampedTexture = false, bool shadowMap = false,
                   bool sceneDepth = false);
    // Programs linked by every renderer of the process.
    static int ProgramsLinked();
};

}  // namespace demolab
