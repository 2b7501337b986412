#pragma once
// The passes of one frame, in the order Renderer::Render runs them. Each reads the frame's data,
// draws into the bound target and adds its draws to the stats.
#include "platform/render/FrameData.h"

namespace demolab {

struct RenderStats;
struct RenderSettings;

// The settings a frame is drawn with: `settings` with the lowered graphics level applied (no
// shadows, MSAA or soft particles, a smaller scene, fewer lights and particles), MSAA off on a
// software rasteriser and below full render scale.
RenderSettings EffectiveSettings(const RenderSettings& settings, bool lowered, bool softwareGpu);
// A gathered frame, all its passes in order, into the renderer's targets (made to fit here).
void DrawFrame(RenderDevice& device, FrameData& frame, const RenderSettings& effective, RenderStats& stats);
// Draws made-up frames with every state DrawFrame can reach at every quality level (WarmUp.cpp).
void WarmUpDevice(RenderDevice& device, const RenderSettings& settings, int width, int height);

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
// Copies the scene target into the window-sized one (upscaling at a render scale below 1) and
// leaves that bound for the UI.
void ResolveFrame(RenderDevice& device);

}  // namespace demolab
