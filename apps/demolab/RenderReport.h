#pragma once
// The `render` section of a windowed run's report: draw calls and triangles of the last frame,
// the median and 95th percentile of the wall time per frame, over the run and over its last
// seconds (late_...), the same by graphics setting (by_quality: full, lowered), and the programs
// linked and GL states first drawn with after the start-up warm-up (both 0 when it covered all),
// and the frames over three medians (stalls, the worst listed with the run's clock when each ended).
#include "platform/render/Renderer.h"

namespace demolab {

void RecordRenderFrame(const RenderStats& stats);
void RegisterRenderReport();

}  // namespace demolab
