/*
 * Sets up the lit shader and issues its instanced draws for the passes that share it. BindLitFrame
 * comes first, since it makes the program current and loads the view, lights, fog and shared
 * textures. BindLitMaterial then replaces the uniforms and the textures on units 0 and 1 for each
 * material, and DrawLitRange draws one sub-mesh with the instances uploaded beforehand. The
 * device's litShadowMap flag carries the shadow choice from the frame step to the material step.
 */
#include "platform/render/LitPass.h"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Renderer.h"

namespace demolab {
namespace {
Vector3 ToV3(const Color& c) {
    return {c.r, c.g, c.b};
}
}  // namespace

void BindLitFrame(RenderDevice& device, const FrameData& f, const RenderSettings& settings) {
    Program& L = device.lit;
    glUseProgram(L.id);
    L.M4("uViewProj", f.viewProj);
    L.M4("uLightVP", f.lightViewProj);
    L.V3("uSunDir", f.sunDir);
    L.V3("uSunColor", f.sunColor);
    L.V3("uSkyAmb", glm::mix(f.zenith, f.horizon, 0.5f) * 0.55f);
    L.V3("uGroundAmb", Vector3(0.26f, 0.24f, 0.2f));
    L.V3("uCamPos", f.camPos);
    L.V3("uFogColor", f.horizon);
    // A density of zero stands for fog switched off, so the shader needs no separate flag.
    L.F("uFogDensity", settings.fog ? settings.fogDensity : 0.f);
    L.I("uShadows", f.shadows ? 1 : 0);
    L.F("uShadowTexel", f.shadows ? 1.f / static_cast<float>(device.shadowSize) : 0.f);
    L.F("uTime", static_cast<float>(Time::time));
    L.F("uExposure", settings.exposure);
    Vector4 pos[kMaxPointLights], col[kMaxPointLights];
    // Relies on GatherLights having cut the list to kMaxPointLights; a longer one would run past
    // both arrays.
    for (size_t i = 0; i < f.points.size(); ++i) {
        // The range travels in w, with a floor of 0.01 so that a light of zero range does not send
        // zero.
        pos[i] = Vector4(f.points[i]->transform()->position(), std::max(0.01f, f.points[i]->range));
        col[i] = Vector4(ToV3(f.points[i]->color) * f.points[i]->intensity, 1.f);
    }
    L.I("uPointCount", static_cast<int>(f.points.size()));
    glUniform4fv(L.Loc("uPointPos"), kMaxPointLights, glm::value_ptr(pos[0]));
    glUniform4fv(L.Loc("uPointCol"), kMaxPointLights, glm::value_ptr(col[0]));
    L.I("uAlbedo", 0);
    L.I("uDetail", 1);
    L.I("uShadowMap", 2);
    L.I("uCharTex", 3);
    L.I("uRockTex", 4);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, f.shadows ? device.shadowTex : 0);
    device.litShadowMap = f.shadows;
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, device.Texture("BurntWood").albedo);
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, device.Texture("Rock").albedo);
}

// A null material draws in plain white, without emission or fire, using the texture's own
// shininess. The program must already be current, because the uniforms go to whichever one is in
// use.
void BindLitMaterial(RenderDevice& device, const Material* m, bool transparentPass, bool receive) {
    Program& L = device.lit;
    const GpuTexture& t = device.Texture(m ? m->texture : std::string());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t.albedo);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, t.detail);
    device.NoteState(transparentPass ? DrawKind::LitTransparent : DrawKind::LitOpaque, t.clamped,
                     device.litShadowMap);
    // "_MainColor" (written by burning materials of the standard shaders) overrides the colour.
    const Color c = m ? m->GetColor("_MainColor", m->color) : Color{1, 1, 1, 1};
    L.V4("uColor", {c.r, c.g, c.b, c.a});
    Color e{0, 0, 0, 0};
    // "_EmissionColor" wins, then "Emission", then black.
    if (m) e = m->GetColor("_EmissionColor", m->GetColor("Emission", Color{0, 0, 0, 0}));
    L.V3("uEmission", ToV3(e));
    L.F("uShininess", m ? m->GetFloat("Shininess", t.shininess) : t.shininess);
    L.F("uBump", t.bump);
    L.I("uTransparent", transparentPass ? 1 : 0);
    L.I("uReceiveShadows", receive ? 1 : 0);
    // Cleared for each material, so DrawTerrain has to set it to 1 after this call, not before.
    L.I("uTerrain", 0);
    L.F("uFireBright", m ? m->GetFloat("Fire_bright") : 0.f);
    L.F("uCharred", m ? m->GetFloat("Charred_wood_blend") : 0.f);
    L.F("uFireSpread", m ? m->GetFloat("Fire_spread") : 0.f);
    L.F("uVoronoiMove", m ? m->GetFloat("Voronoi_move", 1.f) : 1.f);
    L.F("uFireMax", m ? m->GetFloat("Fire_max_brightness", 1.f) : 1.f);
    L.V4("uFireOrigin", m ? m->GetVector("Fire_origin") : Vector4(0.f));
    const Color fc = m ? m->GetColor("Fire_color", Color{1.f, 0.45f, 0.1f, 1}) : Color{1.f, 0.45f, 0.1f, 1};
    L.V3("uFireColor", ToV3(fc));
}

// Draws `count` copies from the instance data uploaded last, so `count` must not exceed that
// upload.
void DrawLitRange(GpuMesh* gm, int submesh, GLsizei count, RenderStats& stats) {
    glBindVertexArray(gm->vao);
    const auto& rg = gm->submeshes[static_cast<size_t>(submesh)];
    // The offset is counted in indices, and each takes 4 bytes: offset 300 starts at byte 1200.
    glDrawElementsInstanced(GL_TRIANGLES, rg.count, GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<size_t>(rg.offset) * 4), count);
    ++stats.drawCalls;
    // A sub-mesh of 36 indices drawn 10 times adds 36 / 3 * 10 = 120 triangles.
    stats.triangles += rg.count / 3 * count;
    stats.instances += count;
}

}  // namespace demolab
