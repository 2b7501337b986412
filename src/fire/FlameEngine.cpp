/*
 * Keeps one current fire engine within reach of all callers and carries out its shared services:
 * choosing flame templates, gathering the contact callbacks and pausing fire. Lookup returns the
 * registered instance or searches the scene for one, while Awake and OnDestroy keep that
 * registration current. Pausing covers both the particle systems under fireParent and the triggers
 * under triggerParent, and resuming restores them. The settings entry points at the end reach the
 * engine through Lookup.
 */
#include "fire/FlameEngine.h"

#include "fire/FlameCollisionCallbacks.h"
#include "fire/ShaderLookup.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/QualitySettings.h"
#include "platform/vfx/ParticleSystem.h"

namespace demolab {

FlameEngine* FlameEngine::instance = nullptr;

FlameEngine* FlameEngine::Lookup() {
    if (instance) return instance;
    // Every flammable object asks each frame; a scene without a fire engine must not be searched
    // once per asker, so a miss is remembered for the rest of the frame.
    static int missedFrame = -1;
    // The scene is remembered beside the frame, so a miss in one scene does not block the search
    // of another that becomes current in the same frame.
    static const Scene* missedScene = nullptr;
    Scene* s = Scene::Current();
    if (!s || (missedFrame == Time::frameCount && missedScene == s)) return nullptr;
    instance = s->FindObjectOfType<FlameEngine>(true);
    if (!instance) {
        missedFrame = Time::frameCount;
        missedScene = s;
    }
    return instance;
}

void FlameEngine::Awake() {
    // The newest fire engine wins.
    if (instance && instance != this) Destroy(instance);
    instance = this;
}

// An engine replaced in Awake may be destroyed after its successor has registered; the comparison
// stops it from clearing the new registration.
void FlameEngine::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void FlameEngine::Start() {
    // Assets naming a shader the renderer does not have are dropped; an asset with neither a
    // check property nor a shader name stays and matches only shaderless materials.
    for (size_t i = 0; i < compatibleShaders.size();) {
        // After an erase the next asset has moved into slot i, so i advances only when an asset is
        // kept.
        const ShaderCompatibilityPtr& a = compatibleShaders[i];
        if (!a || (!a->ShaderName.empty() && !ShaderLookup::Exists(a->ShaderName)))
            compatibleShaders.erase(compatibleShaders.begin() + static_cast<long>(i));
        else
            ++i;
    }
}

GameObject* FlameEngine::GetFireVFX(FireVFXVariant overrideVariant, bool useOverride) const {
    return GetFireVFX(useOverride ? overrideVariant : fireVFXVariant);
}

// Returns the template itself, not a copy, and null if that template is not set. Custom leaves the
// switch and shares the last return with values outside the enumeration.
GameObject* FlameEngine::GetFireVFX(FireVFXVariant variant) const {
    const FlameVariantTemplates& t = flameVariantTemplates;
    switch (variant) {
        case FireVFXVariant::LegacyOriginal:
            return t.fireBoxTemplate.get();
        case FireVFXVariant::LegacyLightweight:
            return t.fireBoxLWVariantTemplate.get();
        case FireVFXVariant::Lively:
            return t.fireBoxLWTexturedVariantTemplate.get();
        case FireVFXVariant::Wild:
            return t.fireBoxWildVariantTemplate.get();
        case FireVFXVariant::Gentle:
            return t.fireBoxGentleVariantTemplate.get();
        case FireVFXVariant::Simple:
            return t.fireBoxGentleStylizedVariantTemplate.get();
        case FireVFXVariant::OldSchool:
            return t.fireBoxOldSchoolVariantTemplate.get();
        case FireVFXVariant::OnlySmoke:
            return t.onlySmokeVariantTemplate.get();
        case FireVFXVariant::Custom:
            break;
    }
    return t.fireBoxCustomVariantTemplate.get();
}

const std::vector<FlameCollisionCallbacks*>& FlameEngine::GetCollisionCallbacks() {
    // A flag, not a test for an empty list, marks the work as done, so an engine without callbacks
    // is not searched on each request. Callback components added to the object after the first
    // request are not picked up.
    if (!callbacksBuilt_) {
        flameCollisionCallbacks = gameObject()->GetComponents<FlameCollisionCallbacks>();
        callbacksBuilt_ = true;
    }
    return flameCollisionCallbacks;
}

// Pausing records the systems it stops so that resuming can find them again. One destroyed in the
// meantime reads as null and is passed over.
void FlameEngine::SetEffectsPaused(bool paused) {
    if (paused) {
        if (Transform* fp = fireParent.get())
            for (ParticleSystem* ps : fp->gameObject()->GetComponentsInChildren<ParticleSystem>())
                if (ps->isPlaying()) {
                    ps->Pause();
                    pausedSystems_.emplace_back(ps);
                }
    } else {
        // Only what the pause stopped resumes: a stopped system must not start again.
        for (const Ref<ParticleSystem>& r : pausedSystems_)
            if (ParticleSystem* ps = r.get()) ps->Play();
        pausedSystems_.clear();
    }
    // Deactivating the parent ends the check routines of the triggers below it; on reactivation
    // FireTrigger::OnEnable starts them again with a fresh random delay.
    if (Transform* tp = triggerParent.get()) tp->gameObject()->SetActive(!paused);
}

void FlameEngine::PauseFlames() {
    pause = true;
    SetEffectsPaused(true);
}

void FlameEngine::ResumeFlames() {
    pause = false;
    SetEffectsPaused(false);
}

// With no fire engine to be found, the value is dropped and not kept for a later one; the same
// goes for the shader animation switch below.
void ConfigBehaviour::SetFlamesParticlesMultiplier(float val) {
    if (FlameEngine* fe = FlameEngine::Lookup()) fe->globalFireVFXMultiplier = val;
}

void ConfigBehaviour::UseFlammableShaderAnimation(bool val) {
    if (FlameEngine* fe = FlameEngine::Lookup()) fe->shaderAnimation = val;
}

void ConfigBehaviour::SetLoweredGraphics(bool isLowered) {
    QualitySettings::SetQualityLevel(isLowered ? QualitySettings::kLowered : QualitySettings::kFull, true);
}

}  // namespace demolab
