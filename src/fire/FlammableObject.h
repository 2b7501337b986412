#pragma once
// Burnable component of wooden blocks and fragments: its settings and fire state. The blast and
// break-up code tunes the settings before ignition and reads the state when a block breaks.
// Ignition, spread, burn-out and effects are the fire simulation's; until it is in place an object
// that has this component simply never catches fire.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace demolab {

class BoxCollider;
class Light;
class MeshFilter;
class VisualEffect;
class AudioSource;
class GameObject;
class Transform;

enum class ReIgnitable : int32_t { No = 0, Only_After_Extinguish = 1, Always = 2 };
enum class CalculationArea : int32_t { None = 0, Object = 1, Vegetation = 2 };

class FlammableObject : public Component {
    DEMOLAB_COMPONENT(FlammableObject)
  public:
    // Settings.
    float maxSpread = 10000.f;
    float fireCrawlSpeed = 1.f;
    bool overrideFireVFX = false;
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
    bool enableMaterialAnimation = true;
    Color shaderEmissionColor{0.94509804f, 0.4745098f, 0.043137256f, 1.f};
    float shaderEmissionMultiplier = 1.f;
    float achieveMaxBrightness_s = 20.f;
    float shaderColorNoise = 0.05f;
    float shaderColorNoiseSpeed = 1.f;
    Vector3 flameCatchAreaAddition{0.5f, 0.5f, 0.5f};
    bool setThisOnFireOnStart = false;
    float fireSpread = 0.f;   // radius of the fire front, world units
    float onFireTimer = 0.f;  // seconds burning
    float burnOutStart_s = 30.f;
    float burnOutLength_s = 10.f;
    ReIgnitable isReignitable = ReIgnitable::No;
    bool deleteAfterBurnout = false;
    bool useMeshFire = false;
    float meshFireCount = 10.f;
    std::vector<Ref<MeshFilter>> meshFireMeshFilters;
    CalculationArea calculateFlammationAreaFromMesh = CalculationArea::None;
    bool affectedByWind = true;
    float ignitionTime = 0.f;
    float flameEnvironmentalSpeed = 1.f;
    float flameLiveliness = 1.f;
    float windForceMultiplier = 1.f;
    float flameLivelinessSpeed = 1.f;
    float flameParticleSize = 1.f;
    Vector2 flameBurstDelayMinMax{0.f, 0.f};
    Vector2 flameAreaNoiseMinMaxMultiplier{0.9f, 1.1f};
    float flameVFXMultiplier = 1.f;

    // State (and the last settings).
    bool onFire = false;
    std::vector<Ref<BoxCollider>> flammableColliders;
    std::vector<int32_t> flammableMaterialIndexes;
    bool useFireSFX = true;
    Ref<GameObject> customFireSFX;
    Ref<Transform> customFireOriginOnStart;
    std::vector<Ref<Light>> flameLights;
    float fullExtinguishToughness = 0.7f;
    float backSpreadCoolDown_s = 5.f;
    std::vector<Ref<VisualEffect>> fires;
    std::vector<Ref<AudioSource>> fireSFX;
    float approxSize = 5.f;
    float currentIgnitionProgress_s = 0.f;
    float currentIgnitionCoolingCooldown_s = 0.f;
    float ignitionCoolingCooldown_s = 1.f;
    bool reIgnited = false;
    Vector3 _fireOriginLocal{0.f};
    float putOutRadius = 0.f;
    Vector3 putOutAreaCenter{0.f};
    float curBackSpreadCoolDown_s = 0.f;
    Ref<AudioSource> curAudio;
    bool extinguished = false;
    bool firstSetup = false;
    bool burntOut = false;
    bool materialsInited = false;
    Ref<GameObject> fireSFXobj;
    bool matBurnt = false;

    // onFireTimer / (burnOutStart_s + burnOutLength_s).
    float GetBurnState() const;
    bool hasBurnedOut() const;
    float GetCurrentIgnitionProgress() const { return currentIgnitionProgress_s; }
    float GetObjectApproxSize() const { return approxSize; }

    // Fire simulation entry points used by blocks and fragments.
    void SetOnFireFromCenter();
    void SeparateVFX();
    void UpdateShaders();
};

}  // namespace demolab
