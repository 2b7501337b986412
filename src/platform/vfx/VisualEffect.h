#pragma once
// A visual effect: named exposed properties (float, 2/3/4-vectors) and named events that drive
// the particle systems under it. Game code writes properties by name and sends events; the
// effect's bindings (authored data, copied with templates) say what each one does.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"

namespace demolab {

class ParticleSystem;
class Light;

// What a property drives on a particle system.
enum class VfxTarget {
    EmissionMultiplier,  // float: rate and bursts scale
    SizeMultiplier,      // float
    SpeedMultiplier,     // float
    LifetimeMultiplier,  // float
    ColorTint,           // vec4 (or float: brightness)
    AlphaMultiplier,     // float: multiplies the tint's alpha
    ExtraForce,          // vec3: acceleration
    ShapeCenter,         // vec3: world centre of the emitter shape
    ShapeScale,          // vec3 (or float)
    ShapeRotation,       // vec3: euler degrees of the emitter shape
    BurstCount,          // float: count of the first burst
    LightIntensity,      // float: on the bound light
};

struct VfxBinding {
    std::string property;
    Ref<ParticleSystem> system;
    VfxTarget target = VfxTarget::EmissionMultiplier;
    float scale = 1.f;  // applied to float values and vector components
    Ref<Light> light;   // for LightIntensity
};

enum class VfxAction { Play, Stop, StopAndClear, Emit, Clear };

struct VfxEventAction {
    std::string event;
    Ref<ParticleSystem> system;
    VfxAction action = VfxAction::Play;
    int count = 0;                 // for Emit: particles (scaled by the emission multiplier)
    std::string positionProperty;  // for Emit: a vec3 property giving the world point, optional
};

class VisualEffect final : public Component {
    DEMOLAB_COMPONENT(VisualEffect)
  public:
    // Exposed properties: declared with a default, then written by name.
    void ExposeFloat(const std::string& name, float value);
    void ExposeVector2(const std::string& name, const Vector2& value);
    void ExposeVector3(const std::string& name, const Vector3& value);
    void ExposeVector4(const std::string& name, const Vector4& value);

    bool HasFloat(const std::string& name) const { return floats_.count(name) > 0; }
    bool HasVector2(const std::string& name) const { return vec2_.count(name) > 0; }
    bool HasVector3(const std::string& name) const { return vec3_.count(name) > 0; }
    bool HasVector4(const std::string& name) const { return vec4_.count(name) > 0; }
    // Writing a property the effect does not expose is ignored, as the effect would.
    void SetFloat(const std::string& name, float v);
    void SetVector2(const std::string& name, const Vector2& v);
    void SetVector3(const std::string& name, const Vector3& v);
    void SetVector4(const std::string& name, const Vector4& v);
    float GetFloat(const std::string& name) const;
    Vector2 GetVector2(const std::string& name) const;
    Vector3 GetVector3(const std::string& name) const;
    Vector4 GetVector4(const std::string& name) const;
    // Where a property's value lives, for code that writes it every frame; null when not exposed.
    // Stays valid while the effect lives (properties are never removed).
    float* FloatSlot(const std::string& name);
    Vector2* Vector2Slot(const std::string& name);
    Vector3* Vector3Slot(const std::string& name);
    Vector4* Vector4Slot(const std::string& name);
    // Counts the declarations, so cached slots know when to look again.
    uint64_t exposeVersion() const { return exposeVersion_; }

    // Lets a property drive a system: the authored binding, in one line.
    void Bind(const std::string& property, ParticleSystem* system, VfxTarget target, float scale = 1.f);

    // Events: "OnPlay" and "OnStop" are sent by Play and Stop; any other name runs its actions.
    void SendEvent(const std::string& eventName);
    void Play() { SendEvent("OnPlay"); }
    void Stop() { SendEvent("OnStop"); }
    void Reinit();                      // clears every system and plays again
    Event<const std::string&> onEvent;  // every event sent, after its actions

    bool playOnAwake = true;
    std::vector<VfxBinding> bindings;
    std::vector<VfxEventAction> eventActions;
    // Alive while any driven system is playing or has particles.
    bool aliveParticleSystems() const;

    // Applies the properties to the bound systems (done every frame; public for tests).
    void ApplyBindings();

    void Start() override;
    void LateUpdate() override { ApplyBindings(); }

  private:
    // Where each binding's property lives, resolved once: exposed properties are declared when
    // an effect is authored, and a frame of a big fire applies tens of thousands of bindings.
    struct ResolvedBinding {
        int kind = 0;  // 0 none, 1 float, 2..4 vector size
        const void* value = nullptr;
    };
    // Copies start unresolved: the pointers lead into the original's maps.
    struct BindingCache {
        std::vector<ResolvedBinding> entries;
        std::vector<size_t> firstOfSystem;  // the binding that first names each driven system
        uint64_t version = 0;
        bool valid = false;
        size_t bindingCount = 0;
        BindingCache() = default;
        BindingCache(const BindingCache&) {}
        BindingCache& operator=(const BindingCache&) {
            entries.clear();
            firstOfSystem.clear();
            valid = false;
            return *this;
        }
    };
    void ResolveBindings();
    BindingCache resolved_;
    uint64_t exposeVersion_ = 0;
    std::map<std::string, float> floats_;
    std::map<std::string, Vector2> vec2_;
    std::map<std::string, Vector3> vec3_;
    std::map<std::string, Vector4> vec4_;
};

}  // namespace demolab
