#include "fire/FireContent.h"

#include "fire/FireTrigger.h"
#include "fire/FlameEngine.h"
#include "fire/FlameTemplates.h"
#include "fire/FlammableObject.h"
#include "fire/ShaderLookup.h"
#include "fire/WindRetrieve.h"
#include "platform/audio/AudioLibrary.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/terrain/TerrainData.h"
#include "platform/vfx/ParticleSystem.h"

namespace demolab {

namespace {

constexpr int kUiLayer = layers::kUi;
// Fire reaches everything but the interface and objects being dissolved away.
constexpr int kFireTriggerMask =
    kAllLayers & ~LayerMask::Only(kUiLayer) & ~LayerMask::Only(kIgnoreRaycastLayer);

// Fire sounds: heard from a few metres, gone at the edge of a village.
constexpr float kFireSoundMinDistance = 2.f;
constexpr float kFireSoundMaxDistance = 45.f;

// Trees burn long and catch slowly: a tree is a big object that needs a proper fire.
constexpr float kTreeBurnOutStart_s = 16.f;
constexpr float kTreeBurnOutLength_s = 9.f;
constexpr float kTreeCrawlSpeed = 0.9f;
constexpr float kTreeIgnitionTime = 1.2f;
// A burning crown glows a deep ember red under its flames, still shaded by the sun: the bright
// orange of a plank's fire front made every burning tree a flat orange blob.
constexpr Color kTreeEmberColor{0.62f, 0.2f, 0.05f, 1.f};
constexpr float kTreeEmberEmission = 0.4f;

GameObject* Holder(const char* name, Transform* parent) {
    GameObject* go = GameObject::Create(name, parent);
    go->SetTemplate(true);
    return go;
}

ShaderCompatibilityPtr LitCompatibility() {
    // Stone, metal and glass never burn, but the grey inner faces of wood fragments are "Lit":
    // they blend toward the fire colour, lose their sheen and blacken.
    auto a = std::make_shared<ShaderCompatibilitySO>();
    a->ShaderName = kLitShaderName;
    a->ShaderMainColorPropertyName = "_MainColor";
    a->ShaderEmissionColorPropertyName = "_EmissionColor";
    a->onFireStartEnableKeywords = {"_EMISSION"};
    a->onFireStartEnableIlluminationFlag = {MaterialGlobalIlluminationFlags::RealtimeEmissive};
    a->onFireChangeProperties = {{"Shininess", 2.f, 6.f}, {"Charred_wood_blend", 1.f, 0.25f}};
    a->onBurnoutChangeProperties = {{"Charred_wood_blend", 0.f, 1.f}};
    a->onTouchChangeProperties = {{"Charred_wood_blend", 0.6f, 0.1f}};
    return a;
}

ShaderCompatibilityPtr TreeCompatibility(const char* shader, float charSpeed) {
    // Bark and leaves glow while the tree burns and char toward black.
    auto a = std::make_shared<ShaderCompatibilitySO>();
    a->ShaderName = shader;
    a->ShaderMainColorPropertyName = "_MainColor";
    a->ShaderEmissionColorPropertyName = "_EmissionColor";
    a->onFireChangeProperties = {{"Charred_wood_blend", 1.f, charSpeed}, {"Shininess", 3.f, 4.f}};
    a->onBurnoutChangeProperties = {{"Charred_wood_blend", 0.f, 1.f}};
    a->onTouchChangeProperties = {{"Charred_wood_blend", 0.5f, 0.05f}};
    return a;
}

}  // namespace

MaterialPtr FireContent::MakeBurntWood() {
    auto m = std::make_shared<Material>("BurntWood", kFlammableShaderName);
    m->texture = "BurntWood";
    m->color = {0.9f, 0.88f, 0.86f, 1.f};
    m->SetFloat("Shininess", 3.f);
    return m;
}

MaterialPtr FireContent::MakeBurningWood() {
    // The look of a burning plank when material animation is off: charred and glowing all over.
    auto m = std::make_shared<Material>("BurningWood", kFlammableShaderName);
    m->texture = "BurningWood";
    m->SetFloat("Fire_bright", 0.75f);
    m->SetFloat("Charred_wood_blend", 0.45f);
    m->SetColor("Fire_color", {1.f, 0.42f, 0.1f, 1.f});
    m->SetFloat("Voronoi_move", 1.f);
    return m;
}

void FireContent::Build(FlameEngine& fe) {
    if (built_) return;
    built_ = true;
    Transform* root = transform();

    GameObject* flames = Holder("FlameTemplates", root);
    FlameVariantTemplates& t = fe.flameVariantTemplates;
    t.fireBoxTemplate = BuildFlameTemplate(FireVFXVariant::LegacyOriginal, flames->transform());
    t.fireBoxLWVariantTemplate = BuildFlameTemplate(FireVFXVariant::LegacyLightweight, flames->transform());
    t.fireBoxLWTexturedVariantTemplate = BuildFlameTemplate(FireVFXVariant::Lively, flames->transform());
    t.fireBoxWildVariantTemplate = BuildFlameTemplate(FireVFXVariant::Wild, flames->transform());
    t.fireBoxGentleVariantTemplate = BuildFlameTemplate(FireVFXVariant::Gentle, flames->transform());
    t.fireBoxGentleStylizedVariantTemplate = BuildFlameTemplate(FireVFXVariant::Simple, flames->transform());
    t.fireBoxOldSchoolVariantTemplate = BuildFlameTemplate(FireVFXVariant::OldSchool, flames->transform());
    t.onlySmokeVariantTemplate = BuildFlameTemplate(FireVFXVariant::OnlySmoke, flames->transform());
    t.fireBoxCustomVariantTemplate = BuildFlameTemplate(FireVFXVariant::Custom, flames->transform());

    GameObject* trigger = Holder("FireTrigger", root);
    trigger->AddComponent<FireTrigger>()->mask = kFireTriggerMask;
    fe.fireTriggerTemplate = trigger;

    GameObject* sound = Holder("FireSound", root);
    GameObject* source = GameObject::Create("Crackle", sound->transform());
    auto* a = source->AddComponent<AudioSource>();
    a->clip = AudioLibrary::Get("fire");
    a->loop = true;
    a->playOnAwake = true;
    a->spatialBlend = 1.f;
    a->minDistance = kFireSoundMinDistance;
    a->maxDistance = kFireSoundMaxDistance;
    a->volume = 0.f;
    fe.defaultFireSFX = sound;

    // The wind sampler is live: one particle the wind zones push every frame.
    GameObject* sampler = GameObject::Create("WindSampler", root);
    auto* ps = sampler->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->rateOverTime = 0.f;
    ps->windMultiplier = 1.f;
    ps->texture = "";
    fe.flameWindRetriever = sampler->AddComponent<WindRetrieve>();

    fe.flameableShader = kFlammableShaderName;
    fe.compatibleShaders = {LitCompatibility(), TreeCompatibility(kBarkShaderName, 0.12f),
                            TreeCompatibility(kFoliageShaderName, 0.2f)};
    fe.burntWoodMat = MakeBurntWood();
    fe.burningWoodMat = MakeBurningWood();
}

void FireContent::GiveTreesTemplates(TerrainData& data) {
    GameObject* trees = Holder("BurnableTrees", transform());
    for (TreePrototype& proto : data.treePrototypes) {
        if (proto.prefab) continue;
        GameObject* tree = GameObject::Create(proto.name, trees->transform());
        auto part = [&](const char* name, const MeshPtr& mesh, const MaterialPtr& mat) {
            if (!mesh) return;
            GameObject* go = GameObject::Create(name, tree->transform());
            go->AddComponent<MeshFilter>()->mesh = mesh;
            go->AddComponent<MeshRenderer>()->sharedMaterials = {mat};
        };
        part("Trunk", proto.trunkMesh, proto.trunkMaterial);
        part("Crown", proto.crownMesh, proto.crownMaterial);
        auto* f = tree->AddComponent<FlammableObject>();
        f->calculateFlammationAreaFromMesh = CalculationArea::Object;
        f->burnOutStart_s = kTreeBurnOutStart_s;
        f->burnOutLength_s = kTreeBurnOutLength_s;
        f->fireCrawlSpeed = kTreeCrawlSpeed;
        f->ignitionTime = kTreeIgnitionTime;
        f->isReignitable = ReIgnitable::No;
        f->flameLength = 3.f;
        f->smokeAlpha = 0.5f;
        f->smokeVFXMultiplier = 0.8f;
        f->embersVFXMultiplier = 1.5f;
        f->achieveMaxBrightness_s = 8.f;
        f->shaderEmissionColor = kTreeEmberColor;
        f->shaderEmissionMultiplier = kTreeEmberEmission;
        f->flameCatchAreaAddition = {1.f, 1.f, 1.f};
        proto.prefab = tree;
    }
}

}  // namespace demolab
