// Opaque surfaces: the instanced mesh groups, then each terrain (grass and rock blended by slope)
// with its trees.
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/render/LitPass.h"
#include "platform/render/RenderPasses.h"
#include "platform/render/Renderer.h"
#include "platform/terrain/Terrain.h"

namespace demolab {
namespace {

// Expects BindLitFrame to have run. The ground is drawn as a single instance moved to the
// terrain's position, without rotation or scale; then each tree prototype is drawn as instanced
// trunks and crowns.
void DrawTerrain(RenderDevice& device, const TerrainDraw& td, const RenderSettings& settings,
                 RenderStats& stats) {
    Program& L = device.lit;
    const TerrainData& d = *td.terrain->terrainData;
    if (GpuMesh* gm = device.Upload(*td.mesh)) {
        BindLitMaterial(device, td.terrain->materialTemplate.get(), false, true);
        // Without a template, the white and the grass texture replace what BindLitMaterial has
        // just set for a null material, so they must follow it.
        if (!td.terrain->materialTemplate) {
            L.V4("uColor", {1, 1, 1, 1});
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, device.Texture("Grass").albedo);
        }
        // Replaces the detail texture that BindLitMaterial bound on unit 1, with or without a
        // template.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, device.Texture("Rock").detail);
        L.I("uTerrain", 1);
        device.UploadInstances(
            {{glm::translate(Matrix4(1.f), td.terrain->transform()->position()), Vector4(1.f)}});
        DrawLitRange(gm, 0, 1, stats);
        // Back to 0 so that no later draw with this program is shaded as ground.
        L.I("uTerrain", 0);
    }
    if (!settings.drawTrees || !td.terrain->drawTreesAndFoliage) return;
    for (size_t p = 0; p < d.treePrototypes.size(); ++p) {
        // The tree lists are indexed in step with treePrototypes, so there must be a list for
        // every prototype.
        const auto& inst = (*td.trees)[p];
        if (inst.empty()) continue;
        const TreePrototype& proto = d.treePrototypes[p];
        // One upload serves both draws, since a trunk and its crown share the same placements.
        device.UploadInstances(inst);
        if (GpuMesh* trunk = device.Upload(proto.trunkMesh)) {
            BindLitMaterial(device, proto.trunkMaterial.get(), false, true);
            DrawLitRange(trunk, 0, static_cast<GLsizei>(inst.size()), stats);
        }
        if (GpuMesh* crown = device.Upload(proto.crownMesh)) {
            BindLitMaterial(device, proto.crownMaterial.get(), false, true);
            DrawLitRange(crown, 0, static_cast<GLsizei>(inst.size()), stats);
        }
    }
}

}  // namespace

void DrawOpaquePass(RenderDevice& device, const FrameData& f, const RenderSettings& settings,
                    RenderStats& stats) {
    BindLitFrame(device, f, settings);
    // Each group becomes one draw call: 50 crates sharing mesh, material and flags cost one call
    // for each sub-mesh.
    for (const auto& [k, g] : f.groups) {
        BindLitMaterial(device, g.material, false, g.receiveShadows);
        device.UploadInstances(g.instances);
        DrawLitRange(g.mesh, g.submesh, static_cast<GLsizei>(g.instances.size()), stats);
    }
    for (const TerrainDraw& td : f.terrains) DrawTerrain(device, td, settings, stats);
}

}  // namespace demolab
