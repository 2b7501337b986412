// The sky: one full-screen triangle behind everything, a gradient from the camera's background
// colour with the sun's disc and glow.
#include <glm/matrix.hpp>

#include "platform/render/RenderPasses.h"
#include "platform/render/Renderer.h"

namespace demolab {

void DrawSkyPass(RenderDevice& device, const FrameData& f, RenderStats& stats) {
    Program& S = device.sky;
    glUseProgram(S.id);
    glDepthMask(GL_FALSE);
    S.M4("uInvViewProj", glm::inverse(f.viewProj));
    S.V3("uCamPos", f.camPos);
    S.V3("uZenith", f.zenith);
    S.V3("uHorizon", f.horizon);
    S.V3("uGround", f.groundSky);
    S.V3("uSunDir", f.sunDir);
    S.V3("uSunColor", f.sunColor);
    glBindVertexArray(device.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    device.NoteState(DrawKind::Sky);
    glDepthMask(GL_TRUE);
}

}  // namespace demolab
