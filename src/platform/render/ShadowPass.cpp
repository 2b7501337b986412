// The sun's shadow map around the view: depth of every caster near the camera, one instanced draw
// per mesh, and of the terrain's trees.
#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/RenderPasses.h"
#include "platform/render/Renderer.h"
#include "platform/terrain/Terrain.h"

namespace demolab {
namespace {

// An orthographic light box around the view, snapped to shadow texels so the edges do not crawl
// as the camera moves.
Matrix4 ShadowViewProj(const FrameData& f, const RenderSettings& settings, int shadowSize) {
    // The box is centred half the shadow distance ahead of the camera, so with 80 it is 80 units
    // wide and its middle lies 40 units along the view.
    const float r = settings.shadowDistance * 0.5f;
    Vector3 centre = f.camPos + f.camFwd * r;
    // lookAt needs an up vector that is not parallel to the view direction; with the sun almost
    // overhead y would be, so x takes over.
    const Vector3 up = std::abs(f.sunDir.y) > 0.99f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    // Looking from the world origin makes this a pure rotation, so the texel grid below stays put
    // while the camera moves and the sun does not.
    const Matrix4 lv0 = glm::lookAtRH(Vector3(0.f), -f.sunDir, up);
    Vector3 ls = Vector3(lv0 * Vector4(centre, 1.f));
    const float texel = 2.f * r / static_cast<float>(shadowSize);
    ls.x = std::floor(ls.x / texel) * texel;
    ls.y = std::floor(ls.y / texel) * texel;
    centre = Vector3(glm::inverse(lv0) * Vector4(ls, 1.f));
    // The eye sits 150 units sunward of the centre; with planes at 1 and 320 the box reaches 149
    // units towards the sun and 170 beyond the centre.
    const Matrix4 lv = glm::lookAtRH(centre + f.sunDir * 150.f, centre, up);
    const Matrix4 lp = glm::orthoRH_NO(-r, r, -r, r, 1.f, 320.f);
    return lp * lv;
}

}  // namespace

void DrawShadowPass(RenderDevice& device, FrameData& f, const RenderSettings& settings, RenderStats& stats) {
    device.EnsureShadow(std::max(256, settings.shadowMapSize));
    f.lightViewProj = ShadowViewProj(f, settings, device.shadowSize);
    glBindFramebuffer(GL_FRAMEBUFFER, device.shadowFbo);
    glViewport(0, 0, device.shadowSize, device.shadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the sun, more on steep slopes, so that lit surfaces do not
    // shadow themselves.
    glPolygonOffset(1.5f, 2.f);
    glUseProgram(device.depth.id);
    device.depth.M4("uViewProj", f.lightViewProj);
    for (auto& [id, sg] : f.shadowGroups) {
        device.UploadInstances(sg.instances);
        glBindVertexArray(sg.mesh->vao);
        // Depth needs no material, so one call runs from index 0 to the end of the last submesh
        // instead of one per submesh.
        const auto& last = sg.mesh->submeshes.back();
        glDrawElementsInstanced(GL_TRIANGLES, last.offset + last.count, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(sg.instances.size()));
        ++stats.drawCalls;
        device.NoteState(DrawKind::ShadowDepth);
    }
    for (const TerrainDraw& td : f.terrains) {
        const TerrainData& d = *td.terrain->terrainData;
        if (!settings.drawTrees || !td.terrain->drawTreesAndFoliage) continue;
        for (size_t p = 0; p < d.treePrototypes.size(); ++p) {
            const auto& inst = (*td.trees)[p];
            if (inst.empty()) continue;
            device.UploadInstances(inst);
            for (const MeshPtr& m : {d.treePrototypes[p].trunkMesh, d.treePrototypes[p].crownMesh}) {
                GpuMesh* gm = device.Upload(m);
                if (!gm) continue;
                glBindVertexArray(gm->vao);
                glDrawElementsInstanced(GL_TRIANGLES, gm->submeshes[0].count, GL_UNSIGNED_INT, nullptr,
                                        static_cast<GLsizei>(inst.size()));
                ++stats.drawCalls;
                device.NoteState(DrawKind::ShadowDepth);
            }
        }
    }
    // Later passes would otherwise inherit the depth offset.
    glDisable(GL_POLYGON_OFFSET_FILL);
}

}  // namespace demolab
