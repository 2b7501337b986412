/*
 * Drives particle systems and lights from named properties and named events. Properties live in
 * one map per type; bindings refer to them by name, and ResolveBindings turns those names into
 * cached pointers so that ApplyBindings needs no lookups while the cache holds. ApplyBindings
 * resets each bound system to neutral and then folds the bindings in, one after another. SendEvent
 * applies the bindings first and then runs the matching actions, so a system starts or emits with
 * current values. A property has to be exposed before it can be set.
 */
#include "platform/vfx/VisualEffect.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/vfx/ParticleSystem.h"

namespace demolab {

// Creates the property or overwrites its value. Raising the version makes the next ApplyBindings
// resolve again, which is needed because a new name may now match a binding that had found
// nothing. The three overloads by type below work the same way.
void VisualEffect::ExposeFloat(const std::string& n, float v) {
    floats_[n] = v;
    ++exposeVersion_;
}
void VisualEffect::ExposeVector2(const std::string& n, const Vector2& v) {
    vec2_[n] = v;
    ++exposeVersion_;
}
void VisualEffect::ExposeVector3(const std::string& n, const Vector3& v) {
    vec3_[n] = v;
    ++exposeVersion_;
}
void VisualEffect::ExposeVector4(const std::string& n, const Vector4& v) {
    vec4_[n] = v;
    ++exposeVersion_;
}

// Looks up every binding's property and stores a kind (1 to 4 for float to Vector4) with a pointer
// to the value in its map. If a name is exposed under more than one type, the first match in that
// order wins. A name found nowhere keeps the empty entry.
void VisualEffect::ResolveBindings() {
    std::vector<ResolvedBinding>& out = resolved_.entries;
    out.assign(bindings.size(), ResolvedBinding{});
    for (size_t i = 0; i < bindings.size(); ++i) {
        const std::string& p = bindings[i].property;
        if (auto it = floats_.find(p); it != floats_.end())
            out[i] = {1, &it->second};
        else if (auto it2 = vec2_.find(p); it2 != vec2_.end())
            out[i] = {2, &it2->second};
        else if (auto it3 = vec3_.find(p); it3 != vec3_.end())
            out[i] = {3, &it3->second};
        else if (auto it4 = vec4_.find(p); it4 != vec4_.end())
            out[i] = {4, &it4->second};
    }
    // Each driven system once, in the order first bound.
    std::vector<size_t>& first = resolved_.firstOfSystem;
    // Holds indices into bindings, not system pointers, so ApplyBindings asks the reference again
    // and copes with a system that has since gone. Light bindings have no system and are left out.
    first.clear();
    for (size_t i = 0; i < bindings.size(); ++i) {
        const ParticleSystem* ps = bindings[i].system.get();
        if (!ps) continue;
        bool seen = false;
        for (size_t k : first) seen = seen || bindings[k].system.get() == ps;
        if (!seen) first.push_back(i);
    }
    // The stamp ApplyBindings compares against: exposing a property changes the version, and
    // adding a binding changes the count.
    resolved_.valid = true;
    resolved_.version = exposeVersion_;
    resolved_.bindingCount = bindings.size();
}

// Gives direct access to the stored value, or null for a name not exposed as this type. A write
// through the pointer is picked up by the next ApplyBindings, as with SetFloat.
float* VisualEffect::FloatSlot(const std::string& n) {
    auto it = floats_.find(n);
    return it == floats_.end() ? nullptr : &it->second;
}
Vector2* VisualEffect::Vector2Slot(const std::string& n) {
    auto it = vec2_.find(n);
    return it == vec2_.end() ? nullptr : &it->second;
}
Vector3* VisualEffect::Vector3Slot(const std::string& n) {
    auto it = vec3_.find(n);
    return it == vec3_.end() ? nullptr : &it->second;
}
Vector4* VisualEffect::Vector4Slot(const std::string& n) {
    auto it = vec4_.find(n);
    return it == vec4_.end() ? nullptr : &it->second;
}

// The property need not be exposed yet, since names are only resolved in ApplyBindings.
void VisualEffect::Bind(const std::string& property, ParticleSystem* system, VfxTarget target, float scale) {
    VfxBinding b;
    b.property = property;
    b.system = system;
    b.target = target;
    b.scale = scale;
    bindings.push_back(b);
}

// Unknown names are ignored and not created. The value changes in place, so the cached pointers
// stay good and the version is left alone.
void VisualEffect::SetFloat(const std::string& n, float v) {
    if (auto it = floats_.find(n); it != floats_.end()) it->second = v;
}
void VisualEffect::SetVector2(const std::string& n, const Vector2& v) {
    if (auto it = vec2_.find(n); it != vec2_.end()) it->second = v;
}
void VisualEffect::SetVector3(const std::string& n, const Vector3& v) {
    if (auto it = vec3_.find(n); it != vec3_.end()) it->second = v;
}
void VisualEffect::SetVector4(const std::string& n, const Vector4& v) {
    if (auto it = vec4_.find(n); it != vec4_.end()) it->second = v;
}
// An unknown name reads as zero, which can't be told apart from a property that is really 0.
float VisualEffect::GetFloat(const std::string& n) const {
    auto it = floats_.find(n);
    return it == floats_.end() ? 0.f : it->second;
}
Vector2 VisualEffect::GetVector2(const std::string& n) const {
    auto it = vec2_.find(n);
    return it == vec2_.end() ? Vector2(0.f) : it->second;
}
Vector3 VisualEffect::GetVector3(const std::string& n) const {
    auto it = vec3_.find(n);
    return it == vec3_.end() ? Vector3(0.f) : it->second;
}
Vector4 VisualEffect::GetVector4(const std::string& n) const {
    auto it = vec4_.find(n);
    return it == vec4_.end() ? Vector4(0.f) : it->second;
}

void VisualEffect::ApplyBindings() {
    if (!resolved_.valid || resolved_.version != exposeVersion_ || resolved_.bindingCount != bindings.size())
        ResolveBindings();
    // Driven values start from neutral each time, then every binding multiplies in.
    for (size_t k : resolved_.firstOfSystem)
        if (ParticleSystem* ps = bindings[k].system.get()) {
            // Without this reset the products would build up from call to call: a multiplier of
            // 0.5 would give 0.5, then 0.25, then 0.125. It also means that values written to
            // these fields by other code are lost on a bound system. Shape rotation, burst count
            // and light intensity are not reset, as their bindings assign them.
            ps->emissionMultiplier = ps->sizeMultiplier = ps->speedMultiplier = ps->lifetimeMultiplier = 1.f;
            ps->colorTint = {1, 1, 1, 1};
            ps->extraForce = Vector3(0.f);
            ps->shapeOffset = Vector3(0.f);
            ps->shapeScale = Vector3(1.f);
        }
    for (size_t bi = 0; bi < bindings.size(); ++bi) {
        const VfxBinding& b = bindings[bi];
        const ResolvedBinding& rb = resolved_.entries[bi];
        // The kind says which type the untyped pointer has, so the casts below must match the
        // numbers set in ResolveBindings.
        const bool isF = rb.kind == 1, is2 = rb.kind == 2, is3 = rb.kind == 3, is4 = rb.kind == 4;
        if (rb.kind == 0) continue;
        const float f = isF ? *static_cast<const float*>(rb.value) * b.scale : 0.f;
        Vector4 v(0.f);
        if (is2) v = Vector4(*static_cast<const Vector2*>(rb.value), 0.f, 0.f);
        if (is3) v = Vector4(*static_cast<const Vector3*>(rb.value), 0.f);
        if (is4) v = *static_cast<const Vector4*>(rb.value);
        const Vector3 v3 = Vector3(v) * b.scale;
        // Dealt with before the system check, because a light binding has no particle system and
        // would be skipped there. Vector properties feed scalar targets through their x.
        if (b.target == VfxTarget::LightIntensity) {
            if (Light* l = b.light.get()) l->intensity = isF ? f : v.x * b.scale;
            continue;
        }
        ParticleSystem* ps = b.system.get();
        if (!ps) continue;
        switch (b.target) {
            case VfxTarget::EmissionMultiplier:
                ps->emissionMultiplier *= isF ? f : v.x * b.scale;
                break;
            case VfxTarget::SizeMultiplier:
                ps->sizeMultiplier *= isF ? f : v.x * b.scale;
                break;
            case VfxTarget::SpeedMultiplier:
                ps->speedMultiplier *= isF ? f : v.x * b.scale;
                break;
            case VfxTarget::LifetimeMultiplier:
                ps->lifetimeMultiplier *= isF ? f : v.x * b.scale;
                break;
            case VfxTarget::ColorTint:
                // A float dims or brightens the colour and leaves alpha alone. For vectors the
                // scale applies to the colour only: a Vector4 of 0.5 throughout with scale 2
                // multiplies colour by 1 and alpha by 0.5.
                if (isF) {
                    ps->colorTint.r *= f;
                    ps->colorTint.g *= f;
                    ps->colorTint.b *= f;
                } else {
                    ps->colorTint = {ps->colorTint.r * v3.x, ps->colorTint.g * v3.y, ps->colorTint.b * v3.z,
                                     ps->colorTint.a * (is4 ? v.w : 1.f)};
                }
                break;
            case VfxTarget::AlphaMultiplier:
                ps->colorTint.a *= isF ? f : v.x * b.scale;
                break;
            case VfxTarget::ExtraForce:
                // Forces add up, so two bindings push together.
                ps->extraForce += v3;
                break;
            case VfxTarget::ShapeCenter:
                // The property is a world position, while shapeOffset is relative to the system,
                // so the system's position is taken off. Assigned, so the last such binding wins.
                ps->shapeOffset = v3 - ps->transform()->position();
                break;
            case VfxTarget::ShapeScale:
                ps->shapeScale *= isF ? Vector3(f) : v3;
                break;
            case VfxTarget::ShapeRotation:
                ps->shapeRotation = v3;
                break;
            case VfxTarget::BurstCount:
                // Only the first burst is driven. The fraction is cut off and negatives become 0:
                // 12.9 gives 12 and -3 gives 0.
                if (!ps->bursts.empty())
                    ps->bursts[0].count = std::max(0, static_cast<int>(isF ? f : v.x * b.scale));
                break;
            case VfxTarget::LightIntensity:
                break;
        }
    }
}

void VisualEffect::SendEvent(const std::string& eventName) {
    ApplyBindings();
    bool handled = false;
    for (const VfxEventAction& a : eventActions) {
        if (a.event != eventName) continue;
        // Set even when the action's system is gone, so an authored event never falls through to
        // the default below.
        handled = true;
        ParticleSystem* ps = a.system.get();
        if (!ps) continue;
        switch (a.action) {
            case VfxAction::Play:
                ps->Play();
                break;
            case VfxAction::Stop:
                ps->Stop(false);
                break;
            case VfxAction::StopAndClear:
                ps->Stop(true);
                break;
            case VfxAction::Clear:
                ps->Clear();
                break;
            case VfxAction::Emit: {
                // The position property moves the start point for this one emission; the offset is
                // put back so that later particles start where the bindings placed them.
                const Vector3 saved = ps->shapeOffset;
                if (!a.positionProperty.empty() && HasVector3(a.positionProperty))
                    ps->shapeOffset = GetVector3(a.positionProperty) - ps->transform()->position();
                // Adding 0.5 rounds to nearest: a count of 10 at multiplier 0.25 is 2.5 and emits
                // 3, while 5 at 0.05 emits none.
                ps->Emit(static_cast<int>(static_cast<float>(a.count) * ps->emissionMultiplier + 0.5f));
                ps->shapeOffset = saved;
                break;
            }
        }
    }
    // Without authored actions, playing and stopping mean every system of the effect.
    if (!handled && (eventName == "OnPlay" || eventName == "OnStop"))
        for (ParticleSystem* ps : GetComponentsInChildren<ParticleSystem>()) {
            if (eventName == "OnPlay") {
                // Stop without clearing leaves particles of an earlier run to finish while the
                // system starts again.
                ps->Stop(false);
                ps->Play();
            } else {
                ps->Stop(false);
            }
        }
    // Listeners hear of each event after its actions have run, including names that have no
    // action.
    onEvent.Invoke(eventName);
}

// Unlike the "OnPlay" fallback, this clears live particles first, on every child system whether
// bound or not.
void VisualEffect::Reinit() {
    for (ParticleSystem* ps : GetComponentsInChildren<ParticleSystem>()) ps->Stop(true);
    Play();
}

// Stays true after a stop until the last particle has died, since IsAlive also counts remaining
// particles.
bool VisualEffect::aliveParticleSystems() const {
    for (ParticleSystem* ps : GetComponentsInChildren<ParticleSystem>())
        if (ps->IsAlive()) return true;
    return false;
}

// CreateExplosionEffect turns the flag off, so a blast waits until it is set off.
void VisualEffect::Start() {
    if (playOnAwake) Play();
}

}  // namespace demolab
