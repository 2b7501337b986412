#pragma once
// The scene's fire settings, shared by every burning object: the flame effect templates and the
// parents their copies go under, the fire trigger and sound templates, the wind sampler, the fire
// shader and the other shaders that can burn, the wood materials swapped onto burning and burnt
// wood, and the global rates. It can pause and resume all fire at once.
#include <string>
#include <vector>

#include "fire/FireVFXVariant.h"
#include "fire/ShaderCompatibilitySO.h"
#include "platform/core/Component.h"
#include "platform/core/Graphics.h"
#include "platform/core/Object.h"

namespace demolab {

class FlameCollisionCallbacks;
class ParticleSystem;
class GameObject;
class Transform;
class WindRetrieve;

// The nine flame effect templates, one per variant.
struct FlameVariantTemplates {
    Ref<GameObject> fireBoxTemplate;                       // LegacyOriginal
    Ref<GameObject> fireBoxLWVariantTemplate;              // LegacyLightweight
    Ref<GameObject> fireBoxLWTexturedVariantTemplate;      // Lively
    Ref<GameObject> fireBoxWildVariantTemplate;            // Wild
    Ref<GameObject> fireBoxGentleVariantTemplate;          // Gentle
    Ref<GameObject> fireBoxGentleStylizedVariantTemplate;  // Simple
    Ref<GameObject> fireBoxOldSchoolVariantTemplate;       // OldSchool
    Ref<GameObject> onlySmokeVariantTemplate;              // OnlySmoke
    Ref<GameObject> fireBoxCustomVariantTemplate;          // Custom and anything outside 0..7
};

class FlameEngine : public Component {
    DEMOLAB_COMPONENT(FlameEngine)
  public:
    // The registered fire engine; the newest one created wins. Lookup() also finds one that has
    // not woken yet.
    static FlameEngine* instance;
    static FlameEngine* Lookup();

    Ref<Transform> fireParent;         // parent of every flame effect
    Ref<Transform> triggerParent;      // parent of every fire trigger; inactive while paused
    Ref<Transform> runTimeTreeParent;  // parent of the burnable copies of terrain trees
    FlameVariantTemplates flameVariantTemplates;
    FireVFXVariant fireVFXVariant = FireVFXVariant::Wild;
    Ref<GameObject> fireTriggerTemplate;
    Ref<GameObject> defaultFireSFX;  // a sound source among its children
    Ref<WindRetrieve> flameWindRetriever;
    std::string flameableShader;  // name of the fire system's own material shader
    std::vector<ShaderCompatibilityPtr> compatibleShaders;
    bool fireOnStart = false;
    bool shaderAnimation = false;  // copied into fragments made flammable by the blasts
    MaterialPtr burntWoodMat;
    MaterialPtr burningWoodMat;
    float globalFireVFXMultiplier = 1.f;              // 0: no box flames are made or driven, sounds remain
    float FlameTriggerCollisionCheckFrequency = 5.f;  // overlap checks per second of each trigger
    bool enableOnTouchChecks = false;
    bool modifyFlamesOnRuntime = true;  // re-send effect constants and material set-up each frame
    float flameLodCullDistance = 100.f;
    float flameLodStartToFadePercentage = 0.2f;
    bool pause = false;
    std::vector<FlameCollisionCallbacks*> flameCollisionCallbacks;  // cache, built on first request

    GameObject* GetFireVFX(FireVFXVariant overrideVariant, bool useOverride) const;
    GameObject* GetFireVFX(FireVFXVariant variant) const;
    GameObject* GetFireVFX() const { return GetFireVFX(fireVFXVariant); }
    const std::vector<ShaderCompatibilityPtr>& GetCompatibleShaders() const { return compatibleShaders; }
    const std::vector<FlameCollisionCallbacks*>& GetCollisionCallbacks();
    // The first compatibility asset that matches the material, or null.
    const ShaderCompatibilitySO* FindCompatible(const Material& mat) const {
        return FindCompatibleShader(compatibleShaders, mat);
    }
    bool IsFlameableShader(const Material& mat) const {
        return !flameableShader.empty() && mat.shader == flameableShader;
    }

    void PauseFlames();
    void ResumeFlames();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    bool callbacksBuilt_ = false;
    std::vector<Ref<ParticleSystem>> pausedSystems_;
    void SetEffectsPaused(bool paused);
};

// The settings controls' entry points for the fire options.
class ConfigBehaviour : public Component {
    DEMOLAB_COMPONENT(ConfigBehaviour)
  public:
    static void SetFlamesParticlesMultiplier(float val);
    static void UseFlammableShaderAnimation(bool val);
    static void SetLoweredGraphics(bool isLowered);
};

}  // namespace demolab
