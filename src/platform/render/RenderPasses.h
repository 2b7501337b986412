#pragma once
// The passes of one frame, in the order Renderer::Render runs them. Each reads the frame's data,
// draws into the bound target and adds its draws to the stats.
#include "platform/render/FrameData.h"

namespace demolab {

struct RenderStats;
struct RenderSettings;

// Depth of the casters near the view into the shadow map; sets frame.lightViewProj.
void DrawShadowPass(RenderDevice& device, FrameData& frame, const RenderSettings& settings,
                    RenderStats& stats);
void DrawSkyPass(RenderDevice& device, const FrameData& frame, RenderStats& stats);
// Opaque mesh groups, terrains and their trees.
void DrawOpaquePass(RenderDevice& device, const FrameData& frame, const RenderSettings& settings,
                    RenderStats& stats);
// Transparent surfaces far to near, batched by mesh and material.
void DrawTransparentPass(RenderDevice& device, FrameData& frame, RenderStats& stats);
// Camera-facing particle quads, systems far to near.
void DrawParticlePass(RenderDevice& device, const FrameData& frame, const RenderSettings& settings,
                      RenderStats& stats);
// Copies the multisampled scene into the resolve target and leaves that bound for the UI.
void ResolveFrame(RenderDevice& device, int width, int height);

}  // namespace demolab
