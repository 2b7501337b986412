#pragma once
// Burnable component. Fire sources add ignition progress at a world point; once it reaches
// ignitionTime the object catches fire there and makes one flame effect, one fire sound and one
// fire trigger per burnable box, while a fire front spreads from the origin at fireCrawlSpeed and
// the burn timer runs through the burning and fading phases to burn-out. It can be put out piece
// by piece (a put-out area that grows and creeps back), re-lit by its re-ignition rule, reset,
// and it animates its own materials while it burns.
//
// The operations live in four files: FlammableObject.cpp (set-up, ignition, spread, burn-out),
// FlammableExtinguish.cpp (putting out, re-ignition, reset, removal), FlammableEffects.cpp
// (flames, sounds, lights) and FlammableMaterials.cpp (material animation).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fire/FireVFXVariant.h"
#include "platform/core/Component.h"
#include "platform/core/Graphics.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/vfx/FlameContract.h"

namespace demolab {

class AudioSource;
class BoxCollider;
class FireTrigger;
class FlameEngine;
class FlameEventInvoker;
class GameObject;
class Light;
class MeshFilter;
class MeshRenderer;
class Transform;
class VisualEffect;

enum class ReIgnitable : int32_t { No = 0, Only_After_Extinguish = 1, Always = 2 };
enum class CalculationArea : int32_t { None = 0, Object = 1, Vegetation = 2 };

// Saved look of one material before its first fire, for the reset.
struct MatProps {
    Ref<MeshRenderer> renderer;
    std::weak_ptr<Material> material;   // tells a live key from a reused address
    std::string originalMainColorName;  // empty: none saved
    Color originalMainColor{};
    std::string originalEmissionColorName;
    Color originalEmissionColor{};
    std::map<std::string, float> originalNameFloatPairs;
};

class FlammableObject : public Component {
    DEMOLAB_COMPONENT(FlammableObject)
  public:
    // ---- settings
    float maxSpread = 10000.f;   // fire front radius where growth and per-frame updates stop
    float fireCrawlSpeed = 1.f;  // growth of the fire front, units per second
    bool overrideFireVFX = false;
    FireVFXVariant overrideVFXVariant = FireVFXVariant::Wild;
    Color fireColor{0.7490196f, 0.65882355f, 0.f, 1.f};
    float colorIntensityMultiplier = 3.f;
    float fireColorBlend = 0.1f;
    float flameLength = 2.f;
    Color smokeColor{0.18039216f, 0.18039216f, 0.18039216f, 1.f};
    float smokeColorIntensity = 10.f;
    float smokeAlpha = 0.7f;
    float smokeVFXMultiplier = 0.5f;
    float smokeParticleSize = 1.f;
    float embersVFXMultiplier = 1.f;
    float embersBurstVFXMultiplier = 1.f;
    Vector2 embersBurstDelayMinMax{4.f, 6.f};
    float embersParticleSize = 1.f;
    bool enableMaterialAnimation = true;  // off: the burning-wood material is swapped in instead
    Color shaderEmissionColor{0.94509804f, 0.4745098f, 0.043137256f, 1.f};
    Color shaderBurntColor{0.09f, 0.075f, 0.07f, 1.f};
    float shaderToBurntInterpolateSpeed = 1.f;
    float shaderEmissionMultiplier = 1.f;
    float achieveMaxBrightness_s = 20.f;  // seconds until animated materials glow fully
    float shaderColorNoise = 0.05f;
    float shaderColorNoiseSpeed = 1.f;
    Vector3 flameCatchAreaAddition{0.5f, 0.5f, 0.5f};  // added to a box's world size for its trigger
    bool setThisOnFireOnStart = false;
    float fireSpread = 0.f;   // radius of the fire front, world units
    float onFireTimer = 0.f;  // seconds burning
    float burnOutStart_s = 30.f;
    float burnOutLength_s = 10.f;
    ReIgnitable isReignitable = ReIgnitable::No;
    bool deleteAfterBurnout = false;  // destroy the object when the fading phase begins
    bool useMeshFire = false;         // small flames on random mesh points instead of one per box
    float meshFireCount = 10.f;
    std::vector<Ref<MeshFilter>> meshFireMeshFilters;
    CalculationArea calculateFlammationAreaFromMesh = CalculationArea::None;
    bool affectedByWind = true;
    float ignitionTime = 0.f;  // ignition progress needed to catch fire
    float flameEnvironmentalSpeed = 1.f;
    float flameLiveliness = 1.f;
    float windForceMultiplier = 1.f;
    float flameLivelinessSpeed = 1.f;
    float flameParticleSize = 1.f;
    Vector2 flameBurstDelayMinMax{0.f, 0.f};
    Vector2 flameAreaNoiseMinMaxMultiplier{0.9f, 1.1f};
    float flameVFXMultiplier = 1.f;

    // ---- the last settings, then run-time state
    bool onFire = false;  // burning or fading
    std::vector<Ref<BoxCollider>> flammableColliders;
    std::vector<int32_t> flammableMaterialIndexes;  // animated slots; empty: every slot
    bool useFireSFX = true;
    Ref<GameObject> customFireSFX;
    Ref<Transform> customFireOriginOnStart;
    std::vector<Ref<Light>> flameLights;
    float fullExtinguishToughness = 0.7f;
    float backSpreadCoolDown_s = 5.f;
    std::vector<Ref<VisualEffect>> fires;
    std::vector<Ref<FireTrigger>> fireTriggers;
    std::vector<Ref<AudioSource>> fireSFX;
    Ref<FlameEventInvoker> flameEventInvoker;
    float approxSize = 5.f;
    float currentIgnitionProgress_s = 0.f;
    float currentIgnitionCoolingCooldown_s = 0.f;
    float ignitionCoolingCooldown_s = 1.f;
    bool reIgnited = false;
    Vector3 _fireOriginLocal{0.f};
    float putOutRadius = 0.f;       // below 0.05: no put-out area
    Vector3 putOutAreaCenter{0.f};  // local space
    float curBackSpreadCoolDown_s = 0.f;
    Ref<AudioSource> curAudio;
    bool extinguished = false;
    bool firstSetup = false;
    bool burntOut = false;
    bool materialsInited = false;
    std::map<const Material*, MatProps> originalMaterialValues;
    Ref<GameObject> fireSFXobj;
    bool matBurnt = false;

    // ---- ignition and state (FlammableObject.cpp)
    void TryToSetOnFire(const Vector3& fireOrigin, float ignitePower);
    void TryToSetOnFireIgniteProgressIncrease(const Vector3& fireOrigin, float addToIgniteProgress);
    void SetOnFireFromCenter();
    float GetBurnState() const;
    bool hasBurnedOut() const;
    Vector3 GetFireOrigin() const;
    float GetCurrentIgnitionProgress() const { return currentIgnitionProgress_s; }
    float GetObjectApproxSize() const { return approxSize; }
    bool IsReignitable() const;
    // Burning phase: lit and the timer not past the burn-out start.
    bool IsBurningPhase() const { return onFire && onFireTimer <= burnOutStart_s; }
    void SeparateVFX();

    // ---- extinguishing, reset (FlammableExtinguish.cpp)
    void IncrementalExtinguish(const Vector3& position, float startRadius, float radiusIncrement);
    bool IsExtinguished() const { return extinguished; }
    float GetPutOutRadius() const { return putOutRadius; }
    Vector3 GetPutOutCenter() const;
    void ResetObj();
    void ResetMaterialFromFlame();

    // ---- effects, sounds, lights (FlammableEffects.cpp)
    void SetupFireConstants(VisualEffect* fireEffect) const;
    void UpdateVFX();
    void UpdateSFX(size_t i, float curVolume);
    void SetupSFX(const Vector3& position, Transform* parent);
    void UpdateLights();

    // ---- material animation (FlammableMaterials.cpp)
    void SetupShaders();
    void UpdateShaders();
    void SaveOriginalMaterialShaderProperties();
    void SetupFlameShader(Material& mat) const;
    void KeywordsEnableCompatibleShaders(Material& mat) const;
    void UpdateFlameShader(Material& mat, MeshRenderer& rend);
    void UpdateCompatibleShaders(Material& mat, MeshRenderer& rend);
    void UpdateSupportedThirdPartyShaders(Material& mat, MeshRenderer& rend) {
        UpdateCompatibleShaders(mat, rend);
    }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Objects alive and lit, for counters.
    static const std::vector<FlammableObject*>& all();

  private:
    void StartUp();
    void GenerateBurnableBox();
    void CatchFire(const Vector3& fireOrigin);
    void SetBoxesOnFire();
    void PlaceMeshFlames();
    void CreateTrigger(BoxCollider* box);
    VisualEffect* CreateBoxEffect(BoxCollider* box);
    void RemovalCheck();
    void DestroyEffectsAndTriggers();
    // Materials of this object's renderers in animation order: (renderer, slot, material).
    template <class F>
    void ForEachMaterial(bool selectedOnly, F&& f);
    float Noise(float x) const;  // the colour noise factor k(x)
    float FireVolume(float v) const;

    float FXvolume = 0.15f;
    bool registered_ = false;
    // Direct slots of the effects in fires, by index; each re-resolves when its entry changes.
    std::vector<FlameSlots> fireSlots_;
};

}  // namespace demolab
