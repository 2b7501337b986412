#pragma once
// Render-side scene data that game code reads and writes: materials, mesh filters and renderers,
// cameras and lights. The renderer (platform/render) draws from these; without a window they
// exist and work the same, only nothing is drawn.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Mesh.h"

namespace demolab {

// A material: a shader name plus named float, colour and vector properties and keywords.
// Shared by reference; MeshRenderer::material() gives a renderer its own copy on first use.
class Material {
  public:
    explicit Material(std::string name = "Material", std::string shader = "Lit");
    std::string name;
    std::string shader;
    std::string texture;  // name of a procedural texture, empty for none
    Color color{1, 1, 1, 1};
    int renderQueue = 2000;  // 3000 and above: transparent

    void SetFloat(const std::string& prop, float v) {
        floats_[prop] = v;
        ++version_;
    }
    float GetFloat(const std::string& prop, float fallback = 0.f) const;
    bool HasProperty(const std::string& prop) const;
    void SetColor(const std::string& prop, const Color& c) {
        colors_[prop] = c;
        ++version_;
    }
    Color GetColor(const std::string& prop, const Color& fallback = {}) const;
    void SetVector(const std::string& prop, const Vector4& v) {
        vectors_[prop] = v;
        ++version_;
    }
    Vector4 GetVector(const std::string& prop, const Vector4& fallback = Vector4(0.f)) const;
    void EnableKeyword(const std::string& k);
    void DisableKeyword(const std::string& k);
    bool IsKeywordEnabled(const std::string& k) const;
    const std::vector<std::string>& keywords() const { return keywords_; }
    const std::map<std::string, float>& floats() const { return floats_; }
    const std::map<std::string, Color>& colors() const { return colors_; }
    const std::map<std::string, Vector4>& vectors() const { return vectors_; }

    uint64_t version() const { return version_; }  // bumps on change, for GPU caches

    // The two looks authored content builds most: a lit surface with a procedural texture, and a
    // glowing one.
    static std::shared_ptr<Material> Textured(const char* name, const char* texture, const Color& c);
    static std::shared_ptr<Material> Emissive(const char* name, const Color& c, const Color& emission);

    // Global shader vectors (wind and the like), read by every material's shader.
    static void SetGlobalVector(const std::string& name, const Vector4& v);
    static Vector4 GetGlobalVector(const std::string& name);
    static const std::map<std::string, Vector4>& globalVectors();

  private:
    std::map<std::string, float> floats_;
    std::map<std::string, Color> colors_;
    std::map<std::string, Vector4> vectors_;
    std::vector<std::string> keywords_;
    uint64_t version_ = 0;
};

using MaterialPtr = std::shared_ptr<Material>;

class MeshFilter final : public Component {
    DEMOLAB_COMPONENT(MeshFilter)
  public:
    MeshPtr mesh;
};

class MeshRenderer final : public Component {
    DEMOLAB_COMPONENT(MeshRenderer)
  public:
    // One material per sub-mesh slot.
    std::vector<MaterialPtr> sharedMaterials;
    bool castShadows = true;
    bool receiveShadows = true;

    MaterialPtr sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0]; }
    void SetSharedMaterial(MaterialPtr m);
    // This renderer's own copy of slot 0 (made on first call), so changes touch nothing else.
    MaterialPtr material();
    std::vector<MaterialPtr> materials();  // own copies of every slot
    Bounds bounds() const;                 // world bounds of the mesh
};

class Camera final : public Component {
    DEMOLAB_COMPONENT(Camera)
  public:
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    Color backgroundColor{0.45f, 0.62f, 0.85f, 1};
    int depth = 0;  // the highest enabled camera draws

    static Camera* main();  // the enabled camera with the highest depth
    Matrix4 projectionMatrix(float aspect) const;
    Matrix4 viewMatrix() const;
    // Ray through a point in viewport coordinates (0..1, origin bottom-left).
    void ViewportPointToRay(float vx, float vy, float aspect, Vector3& origin, Vector3& direction) const;

    void OnEnable() override;
    void OnDisable() override;
};

enum class LightType { Directional, Point };

class Light final : public Component {
    DEMOLAB_COMPONENT(Light)
  public:
    LightType type = LightType::Point;
    Color color{1, 1, 1, 1};
    float intensity = 1.f;
    float range = 10.f;
    bool shadows = false;

    void OnEnable() override;
    void OnDisable() override;
    static const std::vector<Light*>& active();
};

}  // namespace demolab
