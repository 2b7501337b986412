// Start-up warm-up. A driver compiles the code for a program the first time it draws with it in a
// given state (blending, the kinds of texture bound, the target's format): on a software
// rasteriser one such compile can stall a frame for minutes. So before the first screen the
// renderer draws made-up frames that reach every state DrawFrame can: each quality level (full
// with and without the shadow map, lowered), opaque and transparent surfaces with repeating and
// clamped textures, both particle blends with both kinds of sprite, the sky, the shadow map, the
// depth copy for soft particles, the resolve (plain and upscaled) and the copy onto the window.
// States are recorded as they are drawn (RenderDevice::NoteState); one first drawn after this is
// counted in the stats and logged, so a gap in the warm-up shows in the render report.
#include <glm/gtc/matrix_transform.hpp>
#include <utility>
#include <vector>

#include "platform/core/Graphics.h"
#include "platform/core/Mesh.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderPasses.h"
#include "platform/render/Renderer.h"

namespace demolab {
namespace {

struct WarmUpAssets {
    MeshPtr cube = MakeCubeMesh();
    std::shared_ptr<Material> surface = Plain("Brick", 1.f);
    std::shared_ptr<Material> sprite = Plain("Soft", 1.f);
    std::shared_ptr<Material> glass = Plain("Glass", 0.5f);
    std::shared_ptr<Material> spriteGlass = Plain("Spark", 0.5f);

    static std::shared_ptr<Material> Plain(const char* texture, float alpha) {
        auto m = std::make_shared<Material>("WarmUp");
        m->texture = texture;
        m->color = Color{1, 1, 1, alpha};
        return m;
    }
};

FrameData WarmUpFrame(RenderDevice& device, const WarmUpAssets& a, const RenderSettings& s, int width,
                      int height) {
    FrameData f;
    f.width = width;
    f.height = height;
    f.hasCamera = true;
    f.camPos = Vector3(0.f, 0.f, -4.f);
    f.camFwd = Vector3(0.f, 0.f, 1.f);
    f.view = glm::lookAtRH(f.camPos, Vector3(0.f), Vector3(0.f, 1.f, 0.f));
    f.proj = glm::perspective(glm::radians(60.f), static_cast<float>(width) / static_cast<float>(height),
                              0.3f, 500.f);
    f.viewProj = f.proj * f.view;
    f.zenith = Vector3(0.4f, 0.55f, 0.8f);
    f.horizon = Vector3(0.8f, 0.85f, 0.9f);
    f.groundSky = f.horizon * 0.75f;
    f.sunDir = glm::normalize(Vector3(0.3f, 1.f, 0.2f));
    f.sunColor = Vector3(1.f);
    f.shadows = s.shadows;
    GpuMesh* cube = device.Upload(a.cube);
    const Instance one{Matrix4(1.f), Vector4(1.f)};
    for (const auto& m : {a.surface, a.sprite})
        f.groups[{a.cube->id, 0, m.get(), true, true}] = DrawGroup{cube, 0, m.get(), true, true, {one}};
    for (const auto& m : {a.glass, a.spriteGlass})
        f.transparent.push_back({cube, 0, m.get(), one, 4.f, true});
    f.shadowGroups[a.cube->id] = ShadowGroup{cube, {one}};
    // One quad per particle batch kind: additive and alpha blends, sprite and surface textures.
    const GpuTexture* textures[] = {&device.Texture("Soft"), &device.Texture("Default")};
    for (const GpuTexture* t : textures)
        for (bool additive : {true, false}) {
            const size_t first = f.particles.quads();
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& c : corners)
                f.particles.verts.insert(f.particles.verts.end(),
                                         {c[0], c[1], -1.f, (c[0] + 1) / 2, (c[1] + 1) / 2, 1, 1, 1, 1});
            f.particles.batches.push_back({t, additive, first, 1});
        }
    return f;
}

}  // namespace

void WarmUpDevice(RenderDevice& device, const RenderSettings& settings, int width, int height) {
    const WarmUpAssets assets;
    struct Level {
        bool lowered, shadows;
    };
    // The level in use goes last, so the first frame finds its targets made.
    const bool loweredNow = QualitySettings::GetQualityLevel() == QualitySettings::kLowered;
    std::vector<Level> levels{{false, false}, {true, false}, {false, true}};
    if (loweredNow) std::swap(levels[1], levels[2]);
    for (const Level level : levels) {
        RenderSettings s = settings;
        s.shadows = settings.shadows && level.shadows;
        s = EffectiveSettings(s, level.lowered, device.softwareGpu);
        FrameData f = WarmUpFrame(device, assets, s, width, height);
        RenderStats ignored;
        DrawFrame(device, f, s, ignored);
        // The copy onto the window; the first real frame draws over it before it is shown.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, device.resolveFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        device.NoteState(DrawKind::CopyPresent);
    }
    // Waits for the driver, so the compiles happen here.
    glBindFramebuffer(GL_FRAMEBUFFER, device.resolveFbo);
    glFinish();
    device.warmed = true;
    device.linksAtStart = RenderDevice::ProgramsLinked();
}

}  // namespace demolab
