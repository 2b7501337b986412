#pragma once
// The flame-effect contract: the exposed properties a burning object writes to any flame effect
// and the "SteamBurst" event it sends. The camp fire here and the fire templates of the game
// both build on this one list, each with its own neutral defaults.
#include "platform/core/Math.h"

namespace demolab {

class GameObject;
class ParticleSystem;
class VisualEffect;

// The values that differ between a free-standing fire and a box fire; the rest are neutral.
struct FlameContractDefaults {
    Vector3 position{0.f};  // the box centre, spread centre and steam point until written
    float flameLength = 0.5f;
    Vector2 burstDelayRange{0.f, 0.f};
    float cullingDist = 100.f;
    float lodMaxDist = 20.f;
    float flameColorBlend = 0.f;
    Vector2 embersBurstDelay{4.f, 6.f};
};

// Declares every contract property on fx with the given defaults.
void ExposeFlameContract(VisualEffect& fx, const FlameContractDefaults& d);

// The steam puff that "SteamBurst" emits at "SteamPos": a system under root and its event action.
ParticleSystem* AddSteamBurst(VisualEffect& fx, GameObject* root);

// Direct access to the contract properties an effect exposes, for code that writes them every
// frame: a name lookup per property and frame costs more than the flames themselves. Null where
// the effect does not expose a property. Valid while the effect lives and exposes nothing new.
struct FlameSlots {
    float* fireParticleMultiplier = nullptr;
    float* burnOutMultiplier = nullptr;
    float* spreadRadius = nullptr;
    Vector3* spreadCenter = nullptr;
    Vector3* boxCenter = nullptr;
    Vector3* boxSize = nullptr;
    Vector3* rotation = nullptr;
    Vector3* putOutCenter = nullptr;
    float* putOutRadius = nullptr;
    Vector3* windForce = nullptr;
    float* cullingDist = nullptr;
    float* lodMaxDist = nullptr;
    Vector2* sizeChangeRange = nullptr;
    float* livelinessSpeed = nullptr;
    Vector4* flameColor = nullptr;
    float* flameColorBlend = nullptr;
    Vector2* burstDelayRange = nullptr;
    Vector2* embersBurstDelay = nullptr;
    float* embersBurstMultiplier = nullptr;

    // Re-resolves when fx is another effect than last time or has exposed more since; true then.
    bool Bind(VisualEffect* fx);

  private:
    const VisualEffect* fx_ = nullptr;
    uint32_t slot_ = 0, gen_ = 0;
    uint64_t version_ = ~0ull;
};

// A slot's value, or zero where the effect does not expose it; writes to a missing slot are dropped,
// as the effect would drop a write by name.
template <class T>
T SlotValue(const T* slot) {
    return slot ? *slot : T(0.f);
}
template <class T>
void SetSlot(T* slot, const T& v) {
    if (slot) *slot = v;
}

}  // namespace demolab
