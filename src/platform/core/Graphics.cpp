/*
 * Stores material properties by name, gives renderers their own material copies, and computes
 * camera matrices and picking rays. Cameras and lights add themselves to process-wide lists when
 * enabled and leave them when disabled; Camera::main() and Light::active() read those lists, so
 * the enable and disable calls must stay paired. Global shader vectors live in a similar shared
 * map. None of this shared state is locked.
 */
#include "platform/core/Graphics.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"

namespace demolab {
namespace {
// A function-local static is built on first call, so use from another file's static initialisation
// still finds a constructed map. The camera and light lists below rely on the same thing.
std::map<std::string, Vector4>& Globals() {
    static std::map<std::string, Vector4> g;
    return g;
}
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> c;
    return c;
}
std::vector<Light*>& Lights() {
    static std::vector<Light*> l;
    return l;
}
}  // namespace

Material::Material(std::string n, std::string s) : name(std::move(n)), shader(std::move(s)) {}

std::shared_ptr<Material> Material::Textured(const char* name, const char* texture, const Color& c) {
    auto mat = std::make_shared<Material>(name);
    mat->texture = texture;
    mat->color = c;
    return mat;
}

std::shared_ptr<Material> Material::Emissive(const char* name, const Color& c, const Color& emission) {
    auto mat = std::make_shared<Material>(name);
    mat->color = c;
    mat->SetColor("_EmissionColor", emission);
    return mat;
}

float Material::GetFloat(const std::string& p, float fallback) const {
    auto it = floats_.find(p);
    return it == floats_.end() ? fallback : it->second;
}
bool Material::HasProperty(const std::string& p) const {
    return floats_.count(p) || colors_.count(p) || vectors_.count(p);
}
Color Material::GetColor(const std::string& p, const Color& fallback) const {
    auto it = colors_.find(p);
    return it == colors_.end() ? fallback : it->second;
}
Vector4 Material::GetVector(const std::string& p, const Vector4& fallback) const {
    auto it = vectors_.find(p);
    return it == vectors_.end() ? fallback : it->second;
}
// The check keeps each keyword in the list once. The version goes up even when the keyword was
// already enabled.
void Material::EnableKeyword(const std::string& k) {
    if (!IsKeywordEnabled(k)) keywords_.push_back(k);
    ++version_;
}
void Material::DisableKeyword(const std::string& k) {
    std::erase(keywords_, k);
    ++version_;
}
bool Material::IsKeywordEnabled(const std::string& k) const {
    return std::find(keywords_.begin(), keywords_.end(), k) != keywords_.end();
}
void Material::SetGlobalVector(const std::string& n, const Vector4& v) {
    Globals()[n] = v;
}
// Looks up with find rather than [], so asking for an unknown name returns zeros without adding an
// entry.
Vector4 Material::GetGlobalVector(const std::string& n) {
    auto it = Globals().find(n);
    return it == Globals().end() ? Vector4(0.f) : it->second;
}
const std::map<std::string, Vector4>& Material::globalVectors() {
    return Globals();
}

void MeshRenderer::SetSharedMaterial(MaterialPtr m) {
    if (sharedMaterials.empty())
        sharedMaterials.push_back(std::move(m));
    else
        sharedMaterials[0] = std::move(m);
}

MaterialPtr MeshRenderer::material() {
    if (sharedMaterials.empty()) sharedMaterials.push_back(std::make_shared<Material>());
    // A copy shared with nobody else is already this renderer's own.
    if (sharedMaterials[0].use_count() > 1)
        sharedMaterials[0] = std::make_shared<Material>(*sharedMaterials[0]);
    return sharedMaterials[0];
}

std::vector<MaterialPtr> MeshRenderer::materials() {
    for (auto& m : sharedMaterials)
        if (m && m.use_count() > 1) m = std::make_shared<Material>(*m);
    return sharedMaterials;
}

// Without a mesh the result is a default Bounds moved to the transform's position.
Bounds MeshRenderer::bounds() const {
    Bounds b;
    auto* mf = GetComponent<MeshFilter>();
    if (!mf || !mf->mesh) {
        b.center = transform()->position();
        return b;
    }
    return TransformBounds(mf->mesh->bounds, transform()->localToWorldMatrix());
}

// The strict comparison lets the camera enabled first win a tie: depths 0, 5, 5 in list order pick
// the first 5. Returns null when no camera is active.
Camera* Camera::main() {
    Camera* best = nullptr;
    for (Camera* c : Cameras())
        if (c->isActiveAndEnabled() && (!best || c->depth > best->depth)) best = c;
    return best;
}
void Camera::OnEnable() {
    Cameras().push_back(this);
}
void Camera::OnDisable() {
    // The list holds raw pointers it does not own, so a camera must be removed before it is
    // destroyed.
    std::erase(Cameras(), this);
}

Matrix4 Camera::projectionMatrix(float aspect) const {
    return glm::perspectiveRH_NO(glm::radians(fieldOfView), aspect, nearClipPlane, farClipPlane);
}

Matrix4 Camera::viewMatrix() const {
    // The world is authored left-handed (x right, y up, z forward, as the editor shows it); GL's view
    // space is right-handed, so x is mirrored and the renderer treats clockwise triangles as front.
    const Transform* t = transform();
    // Facing +z with y up, lookAtRH puts world +x at view -x; the mirror, applied last, brings it
    // back to the right of the screen.
    return glm::scale(Matrix4(1.f), Vector3(-1.f, 1.f, 1.f)) *
           glm::lookAtRH(t->position(), t->position() + t->forward(), t->up());
}

void Camera::ViewportPointToRay(float vx, float vy, float aspect, Vector3& origin, Vector3& direction) const {
    const Transform* t = transform();
    // Half the view's height at distance 1. With a 60 degree field of view this is about 0.577, so
    // at aspect 2, vx = 1 gives x of about 1.155 and vx = 0.5 gives 0.
    const float th = std::tan(glm::radians(fieldOfView) * 0.5f);
    const float x = (vx * 2.f - 1.f) * th * aspect;
    const float y = (vy * 2.f - 1.f) * th;
    origin = t->position();
    // Through the inverse view, so the centre ray is forward().
    const Matrix4 inv = glm::inverse(viewMatrix());
    // View space looks down -z, hence -1; the w of 0 below keeps the camera's position out of the
    // direction.
    Vector3 dirView(x, y, -1.f);
    direction = glm::normalize(Vector3(inv * Vector4(dirView, 0.f)));
}

void Light::OnEnable() {
    Lights().push_back(this);
}
void Light::OnDisable() {
    std::erase(Lights(), this);
}
// This is the live list, not a copy: enabling or disabling a light while looping over it
// invalidates the iteration.
const std::vector<Light*>& Light::active() {
    return Lights();
}

}  // namespace demolab
