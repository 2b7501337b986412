// Gathering one frame: camera, sky colours, lights, culled and batched mesh draws, terrains and
// the particles' quads.
#include <algorithm>
#include <glm/geometric.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Scene.h"
#include "platform/render/FrameData.h"
#include "platform/render/ProceduralTextures.h"
#include "platform/render/Renderer.h"
#include "platform/terrain/Terrain.h"

namespace demolab {
namespace {

Vector3 ToV3(const Color& c) {
    return {c.r, c.g, c.b};
}

// These two names count as transparent even when the material's alpha is 1 and its queue is below
// 3000. The match is exact, so the caller passes the canonical name.
bool IsTransparentTexture(const std::string& canon) {
    return canon == "Glass" || canon == "Ice";
}

// Without a camera only the sky colours are filled, from a fallback blue, and the matrices keep
// their identity defaults. Everything gathered later depends on the camera position and matrices
// set here, so this runs first.
void GatherView(const Camera* cam, FrameData& f) {
    const float aspect = static_cast<float>(f.width) / static_cast<float>(f.height);
    const Color bg = cam ? cam->backgroundColor : Color{0.45f, 0.62f, 0.85f, 1};
    f.zenith = ToV3(bg) * 0.85f;
    // Moves the background 60% of the way to a near-white haze: the fallback red of 0.45 becomes
    // 0.45 * 0.4 + 0.93 * 0.6 = 0.738.
    f.horizon = glm::mix(ToV3(bg), Vector3(0.93f, 0.95f, 0.97f), 0.6f);
    f.groundSky = f.horizon * 0.75f;
    f.hasCamera = cam != nullptr;
    if (!cam) return;
    f.view = cam->viewMatrix();  // mirrors x: front faces wind clockwise on screen
    f.proj = cam->projectionMatrix(aspect);
    f.viewProj = f.proj * f.view;
    f.camPos = cam->transform()->position();
    f.camFwd = cam->transform()->forward();
}

// The brightest directional light is the sun; point lights nearest the camera.
void GatherLights(const RenderSettings& settings, FrameData& f) {
    const Light* sun = nullptr;
    for (const Light* l : Light::active()) {
        if (!l->isActiveAndEnabled()) continue;
        if (l->type == LightType::Directional) {
            // The strict comparison keeps the first of two equally bright suns. A directional
            // light of zero intensity can still be chosen, and then the sun colour is black, not
            // the grey fallback.
            if (!sun || l->intensity > sun->intensity) sun = l;
        } else if (l->intensity > 0.f) {
            f.points.push_back(l);
        }
    }
    const Vector3 camPos = f.camPos;
    std::sort(f.points.begin(), f.points.end(), [&](const Light* a, const Light* b) {
        return glm::length(a->transform()->position() - camPos) <
               glm::length(b->transform()->position() - camPos);
    });
    // Negative settings become 0 before the cast, which would otherwise turn them into a huge
    // count. A setting of 12 gives 8, 3 gives 3 and -1 gives 0; BindLitFrame sizes its arrays by
    // this limit.
    const size_t maxPoints =
        std::min(kMaxPointLights, static_cast<size_t>(std::max(0, settings.maxPointLights)));
    if (f.points.size() > maxPoints) f.points.resize(maxPoints);
    // The direction points towards the sun, so it is the reverse of the light's forward. With no
    // sun, a fixed steep direction and a grey light keep the scene lit, but without shadows.
    f.sunDir = sun ? -sun->transform()->forward() : glm::normalize(Vector3(0.3f, 1.f, 0.2f));
    f.sunColor = sun ? ToV3(sun->color) * sun->intensity : Vector3(0.6f);
    f.shadows = settings.shadows && sun && sun->shadows;  // off in the lowered settings
}

// Mesh renderers: culled against the view, opaque sub-meshes grouped for instancing, transparent
// ones listed for sorting, and casters near the view (on screen or not) grouped by mesh.
void GatherMeshes(Scene& scene, RenderDevice& device, const RenderSettings& settings, FrameData& f) {
    Vector4 planes[6];
    // glm stores columns, so the transpose makes m[i] a row of the matrix. A point is inside when
    // -w <= x <= w, and likewise for y and z, which gives the six sums and differences below.
    const Matrix4 m = glm::transpose(f.viewProj);
    planes[0] = m[3] + m[0];
    planes[1] = m[3] - m[0];
    planes[2] = m[3] + m[1];
    planes[3] = m[3] - m[1];
    planes[4] = m[3] + m[2];
    planes[5] = m[3] - m[2];
    // Dividing by the normal's length turns the plane equation into a distance in world units,
    // which can be compared with a radius.
    for (auto& p : planes) p /= glm::length(Vector3(p));
    // A sphere is rejected only when it lies wholly behind one plane: with radius 2, a centre 1.5
    // behind stays and one 2.5 behind goes.
    auto visible = [&](const Vector3& c, float r) {
        for (const auto& p : planes)
            if (glm::dot(Vector3(p), c) + p.w < -r) return false;
        return true;
    };
    for (MeshRenderer* mr : scene.FindObjectsOfType<MeshRenderer>()) {
        if (!mr->enabled()) continue;
        auto* mf = mr->GetComponent<MeshFilter>();
        if (!mf || !mf->mesh) continue;
        GpuMesh* gm = device.Upload(mf->mesh);
        if (!gm) continue;
        const Matrix4& model = mr->transform()->localToWorldMatrix();
        const Bounds& lb = mf->mesh->bounds;
        const Vector3 wc = Vector3(model * Vector4(lb.center, 1.f));
        const Vector3 ls = mr->transform()->lossyScale();
        // The length of the scaled extents bounds the box however it is rotated; extents (1, 2, 2)
        // at scale 1 give 3.
        const float radius = glm::length(lb.extents * glm::abs(ls));
        const bool onScreen = visible(wc, radius);
        // The extra 20% keeps casters just past the shadow distance: a setting of 50 accepts
        // centres up to 60 away.
        const bool nearShadow = glm::length(wc - f.camPos) < settings.shadowDistance * 1.2f;
        if (!onScreen && !(mr->castShadows && nearShadow)) continue;
        bool opaque = false;
        for (int s = 0; s < static_cast<int>(gm->submeshes.size()); ++s) {
            if (mr->sharedMaterials.empty()) break;
            // Sub-meshes beyond the material list reuse its last entry: two materials on four
            // sub-meshes give slots 0, 1, 1, 1. The empty check above keeps size() - 1 from
            // wrapping.
            const size_t slot = std::min(static_cast<size_t>(s), mr->sharedMaterials.size() - 1);
            const Material* mat = mr->sharedMaterials[slot].get();
            if (!mat) continue;
            const std::string canon = ProceduralTextures::Canonical(mat->texture);
            const bool trans =
                mat->renderQueue >= 3000 || mat->color.a < 0.999f || IsTransparentTexture(canon);
            if (trans) {
                if (onScreen)
                    f.transparent.push_back(
                        {gm, s, mat, {model, Vector4(1.f)}, glm::length(wc - f.camPos), mr->receiveShadows});
                continue;
            }
            // Set before the on-screen test, so a caster outside the view still reaches the shadow
            // group below.
            opaque = true;
            if (!onScreen) continue;
            // Materials are compared by address, so equal copies do not share a draw. Both shadow
            // flags are in the key because a group has a single value for each.
            auto key = std::make_tuple(mf->mesh->id, s, mat, mr->castShadows, mr->receiveShadows);
            DrawGroup& g = f.groups[key];
            g.mesh = gm;
            g.submesh = s;
            g.material = mat;
            g.castShadows = mr->castShadows;
            g.receiveShadows = mr->receiveShadows;
            g.instances.push_back({model, Vector4(1.f)});
        }
        // Added once per renderer, not per sub-mesh, since the shadow draw covers the whole mesh.
        // A renderer with only transparent sub-meshes casts nothing.
        if (opaque && mr->castShadows) {
            ShadowGroup& sg = f.shadowGroups[mf->mesh->id];
            sg.mesh = gm;
            sg.instances.push_back({model, Vector4(1.f)});
        }
    }
}

}  // namespace

FrameData GatherFrame(Scene& scene, RenderDevice& device, const RenderSettings& settings, int width,
                      int height) {
    FrameData f;
    f.width = width;
    f.height = height;
    GatherView(Camera::main(), f);
    if (!f.hasCamera) return f;
    GatherLights(settings, f);
    if (settings.drawMeshes) GatherMeshes(scene, device, settings, f);
    if (settings.drawTerrain)
        for (const Terrain* t : Terrain::activeTerrains())
            if (t->isActiveAndEnabled() && t->terrainData) {
                // The frame stores pointers to the device's terrain mesh and tree lists, not
                // copies, so those must stay in place until the frame is drawn.
                TerrainCache& c = device.TerrainOf(t);
                f.terrains.push_back(
                    {t, &device.TerrainMesh(c, settings.terrainStep), &device.Trees(c, settings.treeStride)});
            }
    if (settings.drawParticles) BuildParticleQuads(device, f, settings);
    return f;
}

}  // namespace demolab
