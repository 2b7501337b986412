#pragma once
// The renderer's GPU side, shared by its passes: the programs, the caches of uploaded meshes,
// textures and terrains, and the render targets. Internal to the renderer: game code includes
// Renderer.h only.
#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <memory>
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
};

struct RenderDevice {
    Program lit, depth, sky, particle;
    std::unordered_map<uint64_t, GpuMesh> meshes;
    std::map<std::string, GpuTexture> textures;
    GLuint instanceVbo = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;
    GLuint msFbo = 0, msColor = 0, msDepth = 0;
    GLuint resolveFbo = 0, resolveColor = 0;
    int targetW = 0, targetH = 0, targetSamples = -1;
    GLuint particleVao = 0, particleVbo = 0, particleEbo = 0;
    size_t particleCapacity = 0;
    GLuint emptyVao = 0;
    std::unordered_map<const TerrainData*, TerrainCache> terrains;
    int frame = 0;
    bool softwareGpu = false;

    // Links the programs and makes the shared buffers; false (and a log line) on failure.
    bool Create();
    GpuMesh* Upload(const MeshPtr& mesh);
    // Frees the GPU copies of meshes nothing holds any more.
    void PurgeMeshes();
    const GpuTexture& Texture(const std::string& name);
    void EnsureTargets(int w, int h, int samples);
    void EnsureShadow(int size);
    void UploadInstances(const std::vector<Instance>& inst);
    TerrainCache& TerrainOf(const Terrain* t);
};

}  // namespace demolab
