// Particles: camera-facing quads built on the CPU every frame (stretched along the velocity where
// the system asks), one draw per system, systems far to near, alpha-blended ones sorted inside.
// Soft particles fade out where they meet an opaque surface instead of cutting into it.
#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/core/GameObject.h"
#include "platform/render/RenderPasses.h"
#include "platform/render/Renderer.h"
#include "platform/vfx/ParticleSystem.h"

namespace demolab {
namespace {

constexpr float kSoftParticleRange = 0.5f;  // metres in front of a surface over which a particle fades

// Appends the quads of one system to `verts`, every `stride`th particle.
void BuildQuads(const ParticleSystem* ps, const FrameData& f, int stride, std::vector<float>& verts,
                std::vector<std::pair<float, size_t>>& order) {
    // The first two rows of the view matrix are the screen's right and up axes in world space; glm
    // indexes by column first, hence [0][0], [1][0], [2][0].
    const Vector3 right(f.view[0][0], f.view[1][0], f.view[2][0]);
    const Vector3 up(f.view[0][1], f.view[1][1], f.view[2][1]);
    const auto& parts = ps->particles();
    order.clear();
    // A stride of 3 over 10 particles keeps numbers 0, 3, 6 and 9. It must be at least 1 or the
    // loop would never advance; the caller ensures that.
    for (size_t i = 0; i < parts.size(); i += static_cast<size_t>(stride))
        order.push_back({glm::length(ps->WorldPositionOf(parts[i]) - f.camPos), i});
    // Alpha blending depends on the drawing order, so the farthest go first. Additive particles
    // sum to the same result in any order and skip the sort.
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
            // Velocities of systems not simulated in world space are turned into world space, to
            // match the camera axes.
            Vector3 vel = ps->simulationSpace == ParticleSimulationSpace::World
                              ? p.velocity
                              : ps->transform()->TransformDirection(p.velocity);
            // Removes the part of the velocity along the view, leaving its direction across the
            // screen. When almost nothing is left, the particle flies along the view and keeps the
            // plain right and up axes.
            Vector3 along = vel - glm::dot(vel, f.camFwd) * f.camFwd;
            if (glm::length(along) > 1e-4f) {
                // The corners multiply this by `half`, so the half length becomes half + speed *
                // stretch: half 0.1, speed 5 and stretch 0.02 give a factor of 2 and a half length
                // of 0.2. The floor of 0.01 limits the factor for tiny particles.
                ay = glm::normalize(along) * (1.f + glm::length(vel) * ps->stretch / std::max(half, 0.01f));
                // Normalised so that only the length is stretched and the width stays at the
                // particle's size.
                ax = glm::normalize(glm::cross(ay, f.camFwd));
            }
        } else {
            const float cs = std::cos(p.rotation), sn = std::sin(p.rotation);
            ax = right * cs + up * sn;
            ay = -right * sn + up * cs;
        }
        // The corners run around the quad, which the index pattern 0, 1, 2, 0, 2, 3 in
        // EnsureQuadIndices depends on.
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
    // The pattern depends only on the quad number, so a buffer built for more quads also serves
    // fewer, and it is rebuilt only to grow.
    if (quads <= device.particleCapacity) return;
    std::vector<uint32_t> idx;
    idx.reserve(quads * 6);
    for (uint32_t q = 0; q < quads; ++q)
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(q * 4 + k);
    // The element buffer binding belongs to the bound vertex array, so DrawParticlePass binds
    // particleVao before calling this.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, device.particleEbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(),
                 GL_STATIC_DRAW);
    device.particleCapacity = quads;
}

}  // namespace

// Needs the camera position, direction and view matrix already in the frame. All systems share one
// vertex array, and each batch records its own span of quads.
void BuildParticleQuads(RenderDevice& device, FrameData& f, const RenderSettings& settings) {
    struct SystemDraw {
        const ParticleSystem* ps;
        float dist;
    };
    std::vector<SystemDraw> systems;
    for (const ParticleSystem* ps : ParticleSystem::active())
        if (ps->isActiveAndEnabled() && ps->particleCount() > 0)
            systems.push_back({ps, glm::length(ps->transform()->position() - f.camPos) + ps->sortingFudge});
    // sortingFudge is part of the distance, so a positive value makes a system draw earlier,
    // behind others at the same depth.
    std::sort(systems.begin(), systems.end(),
              [](const SystemDraw& a, const SystemDraw& b) { return a.dist > b.dist; });
    ParticleQuads& q = f.particles;
    std::vector<std::pair<float, size_t>> order;
    const int stride = std::max(1, settings.particleStride);
    for (const SystemDraw& sd : systems) {
        const size_t first = q.quads();
        BuildQuads(sd.ps, f, stride, q.verts, order);
        const size_t count = q.quads() - first;
        // A system whose particles all have zero size adds no quads and gets no batch.
        if (count)
            q.batches.push_back({&device.Texture(sd.ps->texture),
                                 sd.ps->blendMode == ParticleBlendMode::Additive, first, count});
    }
}

// Blends over whatever the scene framebuffer already holds, so the opaque surfaces must be drawn
// first for the depth copy to contain them.
void DrawParticlePass(RenderDevice& device, const FrameData& f, const RenderSettings& settings,
                      RenderStats& stats) {
    const ParticleQuads& q = f.particles;
    const size_t quads = q.quads();
    stats.particles = static_cast<int>(quads);
    if (q.batches.empty()) return;
    const bool soft = settings.softParticles;
    if (soft) {
        // The opaque scene's depth, for the fade where a particle meets a surface: a copy, since
        // the target being drawn into cannot be read.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, device.msFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, device.depthFbo);
        // OpenGL accepts only GL_NEAREST when depth is blitted.
        glBlitFramebuffer(0, 0, device.sceneW, device.sceneH, 0, 0, device.sceneW, device.sceneH,
                          GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        // Makes the scene the target again; otherwise the quads would go into the framebuffer of
        // the depth copy.
        glBindFramebuffer(GL_FRAMEBUFFER, device.msFbo);
        device.NoteState(DrawKind::CopyDepth);
    }
    glBindVertexArray(device.particleVao);
    EnsureQuadIndices(device, quads);
    glBindBuffer(GL_ARRAY_BUFFER, device.particleVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(q.verts.size() * sizeof(float)), q.verts.data(),
                 GL_STREAM_DRAW);
    Program& P = device.particle;
    glUseProgram(P.id);
    P.M4("uViewProj", f.viewProj);
    P.V3("uCamPos", f.camPos);
    P.F("uFogDensity", settings.fog ? settings.fogDensity : 0.f);
    P.I("uTex", 0);
    P.I("uSceneDepth", 5);
    P.I("uSoft", soft ? 1 : 0);
    // Eye distance from a depth value: proj[3][2] / (ndc + proj[2][2]).
    P.F("uProj22", f.proj[2][2]);
    // With near 0.1 and far 100 the two terms are about -1.002 and -0.2002, so a depth of -1 gives
    // -0.2002 / -2.002 = 0.1, the near plane.
    P.F("uProj32", f.proj[3][2]);
    P.F("uSoftRange", kSoftParticleRange);
    glActiveTexture(GL_TEXTURE5);
    glBindTexture(GL_TEXTURE_2D, soft ? device.depthTex : 0);
    glEnable(GL_BLEND);
    // Particles do not write depth, so a nearer quad drawn early cannot cut away one drawn later
    // behind it.
    glDepthMask(GL_FALSE);
    for (const ParticleBatch& b : q.batches) {
        // Additive blending ignores the source alpha, so the shader is told through uAdditive
        // which mode is in use.
        if (b.additive)
            glBlendFunc(GL_ONE, GL_ONE);
        else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        P.I("uAdditive", b.additive ? 1 : 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, b.texture->albedo);
        // Batches count in quads, with 6 indices of 4 bytes each: a batch starting at quad 10
        // begins at byte 240.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.count * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(b.first * 6 * 4));
        device.NoteState(b.additive ? DrawKind::ParticleAdditive : DrawKind::ParticleAlpha,
                         b.texture->clamped, false, soft);
        ++stats.drawCalls;
        stats.triangles += static_cast<int>(b.count * 2);
    }
    // Releases the depth copy, which the next soft pass writes to again, and leaves unit 0 active.
    glActiveTexture(GL_TEXTURE5);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    // Depth writes must come back on, because glClear also obeys the mask and would leave the old
    // depth in place.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace demolab
