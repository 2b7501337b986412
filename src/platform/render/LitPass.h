#pragma once
// What the opaque and transparent passes share: the lit program's per-frame uniforms, a
// material's uniforms and textures, and one instanced draw of a sub-mesh.
#include "platform/render/FrameData.h"

namespace demolab {

struct RenderStats;
struct RenderSettings;

void BindLitFrame(RenderDevice& device, const FrameData& frame, const RenderSettings& settings);
void BindLitMaterial(RenderDevice& device, const Material* m, bool transparentPass, bool receiveShadows);
void DrawLitRange(GpuMesh* mesh, int submesh, GLsizei instances, RenderStats& stats);

}  // namespace demolab
