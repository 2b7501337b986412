// A burning object's own look: materials of the fire shader glow along the fire front and char
// behind it; materials of compatible shaders blend toward the fire colour and have their listed
// properties driven; everything is saved first so a reset can put it back.
#include <algorithm>

#include "fire/FlameEngine.h"
#include "fire/FlammableObject.h"
#include "fire/ShaderLookup.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace demolab {

namespace {
constexpr float kFireMinBrightnessShare = 1.f / 50.f;
constexpr float kDimmedBrightness = 0.1f;  // glow right after an extinguishing hit
constexpr float kDimmingRate = 0.5f;       // of full brightness per achieveMaxBrightness_s

Color Lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Color Scale(const Color& c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a * k};
}
}  // namespace

// If the Perlin noise spans 0 to 1, a shaderColorNoise of 0.2 gives factors from 0.8 to 1.2, and 0
// gives a steady 1.
float FlammableObject::Noise(float x) const {
    return 1.f - shaderColorNoise + 2.f * shaderColorNoise * PerlinNoise(x, 0.f);
}

// Calls f for the material slots of the renderers found, skipping empty ones. With selectedOnly
// set, flammableMaterialIndexes filters by slot number within each renderer, so index 1 means the
// second slot of every one; an empty list selects all. The template is defined in this .cpp, so
// calls to it belong here too.
template <class F>
void FlammableObject::ForEachMaterial(bool selectedOnly, F&& f) {
    for (MeshRenderer* r : GetComponentsInChildren<MeshRenderer>()) {
        // The renderer's own instances, so no other object's look changes.
        std::vector<MaterialPtr> mats = r->materials();
        for (size_t slot = 0; slot < mats.size(); ++slot) {
            if (!mats[slot]) continue;
            if (selectedOnly && !flammableMaterialIndexes.empty() &&
                std::find(flammableMaterialIndexes.begin(), flammableMaterialIndexes.end(),
                          static_cast<int32_t>(slot)) == flammableMaterialIndexes.end())
                continue;
            f(*r, mats[slot]);
        }
    }
}

void FlammableObject::SetupShaders() {
    FlameEngine* fe = FlameEngine::Lookup();
    // Without animation the look is a plain swap on the object's own renderer, and no originals
    // are saved.
    if (!enableMaterialAnimation) {
        if (MeshRenderer* r = GetComponent<MeshRenderer>())
            if (fe && fe->burningWoodMat) r->SetSharedMaterial(fe->burningWoodMat);
        return;
    }
    // Saving has to come before the setup below and happen once. A second save after a burn would
    // record burnt colours as the originals.
    if (!materialsInited) {
        SaveOriginalMaterialShaderProperties();
        materialsInited = true;
    }
    if (!fe) return;
    ForEachMaterial(true, [&](MeshRenderer&, const MaterialPtr& m) {
        if (fe->IsFlameableShader(*m))
            SetupFlameShader(*m);
        else
            KeywordsEnableCompatibleShaders(*m);
    });
}

void FlammableObject::SaveOriginalMaterialShaderProperties() {
    originalMaterialValues.clear();
    FlameEngine* fe = FlameEngine::Lookup();
    if (!fe) return;
    // Unlike the setup and update passes, this one covers all slots, not just the selected ones.
    ForEachMaterial(false, [&](MeshRenderer& r, const MaterialPtr& m) {
        const ShaderCompatibilitySO* a = fe->FindCompatible(*m);
        // A material without a compatibility entry is recorded only if it uses the fire shader,
        // and then without values, since a reset just zeroes its fire properties. Others are never
        // driven, so they need no entry.
        if (!a) {
            if (fe->IsFlameableShader(*m))
                originalMaterialValues[m.get()] = MatProps{&r, m, {}, {}, {}, {}, {}};
            return;
        }
        MatProps p;
        p.renderer = &r;
        p.material = m;
        if (ShaderLookup::HasProperty(*m, a->ShaderMainColorPropertyName)) {
            p.originalMainColorName = a->ShaderMainColorPropertyName;
            p.originalMainColor = ShaderLookup::GetColor(*m, a->ShaderMainColorPropertyName);
        }
        if (ShaderLookup::HasProperty(*m, a->ShaderEmissionColorPropertyName)) {
            p.originalEmissionColorName = a->ShaderEmissionColorPropertyName;
            p.originalEmissionColor = ShaderLookup::GetColor(*m, a->ShaderEmissionColorPropertyName);
        }
        // Both lists may name the same property; the count check saves it once. Names the material
        // lacks are left out, so a reset will not write them.
        for (const auto* list : {&a->onFireChangeProperties, &a->onBurnoutChangeProperties})
            for (const ShaderProperty& sp : *list)
                if (ShaderLookup::HasProperty(*m, sp.name) && !p.originalNameFloatPairs.count(sp.name))
                    p.originalNameFloatPairs[sp.name] = ShaderLookup::GetFloat(*m, sp.name);
        originalMaterialValues[m.get()] = std::move(p);
    });
}

// Writes the fire shader's inputs that come from the object's settings. The origin is the
// exception: UpdateFlameShader writes it again on each update, so the front stays in place on a
// moving object.
void FlammableObject::SetupFlameShader(Material& mat) const {
    mat.SetVector("Fire_origin", Vector4(GetFireOrigin(), 0.f));
    mat.SetFloat("Voronoi_move", 2.f * shaderColorNoiseSpeed);
    mat.SetColor("Fire_color", shaderEmissionColor);
    mat.SetFloat("Fire_max_brightness", shaderEmissionMultiplier);
    // The floor follows the peak: a multiplier of 5 gives a minimum of 0.1.
    mat.SetFloat("Fire_min_brightness", shaderEmissionMultiplier * kFireMinBrightnessShare);
}

void FlammableObject::KeywordsEnableCompatibleShaders(Material& mat) const {
    FlameEngine* fe = FlameEngine::Lookup();
    const ShaderCompatibilitySO* a = fe ? fe->FindCompatible(mat) : nullptr;
    if (!a) return;
    for (const std::string& k : a->onFireStartEnableKeywords) mat.EnableKeyword(k);
    // Each flag is assigned in turn; the last one stays.
    for (MaterialGlobalIlluminationFlags f : a->onFireStartEnableIlluminationFlag)
        mat.SetFloat("_GlobalIlluminationFlags", static_cast<float>(f));
}

void FlammableObject::UpdateShaders() {
    if (!enableMaterialAnimation) return;
    FlameEngine* fe = FlameEngine::Lookup();
    // A burnOutStart_s of 0 or less counts as already fading. That test comes first, so the
    // division here and the one in UpdateFlameShader never see a zero.
    if (burnOutStart_s <= 0.f || onFireTimer / burnOutStart_s >= 1.f) {
        // The fading phase: from here the burnt-wood material gives the look.
        if (!materialsInited)
            if (MeshRenderer* r = GetComponent<MeshRenderer>())
                if (fe && fe->burntWoodMat) r->SetSharedMaterial(fe->burntWoodMat);
        // The flag also limits the swap above to one time. When SetupShaders has already saved the
        // originals it is true beforehand, and the swap is left to UpdateVFX.
        materialsInited = true;
        return;
    }
    if (!fe) return;
    ForEachMaterial(true, [&](MeshRenderer& r, const MaterialPtr& m) {
        if (fe->IsFlameableShader(*m))
            UpdateFlameShader(*m, r);
        else
            UpdateCompatibleShaders(*m, r);
        // Writes the setup values again on each update so that changed settings show during a
        // burn.
        if (fe->modifyFlamesOnRuntime) {
            if (fe->IsFlameableShader(*m))
                SetupFlameShader(*m);
            else
                KeywordsEnableCompatibleShaders(*m);
        }
    });
}

void FlammableObject::UpdateFlameShader(Material& mat, MeshRenderer&) {
    // Rises from 0 to 1 over achieveMaxBrightness_s; the small lower bound guards against a zero
    // time.
    const float f = std::clamp(onFireTimer / std::max(achieveMaxBrightness_s, 1e-4f), 0.f, 1.f);
    mat.SetFloat("Fire_spread", fireSpread);
    mat.SetVector("Fire_origin", Vector4(GetFireOrigin(), 0.f));
    float b;
    if (curBackSpreadCoolDown_s <= 0.f) {
        // The noise is sampled by the spread rather than by time, so the glow wavers as the front
        // advances and holds still when it stops.
        b = f * Noise(fireSpread * shaderColorNoiseSpeed);
    } else {
        // Just hit by an extinguisher: the glow eases down instead of following the ramp.
        const float cur = mat.GetFloat("Fire_bright");
        // With achieveMaxBrightness_s = 2 the glow changes by 0.25 a second, so 0.9 takes 3.2 s to
        // fall to 0.1. A dimmer glow climbs to the same level, and the max and min stop either
        // side from overshooting.
        const float step = Time::deltaTime * kDimmingRate / std::max(achieveMaxBrightness_s, 1e-4f);
        b = cur > kDimmedBrightness ? std::max(kDimmedBrightness, cur - step)
                                    : std::min(kDimmedBrightness, cur + step);
    }
    mat.SetFloat("Fire_bright", b);
    // Charring grows evenly and is complete when the burn-out starts: 5 s into a 10 s burn gives
    // 0.5. A re-ignited object keeps the char it has.
    if (!reIgnited) mat.SetFloat("Charred_wood_blend", std::clamp(onFireTimer / burnOutStart_s, 0.f, 1.f));
}

void FlammableObject::UpdateCompatibleShaders(Material& mat, MeshRenderer&) {
    FlameEngine* fe = FlameEngine::Lookup();
    const ShaderCompatibilitySO* a = fe ? fe->FindCompatible(mat) : nullptr;
    if (!a) return;
    const float f = std::clamp(onFireTimer / std::max(achieveMaxBrightness_s, 1e-4f), 0.f, 1.f);
    if (!reIgnited) {
        const float k = Noise(onFireTimer * shaderColorNoiseSpeed);
        const auto it = originalMaterialValues.find(&mat);
        // The saved colour is the starting point because this function overwrites the live one;
        // blending from the live value would compound on each update. The weak pointer confirms
        // that the entry still belongs to this material and not to an earlier one at the same
        // address.
        const MatProps* saved = it != originalMaterialValues.end() && it->second.material.lock().get() == &mat
                                    ? &it->second
                                    : nullptr;
        auto warn = [&](const std::string& prop) {
            Log::Warning("Shader " + mat.shader + " does not contain color property: " + prop +
                         " which has been added to ShaderCompabilities");
        };
        if (ShaderLookup::HasProperty(mat, a->ShaderMainColorPropertyName)) {
            const Color from = saved && !saved->originalMainColorName.empty()
                                   ? saved->originalMainColor
                                   : ShaderLookup::GetColor(mat, a->ShaderMainColorPropertyName);
            const Color fire{shaderEmissionColor.r, shaderEmissionColor.g, shaderEmissionColor.b, 1.f};
            // Blend first, then flicker: red going from 0.4 to 1 at f = 0.5 is 0.7, and a noise
            // factor of 1.1 makes it 0.77. Scale multiplies alpha as well.
            mat.SetColor(a->ShaderMainColorPropertyName, Scale(Lerp(from, fire, f), k));
        } else if (!a->ShaderMainColorPropertyName.empty()) {
            warn(a->ShaderMainColorPropertyName);
        }
        if (ShaderLookup::HasProperty(mat, a->ShaderEmissionColorPropertyName)) {
            const Color from = saved && !saved->originalEmissionColorName.empty()
                                   ? saved->originalEmissionColor
                                   : ShaderLookup::GetColor(mat, a->ShaderEmissionColorPropertyName);
            const float e = shaderEmissionMultiplier;
            // The emission target also carries the multiplier, so it can go above 1, unlike the
            // main colour's target, which uses the fire colour as it is.
            const Color fire{shaderEmissionColor.r * e, shaderEmissionColor.g * e, shaderEmissionColor.b * e,
                             1.f};
            mat.SetColor(a->ShaderEmissionColorPropertyName, Scale(Lerp(from, fire, f), k));
        } else if (!a->ShaderEmissionColorPropertyName.empty()) {
            warn(a->ShaderEmissionColorPropertyName);
        }
    }
    // Placed outside the reIgnited check, so the listed properties are driven on later burns too.
    DriveShaderProperties(mat, a->onFireChangeProperties, Time::deltaTime);
}

}  // namespace demolab
