// Particles: camera-facing quads built on the CPU every frame (stretched along the velocity where
// the system asks), one draw per system, systems far to near, alpha-blended ones sorted inside.
#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/core/GameObject.h"
#include "platform/render/RenderPasses.h"
#include "platform/render/Renderer.h"
#include "platform/vfx/ParticleSystem.h"

namespace demolab {
namespace {

constexpr size_t kFloatsPerVertex = 9;  // position, uv, colour
constexpr size_t kFloatsPerQuad = kFloatsPerVertex * 4;

struct ParticleBatch {
    const ParticleSystem* ps;
    size_t first, count;  // in quads
};

// Appends the quads of one system to `verts`.
void BuildQuads(const ParticleSystem* ps, const FrameData& f, std::vector<float>& verts,
                std::vector<std::pair<float, size_t>>& order) {
    const Vector3 right(f.view[0][0], f.view[1][0], f.view[2][0]);
    const Vector3 up(f.view[0][1], f.view[1][1], f.view[2][1]);
    const auto& parts = ps->particles();
    order.clear();
    for (size_t i = 0; i < parts.size(); ++i)
        order.push_back({glm::length(ps->WorldPositionOf(parts[i]) - f.camPos), i});
    if (ps->blendMode == ParticleBlendMode::Alpha)
        std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });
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
            Vector3 along = vel - glm::dot(vel, f.camFwd) * f.camFwd;
            if (glm::length(along) > 1e-4f) {
                ay = glm::normalize(along) * (1.f + glm::length(vel) * ps->stretch / std::max(half, 0.01f));
                ax = glm::normalize(glm::cross(ay, f.camFwd));
            }
        } else {
            const float cs = std::cos(p.rotation), sn = std::sin(p.rotation);
            ax = right * cs + up * sn;
            ay = -right * sn + up * cs;
        }
        const Vector3 corners[4] = {c + (-ax - ay) * half, c + (ax - ay) * half, c + (ax + ay) * half,
                                    c + (-ax + ay) * half};
        const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k = 0; k < 4; ++k)
            verts.insert(verts.end(), {corners[k].x, corners[k].y, corners[k].z, uvs[k][0], uvs[k][1], col.r,
                                       col.g, col.b, col.a});
    }
}

// The shared index buffer grows to the largest number of quads seen.
void EnsureQuadIndices(RenderDevice& device, size_t quads) {
    if (quads <= device.particleCapacity) return;
    std::vector<uint32_t> idx;
    idx.reserve(quads * 6);
    for (uint32_t q = 0; q < quads; ++q)
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(q * 4 + k);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, device.particleEbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(),
                 GL_STATIC_DRAW);
    device.particleCapacity = quads;
}

}  // namespace

void DrawParticlePass(RenderDevice& device, const FrameData& f, const RenderSettings& settings,
                      RenderStats& stats) {
    if (f.particleSystems.empty()) return;
    std::vector<float> verts;
    std::vector<ParticleBatch> batches;
    std::vector<std::pair<float, size_t>> order;
    for (const ParticleSystemDraw& sd : f.particleSystems) {
        const size_t first = verts.size() / kFloatsPerQuad;
        BuildQuads(sd.ps, f, verts, order);
        const size_t count = verts.size() / kFloatsPerQuad - first;
        if (count) batches.push_back({sd.ps, first, count});
    }
    const size_t quads = verts.size() / kFloatsPerQuad;
    stats.particles = static_cast<int>(quads);
    glBindVertexArray(device.particleVao);
    EnsureQuadIndices(device, quads);
    glBindBuffer(GL_ARRAY_BUFFER, device.particleVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(float)), verts.data(),
                 GL_STREAM_DRAW);
    Program& P = device.particle;
    glUseProgram(P.id);
    P.M4("uViewProj", f.viewProj);
    P.V3("uCamPos", f.camPos);
    P.F("uFogDensity", settings.fog ? settings.fogDensity : 0.f);
    P.I("uTex", 0);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    for (const ParticleBatch& b : batches) {
        const bool add = b.ps->blendMode == ParticleBlendMode::Additive;
        if (add)
            glBlendFunc(GL_ONE, GL_ONE);
        else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        P.I("uAdditive", add ? 1 : 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, device.Texture(b.ps->texture).albedo);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.count * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(b.first * 6 * 4));
        ++stats.drawCalls;
        stats.triangles += static_cast<int>(b.count * 2);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace demolab
