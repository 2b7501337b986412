#include "fire/WindRetrieve.h"

#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/vfx/WindZone.h"

namespace demolab {

namespace {
constexpr float kVegetationWindScale = 10.f;  // the vegetation globals are in tenths
// The sampler's particle never dies (a finite value: the system draws lifetimes between ends).
constexpr float kForever_s = 1e9f;
}  // namespace

void WindRetrieve::Start() {
    Scene* s = Scene::Current();
    WindZone* zone = s ? s->FindObjectOfType<WindZone>() : nullptr;
    ParticleSystem* ps = GetComponent<ParticleSystem>();
    if (zone && ps) {
        particlesSystem = ps;
        particles.assign(1, Particle{});
        ps->startLifetime = MinMax(kForever_s);
        ps->startSpeed = MinMax(0.f);
        ps->simulationSpace = ParticleSimulationSpace::World;
        ps->maxParticles = 1;
        ps->rateOverTime = 0.f;
        ps->gravityModifier = 0.f;
        ps->Emit(1);
        ps->GetParticles(particles);
        if (!particles.empty()) {
            particles[0].position = Vector3(0.f);
            ps->SetParticles(particles);
        }
        return;
    }
    useXQJWind = true;
    if (ps) Destroy(ps);
}

void WindRetrieve::Update() {
    if (useXQJWind) {
        const Vector4 v = Material::GetGlobalVector("XQJ_NoiseSpeed_Vegetation");
        const float s = Material::GetGlobalVector("XQJ_MotionParams").z;
        currentWindVelocity = {-kVegetationWindScale * v.x * s, 0.f, -kVegetationWindScale * v.y * s};
        return;
    }
    ParticleSystem* ps = particlesSystem.get();
    if (!ps) return;
    ps->GetParticles(particles);
    if (particles.empty()) return;
    // The push the zones gave the particle over the last frame, per second: the flames add it
    // as a steady drift whatever the frame rate.
    currentWindVelocity = Time::deltaTime > 0.f ? particles[0].velocity / Time::deltaTime : Vector3(0.f);
    particles[0].position = Vector3(0.f);
    particles[0].velocity = Vector3(0.f);
    ps->SetParticles(particles);
}

}  // namespace demolab
