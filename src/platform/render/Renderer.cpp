#include "platform/render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <string>
#include <unordered_map>

#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/ProceduralTextures.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderShaders.h"
#include "platform/terrain/Terrain.h"
#include "platform/vfx/ParticleSystem.h"

namespace demolab {
namespace {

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

GLuint Link(const char* vs, const char* fs, const char* what) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, what), f = Compile(GL_FRAGMENT_SHADER, fs, what);
    if (!v || !f) return 0;
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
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

struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> locs;
    GLint Loc(const char* n) {
        auto it = locs.find(n);
        if (it != locs.end()) return it->second;
        GLint l = glGetUniformLocation(id, n);
        locs.emplace(n, l);
        return l;
    }
    void I(const char* n, int v) { glUniform1i(Loc(n), v); }
    void F(const char* n, float v) { glUniform1f(Loc(n), v); }
    void V3(const char* n, const Vector3& v) { glUniform3fv(Loc(n), 1, glm::value_ptr(v)); }
    void V4(const char* n, const Vector4& v) { glUniform4fv(Loc(n), 1, glm::value_ptr(v)); }
    void M4(const char* n, const Matrix4& m) { glUniformMatrix4fv(Loc(n), 1, GL_FALSE, glm::value_ptr(m)); }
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

struct Instance {
    Matrix4 model;
    Vector4 tint;
};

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

struct TerrainCache {
    uint64_t heightsVersion = 0, treesVersion = 0;
    MeshPtr mesh;
    Vector3 origin{0.f};
    std::vector<std::vector<Instance>> trees;  // per prototype
};

Vector3 ToV3(const Color& c) {
    return {c.r, c.g, c.b};
}

bool IsTransparentTexture(const std::string& canon) {
    return canon == "Glass" || canon == "Ice";
}

}  // namespace

struct Renderer::Impl {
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

    GpuMesh* Upload(const MeshPtr& mesh) {
        if (!mesh || mesh->positions.empty()) return nullptr;
        auto it = meshes.find(mesh->id);
        if (it != meshes.end()) return &it->second;
        GpuMesh g;
        g.source = mesh;
        const size_t n = mesh->positions.size();
        std::vector<float> v;
        v.reserve(n * 8);
        for (size_t i = 0; i < n; ++i) {
            const Vector3& p = mesh->positions[i];
            const Vector3 nn = i < mesh->normals.size() ? mesh->normals[i] : Vector3(0, 1, 0);
            const Vector2 uv = i < mesh->uvs.size() ? mesh->uvs[i] : Vector2(0.f);
            v.insert(v.end(), {p.x, p.y, p.z, nn.x, nn.y, nn.z, uv.x, uv.y});
        }
        std::vector<uint32_t> idx;
        for (const auto& sm : mesh->submeshes) {
            g.submeshes.push_back({static_cast<GLsizei>(idx.size()), static_cast<GLsizei>(sm.size())});
            for (uint32_t k : sm)
                if (k < n)
                    idx.push_back(k);
                else
                    idx.push_back(0);  // a bad index draws a degenerate triangle, never reads outside
            g.triangles += sm.size() / 3;
        }
        glGenVertexArrays(1, &g.vao);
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
        for (int c = 0; c < 4; ++c) {
            glEnableVertexAttribArray(static_cast<GLuint>(3 + c));
            glVertexAttribPointer(static_cast<GLuint>(3 + c), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(sizeof(float) * 4 * static_cast<size_t>(c)));
            glVertexAttribDivisor(static_cast<GLuint>(3 + c), 1);
        }
        glEnableVertexAttribArray(7);
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(sizeof(Matrix4)));
        glVertexAttribDivisor(7, 1);
        glBindVertexArray(0);
        return &meshes.emplace(mesh->id, g).first->second;
    }

    void PurgeMeshes() {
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

    const GpuTexture& Texture(const std::string& name) {
        std::string canon = ProceduralTextures::Canonical(name);
        if (canon.empty()) canon = "Default";
        auto it = textures.find(canon);
        if (it != textures.end()) return it->second;
        TextureImage img;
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
            glGenerateMipmap(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            const bool sprite = canon == "Soft" || canon == "Spark" || canon == "Smoke" || canon == "Flame";
            const GLint wrap = sprite ? GL_CLAMP_TO_EDGE : GL_REPEAT;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
            if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
                glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 8.f);
            return id;
        };
        t.albedo = make(img.albedo);
        t.detail = make(img.detail);
        return textures.emplace(canon, t).first->second;
    }

    void EnsureTargets(int w, int h, int samples) {
        if (w == targetW && h == targetH && samples == targetSamples && msFbo) return;
        if (msFbo) {
            glDeleteFramebuffers(1, &msFbo);
            glDeleteRenderbuffers(1, &msColor);
            glDeleteRenderbuffers(1, &msDepth);
            glDeleteFramebuffers(1, &resolveFbo);
            glDeleteTextures(1, &resolveColor);
        }
        targetW = w;
        targetH = h;
        targetSamples = samples;
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        samples = std::clamp(samples, 0, static_cast<int>(maxSamples));
        glGenFramebuffers(1, &msFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
        glGenRenderbuffers(1, &msColor);
        glBindRenderbuffer(GL_RENDERBUFFER, msColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
        glGenRenderbuffers(1, &msDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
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
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    void EnsureShadow(int size) {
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
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    void UploadInstances(const std::vector<Instance>& inst) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(inst.size() * sizeof(Instance)), inst.data(),
                     GL_STREAM_DRAW);
    }

    TerrainCache& Terrain(const Terrain* t) {
        TerrainCache& c = terrains[t->terrainData.get()];
        const TerrainData& d = *t->terrainData;
        const Vector3 origin = t->transform()->position();
        if (c.heightsVersion != d.heightsVersion() || !c.mesh) {
            c.mesh = d.BuildMesh();
            c.heightsVersion = d.heightsVersion();
        }
        if (c.treesVersion != d.treesVersion() || c.origin != origin) {
            c.trees.assign(d.treePrototypes.size(), {});
            for (const TreeInstance& tr : d.treeInstances()) {
                if (tr.prototypeIndex < 0 || tr.prototypeIndex >= static_cast<int>(d.treePrototypes.size()))
                    continue;
                if (tr.widthScale <= 0.f || tr.heightScale <= 0.f) continue;  // hidden
                const Vector3 p = origin + tr.position * d.size;
                Matrix4 m = glm::translate(Matrix4(1.f), p);
                m = glm::rotate(m, -tr.rotation, Vector3(0, 1, 0));
                m = glm::scale(m, Vector3(tr.widthScale, tr.heightScale, tr.widthScale));
                c.trees[static_cast<size_t>(tr.prototypeIndex)].push_back(
                    {m, {tr.color.r, tr.color.g, tr.color.b, 1.f}});
            }
            c.treesVersion = d.treesVersion();
            c.origin = origin;
        }
        return c;
    }
};

Renderer::Renderer() = default;
Renderer::~Renderer() {
    // GL objects go with the context; nothing to release by hand when it is gone already.
}

bool Renderer::Init() {
    if (impl_) return true;
    auto impl = std::make_unique<Impl>();
    impl->lit.id = Link(shaders::kLitVertex, shaders::kLitFragment, "Lit");
    impl->depth.id = Link(shaders::kDepthVertex, shaders::kDepthFragment, "Depth");
    impl->sky.id = Link(shaders::kSkyVertex, shaders::kSkyFragment, "Sky");
    impl->particle.id = Link(shaders::kParticleVertex, shaders::kParticleFragment, "Particle");
    if (!impl->lit.id || !impl->depth.id || !impl->sky.id || !impl->particle.id) return false;
    glGenBuffers(1, &impl->instanceVbo);
    glGenVertexArrays(1, &impl->emptyVao);
    glGenVertexArrays(1, &impl->particleVao);
    glGenBuffers(1, &impl->particleVbo);
    glGenBuffers(1, &impl->particleEbo);
    glBindVertexArray(impl->particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, impl->particleVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(20));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, impl->particleEbo);
    glBindVertexArray(0);
    // Software rasterisers shade every sample: multisampling there costs minutes per frame.
    const char* gpu = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string gpuName = gpu ? gpu : "";
    impl->softwareGpu =
        gpuName.find("llvmpipe") != std::string::npos || gpuName.find("softpipe") != std::string::npos;
    // Textures for every known material up front, so the first frames do not stutter.
    for (const std::string& n : ProceduralTextures::Names()) impl->Texture(n);
    impl_ = std::move(impl);
    return true;
}

bool Renderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
    if (!impl_ || !impl_->resolveFbo) return false;
    width = impl_->targetW;
    height = impl_->targetH;
    std::vector<uint8_t> raw(static_cast<size_t>(width * height * 4));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->resolveFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    rgba.resize(raw.size());
    const size_t row = static_cast<size_t>(width * 4);
    for (int y = 0; y < height; ++y)
        std::copy_n(raw.data() + static_cast<size_t>(height - 1 - y) * row, row,
                    rgba.data() + static_cast<size_t>(y) * row);
    return true;
}

void Renderer::Render(Scene& scene, int width, int height) {
    stats_ = {};
    if (!impl_ || width <= 0 || height <= 0) return;
    Impl& I = *impl_;
    ++I.frame;
    if (I.frame % 120 == 0) I.PurgeMeshes();
    I.EnsureTargets(width, height, I.softwareGpu ? 0 : settings.msaaSamples);

    Camera* cam = Camera::main();
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const Color bg = cam ? cam->backgroundColor : Color{0.45f, 0.62f, 0.85f, 1};
    const Vector3 zenith = ToV3(bg) * 0.85f;
    const Vector3 horizon = glm::mix(ToV3(bg), Vector3(0.93f, 0.95f, 0.97f), 0.6f);
    const Vector3 groundSky = horizon * 0.75f;

    glBindFramebuffer(GL_FRAMEBUFFER, I.msFbo);
    glViewport(0, 0, width, height);
    glClearColor(horizon.x, horizon.y, horizon.z, 1.f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!cam) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, I.msFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, I.resolveFbo);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, I.resolveFbo);
        return;
    }
    const Matrix4 view = cam->viewMatrix();  // mirrors x: front faces wind clockwise on screen
    glFrontFace(GL_CW);
    const Matrix4 proj = cam->projectionMatrix(aspect);
    const Matrix4 viewProj = proj * view;
    const Vector3 camPos = cam->transform()->position();
    const Vector3 camFwd = cam->transform()->forward();

    // Lights: the brightest directional light is the sun; point lights nearest the camera.
    const Light* sun = nullptr;
    std::vector<const Light*> points;
    for (const Light* l : Light::active()) {
        if (!l->isActiveAndEnabled()) continue;
        if (l->type == LightType::Directional) {
            if (!sun || l->intensity > sun->intensity) sun = l;
        } else if (l->intensity > 0.f) {
            points.push_back(l);
        }
    }
    std::sort(points.begin(), points.end(), [&](const Light* a, const Light* b) {
        return glm::length(a->transform()->position() - camPos) <
               glm::length(b->transform()->position() - camPos);
    });
    if (points.size() > 8) points.resize(8);
    const Vector3 sunDir = sun ? -sun->transform()->forward() : glm::normalize(Vector3(0.3f, 1.f, 0.2f));
    const Vector3 sunColor = sun ? ToV3(sun->color) * sun->intensity : Vector3(0.6f);
    // The lowered graphics setting drops the shadow map.
    const bool shadows = settings.shadows && sun && sun->shadows &&
                         QualitySettings::GetQualityLevel() != QualitySettings::kLowered;

    // Frustum planes for culling.
    Vector4 planes[6];
    {
        const Matrix4 m = glm::transpose(viewProj);
        planes[0] = m[3] + m[0];
        planes[1] = m[3] - m[0];
        planes[2] = m[3] + m[1];
        planes[3] = m[3] - m[1];
        planes[4] = m[3] + m[2];
        planes[5] = m[3] - m[2];
        for (auto& p : planes) p /= glm::length(Vector3(p));
    }
    auto visible = [&](const Vector3& c, float r) {
        for (const auto& p : planes)
            if (glm::dot(Vector3(p), c) + p.w < -r) return false;
        return true;
    };

    // Collect mesh draws, grouped for instancing.
    std::map<std::tuple<uint64_t, int, const Material*, bool, bool>, DrawGroup> groups;
    std::vector<TransparentDraw> transparent;
    // The shadow pass needs depth only: one draw of the whole mesh (all its sub-meshes) for every
    // caster of that mesh, whatever its materials. Off-screen casters near the view still cast.
    struct ShadowGroup {
        GpuMesh* mesh;
        std::vector<Instance> instances;
    };
    std::unordered_map<uint64_t, ShadowGroup> shadowGroups;
    if (settings.drawMeshes) {
        for (MeshRenderer* mr : scene.FindObjectsOfType<MeshRenderer>()) {
            if (!mr->enabled()) continue;
            auto* mf = mr->GetComponent<MeshFilter>();
            if (!mf || !mf->mesh) continue;
            GpuMesh* gm = I.Upload(mf->mesh);
            if (!gm) continue;
            const Matrix4& model = mr->transform()->localToWorldMatrix();
            const Bounds& lb = mf->mesh->bounds;
            const Vector3 wc = Vector3(model * Vector4(lb.center, 1.f));
            const Vector3 ls = mr->transform()->lossyScale();
            const float radius = glm::length(lb.extents * glm::abs(ls));
            const bool onScreen = visible(wc, radius);
            const bool nearShadow = glm::length(wc - camPos) < settings.shadowDistance * 1.2f;
            if (!onScreen && !(mr->castShadows && nearShadow)) continue;
            bool opaque = false;
            for (int s = 0; s < static_cast<int>(gm->submeshes.size()); ++s) {
                if (mr->sharedMaterials.empty()) break;
                const size_t slot = std::min(static_cast<size_t>(s), mr->sharedMaterials.size() - 1);
                const Material* mat = mr->sharedMaterials[slot].get();
                if (!mat) continue;
                const std::string canon = ProceduralTextures::Canonical(mat->texture);
                const bool trans =
                    mat->renderQueue >= 3000 || mat->color.a < 0.999f || IsTransparentTexture(canon);
                if (trans) {
                    if (onScreen)
                        transparent.push_back({gm,
                                               s,
                                               mat,
                                               {model, Vector4(1.f)},
                                               glm::length(wc - camPos),
                                               mr->receiveShadows});
                    continue;
                }
                opaque = true;
                if (!onScreen) continue;
                auto key = std::make_tuple(mf->mesh->id, s, mat, mr->castShadows, mr->receiveShadows);
                DrawGroup& g = groups[key];
                g.mesh = gm;
                g.submesh = s;
                g.material = mat;
                g.castShadows = mr->castShadows;
                g.receiveShadows = mr->receiveShadows;
                g.instances.push_back({model, Vector4(1.f)});
            }
            if (opaque && mr->castShadows) {
                ShadowGroup& sg = shadowGroups[mf->mesh->id];
                sg.mesh = gm;
                sg.instances.push_back({model, Vector4(1.f)});
            }
        }
    }

    // Terrains and their trees.
    struct TerrainDraw {
        const Terrain* terrain;
        TerrainCache* cache;
    };
    std::vector<TerrainDraw> terrainDraws;
    if (settings.drawTerrain)
        for (const Terrain* t : Terrain::activeTerrains())
            if (t->isActiveAndEnabled() && t->terrainData) terrainDraws.push_back({t, &I.Terrain(t)});

    // Shadow map around the view.
    Matrix4 lightVP(1.f);
    if (shadows) {
        I.EnsureShadow(std::max(256, settings.shadowMapSize));
        const float r = settings.shadowDistance * 0.5f;
        Vector3 centre = camPos + camFwd * r;
        // Snap to shadow texels so the edges do not crawl as the camera moves.
        const Matrix4 lv0 = glm::lookAtRH(Vector3(0.f), -sunDir,
                                          std::abs(sunDir.y) > 0.99f ? Vector3(1, 0, 0) : Vector3(0, 1, 0));
        Vector3 ls = Vector3(lv0 * Vector4(centre, 1.f));
        const float texel = 2.f * r / static_cast<float>(I.shadowSize);
        ls.x = std::floor(ls.x / texel) * texel;
        ls.y = std::floor(ls.y / texel) * texel;
        centre = Vector3(glm::inverse(lv0) * Vector4(ls, 1.f));
        const Matrix4 lv = glm::lookAtRH(centre + sunDir * 150.f, centre,
                                         std::abs(sunDir.y) > 0.99f ? Vector3(1, 0, 0) : Vector3(0, 1, 0));
        const Matrix4 lp = glm::orthoRH_NO(-r, r, -r, r, 1.f, 320.f);
        lightVP = lp * lv;
        glBindFramebuffer(GL_FRAMEBUFFER, I.shadowFbo);
        glViewport(0, 0, I.shadowSize, I.shadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.f);
        glUseProgram(I.depth.id);
        I.depth.M4("uViewProj", lightVP);
        for (auto& [id, sg] : shadowGroups) {
            I.UploadInstances(sg.instances);
            glBindVertexArray(sg.mesh->vao);
            const auto& last = sg.mesh->submeshes.back();
            glDrawElementsInstanced(GL_TRIANGLES, last.offset + last.count, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(sg.instances.size()));
            ++stats_.drawCalls;
        }
        for (const TerrainDraw& td : terrainDraws) {
            const TerrainData& d = *td.terrain->terrainData;
            if (settings.drawTrees && td.terrain->drawTreesAndFoliage)
                for (size_t p = 0; p < d.treePrototypes.size(); ++p) {
                    const auto& inst = td.cache->trees[p];
                    if (inst.empty()) continue;
                    I.UploadInstances(inst);
                    for (const MeshPtr& m : {d.treePrototypes[p].trunkMesh, d.treePrototypes[p].crownMesh}) {
                        GpuMesh* gm = I.Upload(m);
                        if (!gm) continue;
                        glBindVertexArray(gm->vao);
                        glDrawElementsInstanced(GL_TRIANGLES, gm->submeshes[0].count, GL_UNSIGNED_INT,
                                                nullptr, static_cast<GLsizei>(inst.size()));
                        ++stats_.drawCalls;
                    }
                }
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // Main pass.
    glBindFramebuffer(GL_FRAMEBUFFER, I.msFbo);
    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    if (settings.drawSky) {
        glUseProgram(I.sky.id);
        glDepthMask(GL_FALSE);
        I.sky.M4("uInvViewProj", glm::inverse(viewProj));
        I.sky.V3("uCamPos", camPos);
        I.sky.V3("uZenith", zenith);
        I.sky.V3("uHorizon", horizon);
        I.sky.V3("uGround", groundSky);
        I.sky.V3("uSunDir", sunDir);
        I.sky.V3("uSunColor", sunColor);
        glBindVertexArray(I.emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats_.drawCalls;
        glDepthMask(GL_TRUE);
    }

    Program& L = I.lit;
    glUseProgram(L.id);
    L.M4("uViewProj", viewProj);
    L.M4("uLightVP", lightVP);
    L.V3("uSunDir", sunDir);
    L.V3("uSunColor", sunColor);
    L.V3("uSkyAmb", glm::mix(zenith, horizon, 0.5f) * 0.55f);
    L.V3("uGroundAmb", Vector3(0.26f, 0.24f, 0.2f));
    L.V3("uCamPos", camPos);
    L.V3("uFogColor", horizon);
    L.F("uFogDensity", settings.fog ? settings.fogDensity : 0.f);
    L.I("uShadows", shadows ? 1 : 0);
    L.F("uShadowTexel", shadows ? 1.f / static_cast<float>(I.shadowSize) : 0.f);
    L.F("uTime", static_cast<float>(Time::time));
    L.F("uExposure", settings.exposure);
    {
        Vector4 pos[8], col[8];
        for (size_t i = 0; i < points.size(); ++i) {
            pos[i] = Vector4(points[i]->transform()->position(), std::max(0.01f, points[i]->range));
            col[i] = Vector4(ToV3(points[i]->color) * points[i]->intensity, 1.f);
        }
        L.I("uPointCount", static_cast<int>(points.size()));
        glUniform4fv(L.Loc("uPointPos"), 8, glm::value_ptr(pos[0]));
        glUniform4fv(L.Loc("uPointCol"), 8, glm::value_ptr(col[0]));
    }
    L.I("uAlbedo", 0);
    L.I("uDetail", 1);
    L.I("uShadowMap", 2);
    L.I("uCharTex", 3);
    L.I("uRockTex", 4);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, shadows ? I.shadowTex : 0);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, I.Texture("BurntWood").albedo);
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, I.Texture("Rock").albedo);

    auto bindMaterial = [&](const Material* m, bool transparentPass, bool receive) {
        const GpuTexture& t = I.Texture(m ? m->texture : std::string());
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, t.albedo);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, t.detail);
        // "_MainColor" (written by burning materials of the standard shaders) overrides the colour.
        const Color c = m ? m->GetColor("_MainColor", m->color) : Color{1, 1, 1, 1};
        L.V4("uColor", {c.r, c.g, c.b, c.a});
        Color e{0, 0, 0, 0};
        if (m) e = m->GetColor("_EmissionColor", m->GetColor("Emission", Color{0, 0, 0, 0}));
        L.V3("uEmission", ToV3(e));
        L.F("uShininess", m ? m->GetFloat("Shininess", t.shininess) : t.shininess);
        L.F("uBump", t.bump);
        L.I("uTransparent", transparentPass ? 1 : 0);
        L.I("uReceiveShadows", receive ? 1 : 0);
        L.I("uTerrain", 0);
        L.F("uFireBright", m ? m->GetFloat("Fire_bright") : 0.f);
        L.F("uCharred", m ? m->GetFloat("Charred_wood_blend") : 0.f);
        L.F("uFireSpread", m ? m->GetFloat("Fire_spread") : 0.f);
        L.F("uVoronoiMove", m ? m->GetFloat("Voronoi_move", 1.f) : 1.f);
        L.F("uFireMax", m ? m->GetFloat("Fire_max_brightness", 1.f) : 1.f);
        L.V4("uFireOrigin", m ? m->GetVector("Fire_origin") : Vector4(0.f));
        const Color fc =
            m ? m->GetColor("Fire_color", Color{1.f, 0.45f, 0.1f, 1}) : Color{1.f, 0.45f, 0.1f, 1};
        L.V3("uFireColor", ToV3(fc));
    };
    auto drawRange = [&](GpuMesh* gm, int submesh, GLsizei count) {
        glBindVertexArray(gm->vao);
        const auto& rg = gm->submeshes[static_cast<size_t>(submesh)];
        glDrawElementsInstanced(GL_TRIANGLES, rg.count, GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<size_t>(rg.offset) * 4), count);
        ++stats_.drawCalls;
        stats_.triangles += rg.count / 3 * count;
        stats_.instances += count;
    };

    for (auto& [k, g] : groups) {
        bindMaterial(g.material, false, g.receiveShadows);
        I.UploadInstances(g.instances);
        drawRange(g.mesh, g.submesh, static_cast<GLsizei>(g.instances.size()));
    }

    for (const TerrainDraw& td : terrainDraws) {
        const TerrainData& d = *td.terrain->terrainData;
        GpuMesh* gm = I.Upload(td.cache->mesh);
        if (gm) {
            bindMaterial(td.terrain->materialTemplate.get(), false, true);
            if (!td.terrain->materialTemplate) {
                L.V4("uColor", {1, 1, 1, 1});
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, I.Texture("Grass").albedo);
            }
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, I.Texture("Rock").detail);
            L.I("uTerrain", 1);
            I.UploadInstances(
                {{glm::translate(Matrix4(1.f), td.terrain->transform()->position()), Vector4(1.f)}});
            drawRange(gm, 0, 1);
            L.I("uTerrain", 0);
        }
        if (!settings.drawTrees || !td.terrain->drawTreesAndFoliage) continue;
        for (size_t p = 0; p < d.treePrototypes.size(); ++p) {
            const auto& inst = td.cache->trees[p];
            if (inst.empty()) continue;
            const TreePrototype& proto = d.treePrototypes[p];
            I.UploadInstances(inst);
            if (GpuMesh* trunk = I.Upload(proto.trunkMesh)) {
                bindMaterial(proto.trunkMaterial.get(), false, true);
                drawRange(trunk, 0, static_cast<GLsizei>(inst.size()));
            }
            if (GpuMesh* crown = I.Upload(proto.crownMesh)) {
                bindMaterial(proto.crownMaterial.get(), false, true);
                drawRange(crown, 0, static_cast<GLsizei>(inst.size()));
            }
        }
    }

    // Transparent surfaces, far to near. Copies of one mesh in one material are drawn together
    // (their own copies far to near, the group placed by its farthest copy): a glass tower or a
    // cloud of ice fragments is two calls per shape and material, not two per piece. Only pieces of
    // different groups that overlap on screen can blend out of order.
    if (!transparent.empty()) {
        std::sort(transparent.begin(), transparent.end(),
                  [](const TransparentDraw& a, const TransparentDraw& b) { return a.distance > b.distance; });
        struct Batch {
            const TransparentDraw* first;
            std::vector<Instance> instances;
        };
        std::vector<Batch> batches;
        std::map<std::tuple<const GpuMesh*, int, const Material*, bool>, size_t> batchOf;
        for (const TransparentDraw& t : transparent) {
            const auto key = std::make_tuple(t.mesh, t.submesh, t.material, t.receiveShadows);
            auto [it, fresh] = batchOf.try_emplace(key, batches.size());
            if (fresh) batches.push_back({&t, {}});
            batches[it->second].instances.push_back(t.inst);
        }
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const Batch& b : batches) {
            const TransparentDraw& t = *b.first;
            bindMaterial(t.material, true, t.receiveShadows);
            I.UploadInstances(b.instances);
            const auto n = static_cast<GLsizei>(b.instances.size());
            // Back faces first, then front faces, so a block's far side shows through its near side.
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
            drawRange(t.mesh, t.submesh, n);
            glCullFace(GL_BACK);
            drawRange(t.mesh, t.submesh, n);
            glDisable(GL_CULL_FACE);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    // Particles: camera-facing quads built here, systems far to near.
    if (settings.drawParticles) {
        struct SysDraw {
            const ParticleSystem* ps;
            float dist;
        };
        std::vector<SysDraw> systems;
        for (const ParticleSystem* ps : ParticleSystem::active())
            if (ps->isActiveAndEnabled() && ps->particleCount() > 0)
                systems.push_back({ps, glm::length(ps->transform()->position() - camPos) + ps->sortingFudge});
        std::sort(systems.begin(), systems.end(),
                  [](const SysDraw& a, const SysDraw& b) { return a.dist > b.dist; });
        if (!systems.empty()) {
            const Vector3 right(view[0][0], view[1][0], view[2][0]);
            const Vector3 up(view[0][1], view[1][1], view[2][1]);
            std::vector<float> verts;
            struct Batch {
                const ParticleSystem* ps;
                size_t first, count;
            };
            std::vector<Batch> batches;
            std::vector<std::pair<float, size_t>> order;
            for (const SysDraw& sd : systems) {
                const ParticleSystem* ps = sd.ps;
                const auto& parts = ps->particles();
                order.clear();
                for (size_t i = 0; i < parts.size(); ++i)
                    order.push_back({glm::length(ps->WorldPositionOf(parts[i]) - camPos), i});
                if (ps->blendMode == ParticleBlendMode::Alpha)
                    std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });
                const size_t first = verts.size() / 36;
                for (auto& [d, i] : order) {
                    const Particle& p = parts[i];
                    const Vector3 c = ps->WorldPositionOf(p);
                    const float half = ps->SizeOf(p) * 0.5f;
                    if (half <= 0.f) continue;
                    const Color col = ps->ColorOf(p);
                    Vector3 ax = right, ay = up;
                    if (ps->stretch > 0.f && glm::length(p.velocity) > 0.01f) {
                        Vector3 vel = ps->simulationSpace == ParticleSimulationSpace::World
                                          ? p.velocity
                                          : ps->transform()->TransformDirection(p.velocity);
                        Vector3 along = vel - glm::dot(vel, camFwd) * camFwd;
                        if (glm::length(along) > 1e-4f) {
                            ay = glm::normalize(along) *
                                 (1.f + glm::length(vel) * ps->stretch / std::max(half, 0.01f));
                            ax = glm::normalize(glm::cross(ay, camFwd));
                        }
                    } else {
                        const float cs = std::cos(p.rotation), sn = std::sin(p.rotation);
                        ax = right * cs + up * sn;
                        ay = -right * sn + up * cs;
                    }
                    const Vector3 corners[4] = {c + (-ax - ay) * half, c + (ax - ay) * half,
                                                c + (ax + ay) * half, c + (-ax + ay) * half};
                    const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                    for (int k = 0; k < 4; ++k)
                        verts.insert(verts.end(), {corners[k].x, corners[k].y, corners[k].z, uvs[k][0],
                                                   uvs[k][1], col.r, col.g, col.b, col.a});
                }
                const size_t count = verts.size() / 36 - first;
                if (count) batches.push_back({ps, first, count});
            }
            const size_t quads = verts.size() / 36;
            stats_.particles = static_cast<int>(quads);
            glBindVertexArray(I.particleVao);
            if (quads > I.particleCapacity) {
                std::vector<uint32_t> idx;
                idx.reserve(quads * 6);
                for (uint32_t q = 0; q < quads; ++q)
                    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(q * 4 + k);
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, I.particleEbo);
                glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(),
                             GL_STATIC_DRAW);
                I.particleCapacity = quads;
            }
            glBindBuffer(GL_ARRAY_BUFFER, I.particleVbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(float)), verts.data(),
                         GL_STREAM_DRAW);
            Program& P = I.particle;
            glUseProgram(P.id);
            P.M4("uViewProj", viewProj);
            P.V3("uCamPos", camPos);
            P.F("uFogDensity", settings.fog ? settings.fogDensity : 0.f);
            P.I("uTex", 0);
            glEnable(GL_BLEND);
            glDepthMask(GL_FALSE);
            for (const Batch& b : batches) {
                const bool add = b.ps->blendMode == ParticleBlendMode::Additive;
                if (add)
                    glBlendFunc(GL_ONE, GL_ONE);
                else
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                P.I("uAdditive", add ? 1 : 0);
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, I.Texture(b.ps->texture).albedo);
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.count * 6), GL_UNSIGNED_INT,
                               reinterpret_cast<void*>(b.first * 6 * 4));
                ++stats_.drawCalls;
                stats_.triangles += static_cast<int>(b.count * 2);
            }
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }
    }
    glBindVertexArray(0);

    // Resolve; the UI draws over the resolved frame.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, I.msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, I.resolveFbo);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, I.resolveFbo);
    glDisable(GL_DEPTH_TEST);
    glFrontFace(GL_CCW);
    glUseProgram(0);
}

void Renderer::Present() {
    if (!impl_ || !impl_->resolveFbo) return;
    const int w = impl_->targetW, h = impl_->targetH;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->resolveFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace demolab
