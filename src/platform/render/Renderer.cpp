// The frame: gather the scene's data once, then the passes in order (shadow map, sky, opaque,
// transparent, particles) into the multisampled target, then the resolve the UI draws over.
// Each pass lives in its own file (ShadowPass.cpp, SkyPass.cpp, OpaquePass.cpp,
// TransparentPass.cpp, ParticlePass.cpp); FrameGather.cpp reads the scene, RenderDevice.cpp owns
// the GPU objects.
#include "platform/render/Renderer.h"

#include <algorithm>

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

void ResolveFrame(RenderDevice& device, int width, int height) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, device.msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, device.resolveFbo);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, device.resolveFbo);
}

void Renderer::Render(Scene& scene, int width, int height) {
    stats_ = {};
    if (!device_ || width <= 0 || height <= 0) return;
    RenderDevice& d = *device_;
    ++d.frame;
    if (d.frame % 120 == 0) d.PurgeMeshes();
    d.EnsureTargets(width, height, d.softwareGpu ? 0 : settings.msaaSamples);

    FrameData frame = GatherFrame(scene, d, settings, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, d.msFbo);
    glViewport(0, 0, width, height);
    glClearColor(frame.horizon.x, frame.horizon.y, frame.horizon.z, 1.f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!frame.hasCamera) {
        ResolveFrame(d, width, height);
        return;
    }
    glFrontFace(GL_CW);  // the camera's view mirrors x
    if (frame.shadows) DrawShadowPass(d, frame, settings, stats_);

    glBindFramebuffer(GL_FRAMEBUFFER, d.msFbo);
    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    if (settings.drawSky) DrawSkyPass(d, frame, stats_);
    DrawOpaquePass(d, frame, settings, stats_);
    DrawTransparentPass(d, frame, stats_);
    if (settings.drawParticles) DrawParticlePass(d, frame, settings, stats_);
    glBindVertexArray(0);

    // The UI draws over the resolved frame.
    ResolveFrame(d, width, height);
    glDisable(GL_DEPTH_TEST);
    glFrontFace(GL_CCW);
    glUseProgram(0);
}

void Renderer::Present() {
    if (!device_ || !device_->resolveFbo) return;
    const int w = device_->targetW, h = device_->targetH;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, device_->resolveFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace demolab
