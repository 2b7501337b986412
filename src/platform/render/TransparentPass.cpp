// Transparent surfaces, far to near. Copies of one mesh in one material are drawn together (their
// own copies far to near, the group placed by its farthest copy): a glass tower or a cloud of ice
// fragments is two calls per shape and material, not two per piece. Only pieces of different
// groups that overlap on screen can blend out of order.
#include <algorithm>
#include <map>
#include <tuple>

#include "platform/render/LitPass.h"
#include "platform/render/RenderPasses.h"

namespace demolab {

void DrawTransparentPass(RenderDevice& device, FrameData& f, RenderStats& stats) {
    if (f.transparent.empty()) return;
    std::sort(f.transparent.begin(), f.transparent.end(),
              [](const TransparentDraw& a, const TransparentDraw& b) { return a.distance > b.distance; });
    struct Batch {
        const TransparentDraw* first;
        std::vector<Instance> instances;
    };
    std::vector<Batch> batches;
    std::map<std::tuple<const GpuMesh*, int, const Material*, bool>, size_t> batchOf;
    for (const TransparentDraw& t : f.transparent) {
        const auto key = std::make_tuple(t.mesh, t.submesh, t.material, t.receiveShadows);
        auto [it, fresh] = batchOf.try_emplace(key, batches.size());
        if (fresh) batches.push_back({&t, {}});
        batches[it->second].instances.push_back(t.inst);
    }
    glUseProgram(device.lit.id);  // the frame's lit uniforms were set by the opaque pass
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Batch& b : batches) {
        const TransparentDraw& t = *b.first;
        BindLitMaterial(device, t.material, true, t.receiveShadows);
        device.UploadInstances(b.instances);
        const auto n = static_cast<GLsizei>(b.instances.size());
        // Back faces first, then front faces, so a block's far side shows through its near side.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        DrawLitRange(t.mesh, t.submesh, n, stats);
        glCullFace(GL_BACK);
        DrawLitRange(t.mesh, t.submesh, n, stats);
        glDisable(GL_CULL_FACE);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace demolab
