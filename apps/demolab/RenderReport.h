#pragma once
// The `render` section of a windowed run's report: draw calls and triangles of the last frame,
// the median and 95th percentile of the wall time per frame, over the run and over its last
// seconds (late_...).
#include "platform/render/Renderer.h"

namespace demolab {

void RecordRenderFrame(const RenderStats& stats);
void RegisterRenderReport();

}  // namespace demolab
