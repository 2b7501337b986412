// The frame: gather the scene's data once, then the passes in order (shadow map, sky, opaque,
// transparent, particles) into the scene target, then the resolve the UI draws over.
// Each pass lives in its own file (ShadowPass.cpp, SkyPass.cpp, OpaquePass.cpp,
// TransparentPass.cpp, ParticlePass.cpp); FrameGather.cpp reads the scene, RenderDevice.cpp owns
// the GPU objects, WarmUp.cpp draws every state once at start.
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/render/QualitySettings.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/RenderPasses.h"

namespace demolab {

Renderer::Renderer() = default;
Renderer::~Renderer() {
    // GL objects go with the context; nothing to release by hand when it is gone already.
}

bool Renderer::Init() {
    if (device_) return true;
    auto device = std::make_unique<RenderDevice>();
    if (!device->Create()) return false;
    device_ = std::move(device);
    return true;
}

void Renderer::WarmUp(int width, int height) {
    if (!device_ || width <= 0 || height <= 0) return;
    WarmUpDevice(*device_, settings, width, height);
}

bool Renderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
    if (!device_ || !device_->resolveFbo) return false;
    width = device_->targetW;
    height = device_->targetH;
    std::vector<uint8_t> raw(static_cast<size_t>(width * height * 4));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, device_->resolveFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    rgba.resize(raw.size());
    const size_t row = static_cast<size_t>(width * 4);
    for (int y = 0; y < height; ++y)
        std::copy_n(raw.data() + static_cast<size_t>(height - 1 - y) * row, row,
                    rgba.data() + static_cast<size_t>(y) * row);
    return true;
}

RenderSettings EffectiveSettings(const RenderSettings& settings, bool lowered, bool softwareGpu) {
    RenderSettings e = settings;
    if (lowered) {
        e.shadows = false;
        e.softParticles = false;
        e.msaaSamples = 0;
        e.renderScale = settings.loweredRenderScale;
        e.maxPointLights = std::min(settings.maxPointLights, settings.loweredPointLights);
        e.particleStride = std::max(settings.particleStride, settings.loweredParticleStride);
        e.terrainStep = std::max(settings.terrainStep, settings.loweredTerrainStep);
        e.treeStride = std::max(settings.treeStride, settings.loweredTreeStride);
    }
    e.renderScale = std::clamp(e.renderScale, 0.25f, 1.f);
    // Software rasterisers shade every sample: multisampling there costs minutes per frame. A
    // scaled scene is upscaled by a filtered copy, which a multisampled source cannot give.
    if (softwareGpu || e.renderScale < 1.f) e.msaaSamples = 0;
    return e;
}

void ResolveFrame(RenderDevice& device) {
    const bool scaled = device.sceneW != device.targetW || device.sceneH != device.targetH;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, device.msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, device.resolveFbo);
    glBlitFramebuffer(0, 0, device.sceneW, device.sceneH, 0, 0, device.targetW, device.targetH,
                      GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, device.resolveFbo);
    glViewport(0, 0, device.targetW, device.targetH);
    device.NoteState(scaled ? DrawKind::CopyUpscale : DrawKind::CopyResolve);
}

void DrawFrame(RenderDevice& d, FrameData& frame, const RenderSettings& s, RenderStats& stats) {
    const int width = frame.width, height = frame.height;
    const int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * s.renderScale)));
    const int sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * s.renderScale)));
    d.EnsureTargets(sw, sh, s.msaaSamples, width, height);
    stats.renderScale = static_cast<float>(sw) / static_cast<float>(width);

    glBindFramebuffer(GL_FRAMEBUFFER, d.msFbo);
    glViewport(0, 0, sw, sh);
    glClearColor(frame.horizon.x, frame.horizon.y, frame.horizon.z, 1.f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!frame.hasCamera) {
        ResolveFrame(d);
        return;
    }
    glFrontFace(GL_CW);  // the camera's view mirrors x
    if (frame.shadows) DrawShadowPass(d, frame, s, stats);

    glBindFramebuffer(GL_FRAMEBUFFER, d.msFbo);
    glViewport(0, 0, sw, sh);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    if (s.drawSky) DrawSkyPass(d, frame, stats);
    DrawOpaquePass(d, frame, s, stats);
    DrawTransparentPass(d, frame, stats);
    if (s.drawParticles) DrawParticlePass(d, frame, s, stats);
    glBindVertexArray(0);

    // The UI draws over the resolved frame, at the window's full size.
    ResolveFrame(d);
    glDisable(GL_DEPTH_TEST);
    glFrontFace(GL_CCW);
    glUseProgram(0);
}

void Renderer::Render(Scene& scene, int width, int height) {
    stats_ = {};
    if (!device_ || width <= 0 || height <= 0) return;
    RenderDevice& d = *device_;
    ++d.frame;
    if (d.frame % 120 == 0) d.PurgeMeshes();
    const bool lowered = QualitySettings::GetQualityLevel() == QualitySettings::kLowered;
    const RenderSettings s = EffectiveSettings(settings, lowered, d.softwareGpu);
    FrameData frame = GatherFrame(scene, d, s, width, height);
    DrawFrame(d, frame, s, stats_);
    stats_.lowered = lowered;
    if (d.warmed) {
        stats_.programsLinkedAfterStart = RenderDevice::ProgramsLinked() - d.linksAtStart;
        stats_.statesFirstUsedAfterStart = d.statesAfterStart;
    }
}

void Renderer::Present() {
    if (!device_ || !device_->resolveFbo) return;
    const int w = device_->targetW, h = device_->targetH;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, device_->resolveFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    device_->NoteState(DrawKind::CopyPresent);
}

}  // namespace demolab
