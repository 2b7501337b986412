/*
 * Creates and caches the GL objects the renderer draws with: shader programs, meshes, textures,
 * terrain data and render targets. Create has to succeed first, with a GL context current, because
 * Upload wires each mesh to the instance buffer made there. Meshes are cached by id until
 * PurgeMeshes finds their source gone, and textures by canonical name. TerrainOf refreshes a
 * terrain's cache when its version counters change, and TerrainMesh and Trees derive lighter
 * variants from that cache, so it should run before them. One instance buffer serves all meshes,
 * so UploadInstances must precede the draw that reads it.
 */
#include "platform/render/RenderDevice.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/ProceduralTextures.h"
#include "platform/render/RenderShaders.h"
#include "platform/terrain/Terrain.h"

namespace demolab {
namespace {

// Returns 0 on failure, after logging the driver's message under the given label and deleting the
// shader.
GLuint Compile(GLenum type, const char* src, const char* what) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error(std::string("Shader ") + what + " failed to compile: " + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Counts calls to Link, failed ones included, since it is raised before anything is compiled.
int g_programsLinked = 0;

GLuint Link(const char* vs, const char* fs, const char* what) {
    ++g_programsLinked;
    GLuint v = Compile(GL_VERTEX_SHADER, vs, what), f = Compile(GL_FRAGMENT_SHADER, fs, what);
    if (!v || !f) return 0;
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader only marks it; GL frees it together with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::Error(std::string("Shader ") + what + " failed to link: " + log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace

// Also remembers -1 for a uniform the program lacks, so each name is asked for once; glUniform
// calls ignore that location. The cache belongs to one linked program and would be stale if id
// were replaced.
GLint Program::Loc(const char* n) {
    auto it = locs.find(n);
    if (it != locs.end()) return it->second;
    GLint l = glGetUniformLocation(id, n);
    locs.emplace(n, l);
    return l;
}
// glUniform writes to the program in use, not to id, so this program must be bound before V3, V4
// or M4 is called.
void Program::V3(const char* n, const Vector3& v) {
    glUniform3fv(Loc(n), 1, glm::value_ptr(v));
}
void Program::V4(const char* n, const Vector4& v) {
    glUniform4fv(Loc(n), 1, glm::value_ptr(v));
}
// No transpose, because glm already stores matrices column by column as GL expects.
void Program::M4(const char* n, const Matrix4& m) {
    glUniformMatrix4fv(Loc(n), 1, GL_FALSE, glm::value_ptr(m));
}

// Order matters here: the programs come first so a failure returns early, and the textures last
// because they depend on the software check.
bool RenderDevice::Create() {
    lit.id = Link(shaders::kLitVertex, shaders::kLitFragment, "Lit");
    depth.id = Link(shaders::kDepthVertex, shaders::kDepthFragment, "Depth");
    sky.id = Link(shaders::kSkyVertex, shaders::kSkyFragment, "Sky");
    particle.id = Link(shaders::kParticleVertex, shaders::kParticleFragment, "Particle");
    if (!lit.id || !depth.id || !sky.id || !particle.id) return false;
    glGenBuffers(1, &instanceVbo);
    glGenVertexArrays(1, &emptyVao);
    glGenVertexArrays(1, &particleVao);
    glGenBuffers(1, &particleVbo);
    glGenBuffers(1, &particleEbo);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    glEnableVertexAttribArray(0);
    // A particle vertex is nine floats, 36 bytes: three at offset 0, two at 12 and four at 20.
    // Whatever fills particleVbo must keep this layout.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(20));
    // The index buffer binding is stored in the vertex array, so it has to be made before the
    // array is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleEbo);
    glBindVertexArray(0);
    // Software rasterisers shade every sample: multisampling there costs minutes per frame.
    const char* gpu = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString can return null, and building a string from null is undefined.
    const std::string gpuName = gpu ? gpu : "";
    softwareGpu =
        gpuName.find("llvmpipe") != std::string::npos || gpuName.find("softpipe") != std::string::npos;
    // Textures for every known material up front, so the first frames do not stutter.
    for (const std::string& n : ProceduralTextures::Names()) Texture(n);
    return true;
}

// Returns null for a missing or empty mesh. A known id returns the existing entry without looking
// at the data again, so edits under the same id are not picked up. PurgeMeshes may erase the
// entry, so the pointer must not be kept across it.
GpuMesh* RenderDevice::Upload(const MeshPtr& mesh) {
    if (!mesh || mesh->positions.empty()) return nullptr;
    auto it = meshes.find(mesh->id);
    if (it != meshes.end()) return &it->second;
    GpuMesh g;
    // Does not keep the mesh alive; PurgeMeshes tests it to see whether the mesh is gone.
    g.source = mesh;
    const size_t n = mesh->positions.size();
    std::vector<float> v;
    v.reserve(n * 8);
    for (size_t i = 0; i < n; ++i) {
        const Vector3& p = mesh->positions[i];
        // Normal and uv arrays may be shorter than the positions; the gaps get an upward normal
        // and a zero uv instead of a read past the end.
        const Vector3 nn = i < mesh->normals.size() ? mesh->normals[i] : Vector3(0, 1, 0);
        const Vector2 uv = i < mesh->uvs.size() ? mesh->uvs[i] : Vector2(0.f);
        v.insert(v.end(), {p.x, p.y, p.z, nn.x, nn.y, nn.z, uv.x, uv.y});
    }
    std::vector<uint32_t> idx;
    for (const auto& sm : mesh->submeshes) {
        // All submeshes share one index buffer, and each records its start and count in indices,
        // not bytes. After a first submesh of 36 indices the second starts at 36.
        g.submeshes.push_back({static_cast<GLsizei>(idx.size()), static_cast<GLsizei>(sm.size())});
        // Bad indices are replaced, not dropped, so the count recorded above still matches what is
        // stored.
        for (uint32_t k : sm)
            if (k < n)
                idx.push_back(k);
            else
                idx.push_back(0);  // a bad index draws a degenerate triangle, never reads outside
        g.triangles += sm.size() / 3;
    }
    glGenVertexArrays(1, &g.vao);
    // From here on the vertex array records the attribute setup and the index buffer, so a draw
    // only has to bind it.
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
    glGenBuffers(1, &g.ebo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(),
                 GL_STATIC_DRAW);
    // Per-instance attributes come from the shared instance buffer.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Attribute pointers capture the buffer bound at the time of the call, so these read the
    // instance buffer while 0 to 2 keep the mesh's own. A 4 x 4 matrix takes four locations, one
    // per column, at offsets 0, 16, 32 and 48.
    for (int c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(static_cast<GLuint>(3 + c));
        glVertexAttribPointer(static_cast<GLuint>(3 + c), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(sizeof(float) * 4 * static_cast<size_t>(c)));
        // A divisor of 1 advances the attribute once per instance instead of once per vertex.
        glVertexAttribDivisor(static_cast<GLuint>(3 + c), 1);
    }
    glEnableVertexAttribArray(7);
    // The four floats directly after the matrix, so Instance must keep the matrix first and this
    // vector next to it.
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(sizeof(Matrix4)));
    glVertexAttribDivisor(7, 1);
    glBindVertexArray(0);
    return &meshes.emplace(mesh->id, g).first->second;
}

// Deletes the GL objects of meshes that nobody owns any more. Needs the GL context current. erase
// returns the next entry, so the iterator advances only in the other branch.
void RenderDevice::PurgeMeshes() {
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.source.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ebo);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
}

// All spellings of a name share one entry, and unknown names share Default. The image is generated
// and uploaded on the first request only.
const GpuTexture& RenderDevice::Texture(const std::string& name) {
    std::string canon = ProceduralTextures::Canonical(name);
    if (canon.empty()) canon = "Default";
    auto it = textures.find(canon);
    if (it != textures.end()) return it->second;
    TextureImage img;
    // Soft and Spark are smooth falloffs without noise, so 64 pixels are enough for them.
    ProceduralTextures::Generate(canon, canon == "Soft" || canon == "Spark" ? 64 : 256, img);
    GpuTexture t;
    t.shininess = img.shininess;
    t.bump = img.bumpScale;
    auto make = [&](const std::vector<uint8_t>& px) {
        GLuint id;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     px.data());
        // The minifying filter below reads mip levels; without them the texture would be
        // incomplete.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        const bool sprite = canon == "Soft" || canon == "Spark" || canon == "Smoke" || canon == "Flame";
        t.clamped = sprite;
        // Sprites clamp so that filtering does not bleed one border into the opposite one;
        // materials repeat across surfaces.
        const GLint wrap = sprite ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        // Not on a software rasteriser: llvmpipe's anisotropic filter loops over samples per fetch,
        // costs most on the ground at grazing angles, and was seen spinning for minutes in one
        // fetch (a rasteriser thread at 100 %, the frame waiting on it).
        if (!softwareGpu && epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 8.f);
        return id;
    };
    t.albedo = make(img.albedo);
    t.detail = make(img.detail);
    return textures.emplace(canon, t).first->second;
}

// Keeps three targets: a multisampled scene at sw x sh, a colour texture at the output size w x h,
// and a depth texture at scene size. They are rebuilt together when a size or the sample count
// changes. The default framebuffer is bound after a rebuild, so callers bind their own target
// afterwards.
void RenderDevice::EnsureTargets(int sw, int sh, int samples, int w, int h) {
    if (sw == sceneW && sh == sceneH && w == targetW && h == targetH && samples == targetSamples && msFbo)
        return;
    if (msFbo) {
        glDeleteFramebuffers(1, &msFbo);
        glDeleteRenderbuffers(1, &msColor);
        glDeleteRenderbuffers(1, &msDepth);
        glDeleteFramebuffers(1, &resolveFbo);
        glDeleteTextures(1, &resolveColor);
        glDeleteFramebuffers(1, &depthFbo);
        glDeleteTextures(1, &depthTex);
    }
    sceneW = sw;
    sceneH = sh;
    targetW = w;
    targetH = h;
    // Stores the requested count before it is clamped to the driver's limit. With a limit of 4 and
    // a request for 8, storing 4 would fail the comparison above on each call and rebuild the
    // targets every time.
    targetSamples = samples;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = std::clamp(samples, 0, static_cast<int>(maxSamples));
    glGenFramebuffers(1, &msFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
    glGenRenderbuffers(1, &msColor);
    glBindRenderbuffer(GL_RENDERBUFFER, msColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, sw, sh);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
    glGenRenderbuffers(1, &msDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, sw, sh);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("Render target is incomplete");
    glGenFramebuffers(1, &resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glGenTextures(1, &resolveColor);
    glBindTexture(GL_TEXTURE_2D, resolveColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor, 0);
    glGenFramebuffers(1, &depthFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, depthFbo);
    glGenTextures(1, &depthTex);
    glBindTexture(GL_TEXTURE_2D, depthTex);
    // Same depth format and size as the multisampled buffer, which GL requires for a blit that
    // resolves depth.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, sw, sh, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTex, 0);
    // There is no colour attachment, so drawing and reading colour are switched off to let the
    // framebuffer count as complete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("Depth copy target is incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Returns the full ground mesh for a step of 1 or less, otherwise one that keeps every step-th
// sample. The reference points into the cache, so it changes with the next rebuild.
const MeshPtr& RenderDevice::TerrainMesh(TerrainCache& c, int step) {
    if (step <= 1 || !c.mesh) return c.mesh;
    // Only the last step is kept; alternating between two steps would rebuild the mesh each time.
    if (c.coarseMesh && c.coarseStep == step) return c.coarseMesh;
    // The ground mesh is a square grid of n x n samples, rows along x (TerrainData::BuildMesh).
    const Mesh& full = *c.mesh;
    // The side length is recovered from the vertex count. If n x n does not give that count back,
    // the mesh is no square grid and the full one is used.
    const int n = static_cast<int>(std::lround(std::sqrt(static_cast<double>(full.positions.size()))));
    if (n < 2 || static_cast<size_t>(n) * static_cast<size_t>(n) != full.positions.size()) return c.mesh;
    std::vector<int> keep;  // sample indices kept along one side, both ends included
    // The loop stops short of the last sample, which is then added exactly once, so the outer edge
    // stays in place. Ten samples with step 4 keep 0, 4, 8 and 9.
    for (int i = 0; i < n - 1; i += step) keep.push_back(i);
    keep.push_back(n - 1);
    auto m = std::make_shared<Mesh>();
    m->name = "Terrain (coarse)";
    m->submeshes.resize(1);
    const auto k = static_cast<uint32_t>(keep.size());
    for (int z : keep)
        for (int x : keep) {
            const size_t i = static_cast<size_t>(z * n + x);
            m->positions.push_back(full.positions[i]);
            m->normals.push_back(i < full.normals.size() ? full.normals[i] : Vector3(0, 1, 0));
            m->uvs.push_back(i < full.uvs.size() ? full.uvs[i] : Vector2(0.f));
        }
    for (uint32_t z = 0; z + 1 < k; ++z)
        for (uint32_t x = 0; x + 1 < k; ++x) {
            const uint32_t i = z * k + x;
            // Two triangles per cell, sharing the diagonal from i + 1 to i + k and wound the same
            // way, so both face the same side.
            for (uint32_t q : {i, i + k, i + 1, i + 1, i + k, i + k + 1}) m->submeshes[0].push_back(q);
        }
    m->RecalculateBounds();
    c.coarseMesh = std::move(m);
    c.coarseStep = step;
    return c.coarseMesh;
}

// Thins each prototype's list separately: stride 3 over seven trees keeps numbers 0, 3 and 6. A
// thinnedStride of 0 never matches here, which is how TerrainOf forces a rebuild.
const std::vector<std::vector<Instance>>& RenderDevice::Trees(TerrainCache& c, int stride) {
    if (stride <= 1) return c.trees;
    if (c.thinnedStride == stride) return c.thinnedTrees;
    c.thinnedTrees.assign(c.trees.size(), {});
    for (size_t p = 0; p < c.trees.size(); ++p)
        for (size_t i = 0; i < c.trees[p].size(); i += static_cast<size_t>(stride))
            c.thinnedTrees[p].push_back(c.trees[p][i]);
    c.thinnedStride = stride;
    return c.thinnedTrees;
}

// Packs a draw's state into one key: the kind in bits 0 to 3, so it must stay below 16, one bit
// each for the three flags, and a sample bucket from bit 7. Kind 2 with a shadow map and 4 samples
// gives 2 + 32 + 256 = 290.
void RenderDevice::NoteState(DrawKind kind, bool clampedTexture, bool shadowMap, bool sceneDepth) {
    const int samplesBits = targetSamples <= 0 ? 0 : targetSamples <= 2 ? 1 : targetSamples <= 4 ? 2 : 3;
    const uint32_t key = static_cast<uint32_t>(kind) | (clampedTexture ? 1u << 4 : 0u) |
                         (shadowMap ? 1u << 5 : 0u) | (sceneDepth ? 1u << 6 : 0u) |
                         static_cast<uint32_t>(samplesBits) << 7;
    // The insert comes first so that states drawn during warm-up are recorded as well; only new
    // ones after it are counted and logged.
    if (!statesSeen.insert(key).second || !warmed) return;
    ++statesAfterStart;
    Log::Info("Renderer: a GL state the warm-up did not cover was drawn with (kind " +
              std::to_string(static_cast<int>(kind)) + ", key " + std::to_string(key) + ")");
}

int RenderDevice::ProgramsLinked() {
    return g_programsLinked;
}

// Rebuilds the shadow map only when the size changes, and leaves the default framebuffer bound
// when it does.
void RenderDevice::EnsureShadow(int size) {
    if (size == shadowSize && shadowFbo) return;
    if (shadowFbo) {
        glDeleteFramebuffers(1, &shadowFbo);
        glDeleteTextures(1, &shadowTex);
    }
    shadowSize = size;
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, a shadow sampler returns the result of the depth test instead of the
    // stored depth, and linear filtering can soften the edge between lit and shadowed.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Replaces the whole buffer, so earlier instances are gone. The vertex arrays refer to the buffer
// by name and see the new data without being set up again.
void RenderDevice::UploadInstances(const std::vector<Instance>& inst) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(inst.size() * sizeof(Instance)), inst.data(),
                 GL_STREAM_DRAW);
}

// The terrain and its data must exist. The ground mesh follows the heights version; the trees
// follow their own version and the terrain's position, because their matrices are in world space.
TerrainCache& RenderDevice::TerrainOf(const Terrain* t) {
    TerrainCache& c = terrains[t->terrainData.get()];
    const TerrainData& d = *t->terrainData;
    const Vector3 origin = t->transform()->position();
    if (c.heightsVersion != d.heightsVersion() || !c.mesh) {
        c.mesh = d.BuildMesh();
        c.heightsVersion = d.heightsVersion();
        // The coarse mesh was derived from the old heights, so it has to go with them.
        c.coarseMesh.reset();
        c.coarseStep = 0;
    }
    if (c.treesVersion != d.treesVersion() || c.origin != origin) {
        c.trees.assign(d.treePrototypes.size(), {});
        for (const TreeInstance& tr : d.treeInstances()) {
            // An index without a prototype would write outside the lists made above.
            if (tr.prototypeIndex < 0 || tr.prototypeIndex >= static_cast<int>(d.treePrototypes.size()))
                continue;
            if (tr.widthScale <= 0.f || tr.heightScale <= 0.f) continue;  // hidden
            // Tree positions are fractions of the terrain size: 0.5 on a side of 100 lies 50 from
            // the origin.
            const Vector3 p = origin + tr.position * d.size;
            // Each glm call multiplies on the right, so a vertex is scaled first, then turned,
            // then moved into place.
            Matrix4 m = glm::translate(Matrix4(1.f), p);
            m = glm::rotate(m, -tr.rotation, Vector3(0, 1, 0));
            m = glm::scale(m, Vector3(tr.widthScale, tr.heightScale, tr.widthScale));
            c.trees[static_cast<size_t>(tr.prototypeIndex)].push_back(
                {m, {tr.color.r, tr.color.g, tr.color.b, 1.f}});
        }
        c.treesVersion = d.treesVersion();
        c.origin = origin;
        c.thinnedStride = 0;
    }
    return c;
}

}  // namespace demolab
