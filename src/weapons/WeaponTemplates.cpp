#include "weapons/WeaponTemplates.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "explosives/Cascade.h"
#include "explosives/Charge.h"
#include "explosives/Velcro.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioLibrary.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Mesh.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vfx/ParticleSystem.h"
#include "weapons/TornadoControl.h"
#include "weapons/WeaponLook.h"

namespace demolab {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kSides = 18;

// ---------------------------------------------------------------- meshes

// A solid of revolution: profile points (radius, position along the axis), revolved about z
// (alongZ) or y. Flat caps close the ends whose radius is not 0.
MeshPtr Lathe(const char* name, const std::vector<Vector2>& profile, bool alongZ, bool doubleSided = false) {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    m->submeshes.resize(1);
    auto& idx = m->submeshes[0];
    auto put = [&](float r, float h, float th, const Vector3& n) {
        const float c = std::cos(th), s = std::sin(th);
        if (alongZ) {
            m->positions.push_back({r * c, r * s, h});
            m->normals.push_back(glm::normalize(Vector3(n.x * c, n.x * s, n.y)));
        } else {
            m->positions.push_back({r * c, h, r * s});
            m->normals.push_back(glm::normalize(Vector3(n.x * c, n.y, n.x * s)));
        }
        m->uvs.push_back({th / (2.f * kPi), h});
    };
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
        const Vector2 a = profile[k], b = profile[k + 1];
        const Vector2 d = b - a;
        if (glm::length(d) < 1e-6f) continue;
        const Vector2 n2 = glm::normalize(Vector2(d.y, -d.x));
        const uint32_t base = static_cast<uint32_t>(m->positions.size());
        for (int s = 0; s <= kSides; ++s) {
            const float th = 2.f * kPi * static_cast<float>(s) / kSides;
            put(a.x, a.y, th, {n2.x, n2.y, 0.f});
            put(b.x, b.y, th, {n2.x, n2.y, 0.f});
        }
        for (uint32_t s = 0; s < kSides; ++s) {
            const uint32_t i0 = base + 2 * s, i1 = i0 + 1, i2 = i0 + 2, i3 = i0 + 3;
            // Winding so that the outside faces out for both axes.
            if (alongZ)
                for (uint32_t i : {i0, i2, i1, i1, i2, i3}) idx.push_back(i);
            else
                for (uint32_t i : {i0, i1, i2, i2, i1, i3}) idx.push_back(i);
            if (doubleSided) {
                if (alongZ)
                    for (uint32_t i : {i0, i1, i2, i1, i3, i2}) idx.push_back(i);
                else
                    for (uint32_t i : {i0, i2, i1, i2, i3, i1}) idx.push_back(i);
            }
        }
    }
    m->RecalculateBounds();
    return m;
}

MaterialPtr Haze(const char* name, Color c) {
    auto mat = std::make_shared<Material>(name);
    mat->texture = "Smoke";
    mat->color = c;
    mat->renderQueue = 3000;
    return mat;
}

GameObject* Look(Transform* parent, const char* name, const MeshPtr& mesh, const MaterialPtr& mat,
                 const Vector3& pos = Vector3(0.f), const Vector3& scale = Vector3(1.f),
                 const Vector3& eulerDeg = Vector3(0.f), bool shadows = true) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(pos);
    go->transform()->SetLocalScale(scale);
    go->transform()->SetLocalRotation(EulerDegrees(eulerDeg));
    go->AddComponent<MeshFilter>()->mesh = mesh;
    auto* r = go->AddComponent<MeshRenderer>();
    r->sharedMaterials = {mat};
    r->castShadows = shadows;
    return go;
}

// ---------------------------------------------------------------- sounds

AudioClipPtr Synth(const char* name, float seconds, float (*sample)(float t, float& state)) {
    const int n = static_cast<int>(seconds * AudioLibrary::kSampleRate);
    std::vector<float> s(static_cast<size_t>(n));
    float state = 0.f;
    for (int i = 0; i < n; ++i)
        s[static_cast<size_t>(i)] = sample(static_cast<float>(i) / AudioLibrary::kSampleRate, state);
    return std::make_shared<AudioClip>(name, std::move(s), AudioLibrary::kSampleRate);
}

float Noise() {
    return Random::Range(-1.f, 1.f);
}

// A fuse: hissing noise with crackles, seamless enough to loop.
AudioClipPtr FuseClip() {
    static AudioClipPtr clip = Synth("fuse", 1.f, [](float t, float& lp) {
        lp += (Noise() - lp) * 0.35f;
        const float crackle = Random::value() < 0.002f ? Noise() * 0.9f : 0.f;
        return (lp * 0.35f + crackle) * (0.8f + 0.2f * std::sin(t * 2.f * kPi * 7.f));
    });
    return clip;
}

// The sticky pad's beep: a short tone in a one-second loop, in step with the blinking light.
AudioClipPtr BeepClip() {
    static AudioClipPtr clip = Synth("beep", 0.6f, [](float t, float&) {
        const float env = t < 0.08f ? std::sin(t / 0.08f * kPi) : 0.f;
        return std::sin(t * 2.f * kPi * 1900.f) * env * 0.35f;
    });
    return clip;
}

// The tornado: a low roaring wind that swells, loopable.
AudioClipPtr WindClip() {
    static AudioClipPtr clip = Synth("wind", 4.f, [](float t, float& lp) {
        lp += (Noise() - lp) * 0.04f;
        const float swell = 0.65f + 0.35f * std::sin(t * 2.f * kPi * 0.5f);
        return lp * 2.2f * swell;
    });
    return clip;
}

void AddSound(GameObject* go, AudioClipPtr clip, float volume, bool loop, float maxDistance) {
    if (!clip) return;
    auto* src = go->AddComponent<AudioSource>();
    src->clip = std::move(clip);
    src->loop = loop;
    src->spatialBlend = 1.f;
    src->minDistance = 2.f;
    src->maxDistance = maxDistance;
    src->playOnAwake = true;
    go->AddComponent<WeaponSound>()->volume = volume;
}

// ---------------------------------------------------------------- particles

ParticleSystem* Emitter(Transform* parent, const char* name, const Vector3& pos, const Vector3& eulerDeg) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(pos);
    go->transform()->SetLocalRotation(EulerDegrees(eulerDeg));
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->looping = true;
    ps->playOnAwake = true;
    return ps;
}

// Smoke left along the path: emitted by distance so a fast rocket leaves a continuous trail.
void SmokeTrail(Transform* parent, float z, float size, float perMetre, Color c) {
    ParticleSystem* smoke = Emitter(parent, "SmokeTrail", {0.f, 0.f, z}, {0.f, 180.f, 0.f});
    smoke->simulationSpace = ParticleSimulationSpace::World;
    smoke->rateOverTime = 4.f;
    smoke->rateOverDistance = perMetre;
    smoke->shape = ParticleShape::Sphere;
    smoke->shapeRadius = 0.05f;
    smoke->startLifetime = {1.2f, 2.2f};
    smoke->startSpeed = {0.2f, 0.8f};
    smoke->startSize = {size * 0.6f, size};
    smoke->startRotation = {0.f, 360.f};
    smoke->gravityModifier = -0.03f;
    smoke->drag = 1.5f;
    smoke->windMultiplier = 0.4f;
    smoke->sizeOverLifetime = Curve::Linear(0.6f, 2.6f);
    smoke->colorOverLifetime.keys = {
        {0.f, {c.r, c.g, c.b, 0.f}}, {0.05f, {c.r, c.g, c.b, c.a}}, {1.f, {c.r, c.g, c.b, 0.f}}};
    smoke->blendMode = ParticleBlendMode::Alpha;
    smoke->texture = "Smoke";
    smoke->maxParticles = 400;
}

void ExhaustFlame(Transform* parent, float z, float size, Color hot) {
    ParticleSystem* f = Emitter(parent, "Flame", {0.f, 0.f, z}, {0.f, 180.f, 0.f});
    f->simulationSpace = ParticleSimulationSpace::Local;
    f->rateOverTime = 60.f;
    f->shape = ParticleShape::Cone;
    f->shapeAngle = 8.f;
    f->shapeRadius = 0.03f;
    f->startLifetime = {0.06f, 0.14f};
    f->startSpeed = {4.f, 7.f};
    f->startSize = {size * 0.7f, size};
    f->sizeOverLifetime = Curve::Linear(1.f, 0.3f);
    f->colorOverLifetime.keys = {
        {0.f, {1.f, 0.95f, 0.8f, 1.f}}, {0.4f, hot}, {1.f, {hot.r, hot.g * 0.4f, 0.f, 0.f}}};
    f->texture = "Flame";
    f->maxParticles = 60;
}

void Sparks(Transform* parent, const Vector3& pos, float rate, Color c, bool world) {
    ParticleSystem* s = Emitter(parent, "Sparks", pos, {-90.f, 0.f, 0.f});
    s->simulationSpace = world ? ParticleSimulationSpace::World : ParticleSimulationSpace::Local;
    s->rateOverTime = rate;
    s->shape = ParticleShape::Hemisphere;
    s->shapeRadius = 0.02f;
    s->startLifetime = {0.15f, 0.45f};
    s->startSpeed = {0.6f, 2.2f};
    s->startSize = {0.03f, 0.07f};
    s->gravityModifier = 0.6f;
    s->stretch = 0.04f;
    s->colorOverLifetime.keys = {
        {0.f, {1.f, 1.f, 0.85f, 1.f}}, {0.5f, c}, {1.f, {c.r, c.g * 0.5f, 0.f, 0.f}}};
    s->texture = "Spark";
    s->maxParticles = 80;
}

// ---------------------------------------------------------------- bodies

GameObject* Body(Transform* holder, const char* name, float mass, bool gravity) {
    GameObject* go = GameObject::Create(name, holder);
    auto* rb = go->AddComponent<Rigidbody>();
    rb->set_mass(mass);
    rb->set_useGravity(gravity);
    rb->set_angularDrag(0.6f);
    rb->set_collisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
    return go;
}

Missile* Fly(GameObject* go, const FlightSpec& f) {
    auto* m = go->AddComponent<Missile>();
    m->type = f.pattern;
    m->speed = f.speed;
    return m;
}

// A finned rocket along +z: body, nose cone, four fins, a glowing nozzle.
void RocketLook(Transform* t, float length, float radius, const MaterialPtr& bodyMat,
                const MaterialPtr& noseMat, const MaterialPtr& finMat) {
    static MeshPtr cube = MakeCubeMesh();
    const float half = length * 0.5f;
    MeshPtr body =
        Lathe("RocketBody",
              {{0.f, -half}, {radius * 0.8f, -half}, {radius, -half + 0.06f}, {radius, half * 0.5f}}, true);
    MeshPtr nose =
        Lathe("RocketNose", {{radius, half * 0.5f}, {radius * 0.7f, half * 0.82f}, {0.f, half}}, true);
    Look(t, "Body", body, bodyMat);
    Look(t, "Nose", nose, noseMat);
    for (int i = 0; i < 4; ++i) {
        const float a = 45.f + 90.f * static_cast<float>(i);
        const float rad = a * kPi / 180.f;
        const Vector3 at(std::cos(rad) * radius * 1.6f, std::sin(rad) * radius * 1.6f,
                         -half + length * 0.14f);
        Look(t, "Fin", cube, finMat, at, {radius * 1.3f, 0.02f, length * 0.26f}, {0.f, 0.f, a});
    }
    static MeshPtr nozzle =
        Lathe("Nozzle", {{radius * 0.55f, -half}, {radius * 0.75f, -half - 0.08f}}, true, true);
    Look(t, "Nozzle", nozzle,
         Material::Emissive("NozzleGlow", {1.f, 0.6f, 0.2f, 1.f}, {1.f, 0.45f, 0.1f, 1.f}), Vector3(0.f),
         Vector3(1.f), Vector3(0.f), false);
}

GameObject* MissileBody(Transform* holder, const char* name, const FlightSpec& f, float length,
                        float radius) {
    GameObject* go = Body(holder, name, f.mass, f.gravity);
    auto* col = go->AddComponent<CapsuleCollider>();
    col->set_direction(2);
    col->set_radius(radius);
    col->set_height(length);
    go->GetComponent<Rigidbody>()->set_drag(0.05f);
    Fly(go, f);
    return go;
}

GameObject* Rocket(Transform* holder, const FlightSpec& f) {
    GameObject* go = MissileBody(holder, "Rocket", f, 1.f, 0.11f);
    RocketLook(go->transform(), 1.f, 0.11f,
               Material::Textured("RocketBody", "LightMetal", {0.92f, 0.92f, 0.9f, 1.f}),
               Material::Textured("RocketNose", "Default", {0.85f, 0.12f, 0.08f, 1.f}),
               Material::Textured("RocketFin", "Default", {0.8f, 0.14f, 0.1f, 1.f}));
    ExhaustFlame(go->transform(), -0.55f, 0.28f, {1.f, 0.55f, 0.15f, 0.9f});
    SmokeTrail(go->transform(), -0.6f, 0.5f, 10.f, {0.85f, 0.85f, 0.83f, 0.6f});
    AddSound(go, AudioLibrary::Get("whoosh"), 0.6f, true, 120.f);
    return go;
}

GameObject* Dropper(Transform* holder, const FlightSpec& f) {
    GameObject* go = MissileBody(holder, "DropMissile", f, 1.2f, 0.14f);
    RocketLook(go->transform(), 1.2f, 0.14f,
               Material::Textured("DropperBody", "Default", {0.42f, 0.5f, 0.3f, 1.f}),
               Material::Textured("DropperNose", "Default", {0.25f, 0.27f, 0.25f, 1.f}),
               Material::Textured("DropperFin", "Default", {0.9f, 0.75f, 0.15f, 1.f}));
    ExhaustFlame(go->transform(), -0.65f, 0.34f, {1.f, 0.5f, 0.1f, 0.9f});
    SmokeTrail(go->transform(), -0.7f, 0.55f, 5.f, {0.55f, 0.55f, 0.55f, 0.6f});
    AddSound(go, AudioLibrary::Get("whoosh"), 0.7f, true, 120.f);
    return go;
}

GameObject* Firework(Transform* holder, const FlightSpec& f) {
    GameObject* go = MissileBody(holder, "Firework", f, 0.8f, 0.08f);
    static MeshPtr cube = MakeCubeMesh();
    RocketLook(go->transform(), 0.8f, 0.08f,
               Material::Textured("FireworkBody", "Default", {0.2f, 0.35f, 0.85f, 1.f}),
               Material::Textured("FireworkNose", "Default", {0.95f, 0.85f, 0.2f, 1.f}),
               Material::Textured("FireworkFin", "Default", {0.9f, 0.2f, 0.6f, 1.f}));
    // The guiding stick behind it.
    Look(go->transform(), "Stick", cube, Material::Textured("Stick", "Wood", {0.7f, 0.55f, 0.35f, 1.f}),
         {0.1f, 0.f, -0.7f}, {0.02f, 0.02f, 0.9f});
    Sparks(go->transform(), {0.f, 0.f, -0.45f}, 90.f, {1.f, 0.45f, 0.9f, 1.f}, true);
    SmokeTrail(go->transform(), -0.45f, 0.3f, 4.f, {0.85f, 0.8f, 0.9f, 0.4f});
    AddSound(go, AudioLibrary::Get("whoosh"), 0.5f, true, 100.f);
    return go;
}

GameObject* Cannonball(Transform* holder, const FlightSpec& f) {
    static MeshPtr sphere = MakeSphereMesh(18, 14);
    GameObject* go = Body(holder, "Cannonball", f.mass, true);
    constexpr float r = 0.28f;
    go->AddComponent<SphereCollider>()->set_radius(r);
    go->GetComponent<Rigidbody>()->set_drag(0.02f);
    Look(go->transform(), "Ball", sphere,
         Material::Textured("Iron", "HeavyMetal", {0.16f, 0.16f, 0.17f, 1.f}), Vector3(0.f),
         Vector3(r * 2.f));
    SmokeTrail(go->transform(), 0.f, 0.35f, 2.f, {0.4f, 0.4f, 0.4f, 0.45f});
    Fly(go, f);
    return go;
}

GameObject* BombletTemplate(Transform* holder, const GunPtr& gun, const MaterialPtr& mat) {
    static MeshPtr sphere = MakeSphereMesh(10, 8);
    GameObject* go = Body(holder, "ClusterBomblet", 0.5f, true);
    go->AddComponent<SphereCollider>()->set_radius(0.13f);
    Look(go->transform(), "Look", sphere, mat, Vector3(0.f), Vector3(0.26f));
    Sparks(go->transform(), {0.f, 0.13f, 0.f}, 30.f, {1.f, 0.6f, 0.2f, 1.f}, true);
    // Bomblets go off with the cluster's own blast, so its upgrades are felt in every bomblet.
    go->AddComponent<Cascade>()->gun = gun;
    return go;
}

GameObject* Cluster(Transform* holder, const FlightSpec& f, const GunPtr& gun) {
    GameObject* go = MissileBody(holder, "ClusterMissile", f, 1.3f, 0.18f);
    auto grey = Material::Textured("ClusterBody", "LightMetal", {0.5f, 0.53f, 0.56f, 1.f});
    auto band = Material::Textured("ClusterBand", "Default", {0.95f, 0.6f, 0.1f, 1.f});
    RocketLook(go->transform(), 1.3f, 0.18f, grey, band, band);
    static MeshPtr ring = Lathe("Band", {{0.19f, -0.05f}, {0.19f, 0.05f}}, true);
    for (float z : {-0.2f, 0.05f, 0.3f}) Look(go->transform(), "Band", ring, band, {0.f, 0.f, z});
    ExhaustFlame(go->transform(), -0.7f, 0.36f, {1.f, 0.55f, 0.15f, 0.9f});
    SmokeTrail(go->transform(), -0.75f, 0.5f, 5.f, {0.75f, 0.75f, 0.72f, 0.5f});
    AddSound(go, AudioLibrary::Get("whoosh"), 0.6f, true, 120.f);
    go->AddComponent<Cascade>()->gun = gun;
    if (gun) {
        gun->splitExplosionTemplate = BombletTemplate(
            holder, gun, Material::Textured("Bomblet", "HeavyMetal", {0.95f, 0.6f, 0.1f, 1.f}));
        // The empty casing tumbles on after the split.
        GameObject* shell = Body(holder, "ClusterShell", 0.8f, true);
        auto* c = shell->AddComponent<CapsuleCollider>();
        c->set_direction(2);
        c->set_radius(0.18f);
        c->set_height(1.3f);
        static MeshPtr open =
            Lathe("OpenShell", {{0.18f, -0.65f}, {0.18f, 0.4f}, {0.12f, 0.55f}}, true, true);
        Look(shell->transform(), "Look", open, grey);
        gun->brokenTemplate = shell;
    }
    return go;
}

// How far a placed charge's gripping face reaches into the surface it is put on: enough for a contact
// on the first physics step (a face exactly flush may make none in time for the sticky joint), too
// little for the push-out to tear that joint.
constexpr float kGripDepth = 0.002f;

GameObject* StickyPad(Transform* holder) {
    static MeshPtr cube = MakeCubeMesh();
    static MeshPtr sphere = MakeSphereMesh(10, 8);
    GameObject* go = Body(holder, "StickyPad", 0.5f, true);
    // The pad lies on the surface it was put on (its origin), not half inside it: a pad pushed out of
    // a wall tears its sticky joint at once.
    auto* box = go->AddComponent<BoxCollider>();
    box->set_size({0.5f, 0.1f, 0.5f});
    box->set_center({0.f, 0.05f - kGripDepth, 0.f});
    // A flat pad: the glue layer, a bright plate on it and the charge box with its warning light.
    Look(go->transform(), "Glue", cube,
         Material::Textured("StickyGlue", "Default", {0.98f, 0.5f, 0.08f, 1.f}), {0.f, 0.015f, 0.f},
         {0.52f, 0.03f, 0.52f});
    Look(go->transform(), "Pad", cube, Material::Textured("StickyPad", "Default", {1.f, 0.86f, 0.1f, 1.f}),
         {0.f, 0.05f, 0.f}, {0.46f, 0.05f, 0.46f});
    Look(go->transform(), "Charge", cube,
         Material::Textured("StickyCharge", "HeavyMetal", {0.3f, 0.3f, 0.32f, 1.f}), {-0.05f, 0.11f, 0.f},
         {0.26f, 0.07f, 0.2f});
    GameObject* lightHolder = GameObject::Create("WarningLight", go->transform());
    lightHolder->transform()->SetLocalPosition({0.14f, 0.12f, 0.f});
    Look(lightHolder->transform(), "Lens", sphere,
         Material::Textured("Lens", "Default", {0.3f, 0.04f, 0.04f, 1.f}), Vector3(0.f), Vector3(0.09f));
    GameObject* glow = Look(lightHolder->transform(), "Glow", sphere,
                            Material::Emissive("LensGlow", {1.f, 0.25f, 0.15f, 1.f}, {2.f, 0.25f, 0.1f, 1.f}),
                            Vector3(0.f), Vector3(0.11f), Vector3(0.f), false);
    auto* light = lightHolder->AddComponent<Light>();
    light->color = {1.f, 0.2f, 0.1f, 1.f};
    light->intensity = 2.f;
    light->range = 3.f;
    auto* blink = go->AddComponent<Blinker>();
    blink->light = light;
    blink->glow = glow;
    AddSound(lightHolder, BeepClip(), 0.35f, true, 25.f);
    // Sticky charges weigh less against impacts: they must survive being slapped onto a wall.
    go->AddComponent<Charge>()->detonationForce = 24.f;
    return go;
}

GameObject* Bomb(Transform* holder) {
    static MeshPtr sphere = MakeSphereMesh(18, 14);
    // Light enough for the sticky joint of its foot to carry it on a wall.
    GameObject* go = Body(holder, "Bomb", 1.2f, true);
    constexpr float r = 0.3f;
    constexpr float foot = 0.05f;  // the ball sits on its foot, which alone touches the surface
    auto* col = go->AddComponent<SphereCollider>();
    col->set_radius(r);
    col->set_center({0.f, foot + r, 0.f});
    // The foot: a flat plate under the ball that grips what the bomb is put on, so a bomb set on a
    // wall stays there (until the wall goes, or a blast tears it off) instead of rolling down.
    auto* footBox = go->AddComponent<BoxCollider>();
    footBox->set_size({0.26f, foot, 0.26f});
    footBox->set_center({0.f, foot * 0.5f - kGripDepth, 0.f});
    static MeshPtr footMesh = Lathe("BombFoot", {{0.16f, 0.f}, {0.16f, 0.05f}, {0.f, 0.05f}}, false);
    Look(go->transform(), "Foot", footMesh,
         Material::Textured("BombFoot", "HeavyMetal", {0.25f, 0.24f, 0.22f, 1.f}), Vector3(0.f));
    Look(go->transform(), "Shell", sphere,
         Material::Textured("BombShell", "HeavyMetal", {0.08f, 0.08f, 0.09f, 1.f}), {0.f, foot + r, 0.f},
         Vector3(r * 2.f));
    static MeshPtr cap = Lathe("FuseCap", {{0.09f, 0.f}, {0.09f, 0.07f}, {0.f, 0.07f}}, false);
    Look(go->transform(), "Cap", cap, Material::Textured("Brass", "LightMetal", {0.75f, 0.6f, 0.25f, 1.f}),
         {0.f, foot + r * 1.9f, 0.f});
    static MeshPtr cube = MakeCubeMesh();
    Look(go->transform(), "Fuse", cube, Material::Textured("Fuse", "Default", {0.85f, 0.8f, 0.65f, 1.f}),
         {0.04f, foot + r * 2.f + 0.1f, 0.f}, {0.025f, 0.18f, 0.025f}, {0.f, 0.f, -18.f});
    const Vector3 tip(0.07f, foot + r * 2.f + 0.19f, 0.f);
    Sparks(go->transform(), tip, 70.f, {1.f, 0.55f, 0.15f, 1.f}, false);
    GameObject* spark = GameObject::Create("FuseLight", go->transform());
    spark->transform()->SetLocalPosition(tip);
    auto* l = spark->AddComponent<Light>();
    l->color = {1.f, 0.6f, 0.25f, 1.f};
    l->intensity = 1.5f;
    l->range = 2.5f;
    auto* flicker = spark->AddComponent<Blinker>();
    flicker->light = l;
    flicker->period = 0.09f;
    flicker->onShare = 0.6f;
    AddSound(spark, FuseClip(), 0.3f, true, 20.f);
    go->AddComponent<Charge>();
    go->AddComponent<Velcro>();
    return go;
}

GameObject* LightningRod(Transform* holder) {
    static MeshPtr cube = MakeCubeMesh();
    static MeshPtr sphere = MakeSphereMesh(10, 8);
    GameObject* go = Body(holder, "LightningRod", 0.8f, true);
    // The base sits on the surface (its origin), as the sticky pad does.
    auto* box = go->AddComponent<BoxCollider>();
    box->set_size({0.3f, 0.1f, 0.3f});
    box->set_center({0.f, 0.05f - kGripDepth, 0.f});
    Look(go->transform(), "Base", cube,
         Material::Textured("RodBase", "HeavyMetal", {0.2f, 0.22f, 0.28f, 1.f}), {0.f, 0.05f, 0.f},
         {0.3f, 0.1f, 0.3f});
    Look(go->transform(), "Rod", cube,
         Material::Emissive("Rod", {0.45f, 0.6f, 1.f, 1.f}, {0.15f, 0.3f, 0.8f, 1.f}), {0.f, 0.45f, 0.f},
         {0.04f, 0.75f, 0.04f});
    GameObject* glow = Look(go->transform(), "Tip", sphere,
                            Material::Emissive("RodTip", {0.7f, 0.85f, 1.f, 1.f}, {0.5f, 0.7f, 1.f, 1.f}),
                            {0.f, 0.85f, 0.f}, Vector3(0.1f), Vector3(0.f), false);
    auto* l = glow->AddComponent<Light>();
    l->color = {0.6f, 0.75f, 1.f, 1.f};
    l->intensity = 1.5f;
    l->range = 4.f;
    auto* blink = go->AddComponent<Blinker>();
    blink->light = l;
    blink->period = 1.1f;
    blink->onShare = 0.15f;
    go->AddComponent<Charge>()->detonationForce = 24.f;
    return go;
}

// The funnel: layered hazy cones that widen upwards and turn at different speeds, dust rolling at
// the base and debris circling in it.
GameObject* TornadoFunnel(Transform* holder) {
    constexpr float kHeight = 18.f;
    GameObject* go = GameObject::Create("Tornado", holder);
    auto* cap = go->AddComponent<CapsuleCollider>();
    cap->set_isTrigger(true);
    cap->set_height(kHeight);
    cap->set_radius(4.5f);
    cap->set_center({0.f, kHeight * 0.5f, 0.f});
    auto* tc = go->AddComponent<TornadoControl>();
    tc->collider = cap;
    struct Layer {
        float bottom, top, speed;
        Color c;
    } layers[] = {{0.7f, 6.f, 260.f, {0.55f, 0.5f, 0.44f, 0.5f}},
                  {1.2f, 7.5f, -190.f, {0.62f, 0.58f, 0.52f, 0.35f}},
                  {1.9f, 9.f, 140.f, {0.7f, 0.67f, 0.62f, 0.22f}}};
    int i = 0;
    for (const Layer& l : layers) {
        std::vector<Vector2> profile;
        for (int k = 0; k <= 8; ++k) {
            const float h = kHeight * static_cast<float>(k) / 8.f;
            const float s = static_cast<float>(k) / 8.f;
            profile.push_back({l.bottom + (l.top - l.bottom) * s * s, h});
        }
        GameObject* spin = GameObject::Create("Funnel", go->transform());
        spin->AddComponent<Spinner>()->degreesPerSecond = l.speed;
        Look(spin->transform(), "Haze", Lathe("Funnel", profile, false, true), Haze("FunnelHaze", l.c),
             Vector3(0.f), Vector3(1.f), Vector3(0.f), false);
        ++i;
    }
    ParticleSystem* dust = Emitter(go->transform(), "Dust", {0.f, 0.2f, 0.f}, {-90.f, 0.f, 0.f});
    dust->simulationSpace = ParticleSimulationSpace::Local;
    dust->rateOverTime = 14.f;
    dust->shape = ParticleShape::Cone;
    dust->shapeAngle = 35.f;
    dust->shapeRadius = 1.2f;
    dust->startLifetime = {2.f, 3.f};
    dust->startSpeed = {2.f, 5.f};
    dust->startSize = {1.6f, 3.f};
    dust->startRotation = {0.f, 360.f};
    dust->angularVelocity = {-90.f, 90.f};
    dust->sizeOverLifetime = Curve::Linear(0.6f, 2.2f);
    dust->colorOverLifetime.keys = {{0.f, {0.5f, 0.45f, 0.38f, 0.f}},
                                    {0.15f, {0.5f, 0.45f, 0.38f, 0.5f}},
                                    {1.f, {0.6f, 0.57f, 0.52f, 0.f}}};
    dust->blendMode = ParticleBlendMode::Alpha;
    dust->texture = "Smoke";
    dust->maxParticles = 120;
    tc->ps = dust;
    ParticleSystem* skirt = Emitter(go->transform(), "DustSkirt", {0.f, 0.1f, 0.f}, {-90.f, 0.f, 0.f});
    skirt->simulationSpace = ParticleSimulationSpace::World;
    skirt->rateOverTime = 22.f;
    skirt->shape = ParticleShape::Hemisphere;
    skirt->shapeRadius = 3.f;
    skirt->startLifetime = {1.f, 2.f};
    skirt->startSpeed = {1.f, 3.f};
    skirt->startSize = {1.f, 2.f};
    skirt->drag = 1.f;
    skirt->sizeOverLifetime = Curve::Linear(0.8f, 2.f);
    skirt->colorOverLifetime.keys = {{0.f, {0.45f, 0.4f, 0.33f, 0.f}},
                                     {0.2f, {0.45f, 0.4f, 0.33f, 0.45f}},
                                     {1.f, {0.5f, 0.47f, 0.42f, 0.f}}};
    skirt->blendMode = ParticleBlendMode::Alpha;
    skirt->texture = "Smoke";
    skirt->maxParticles = 80;
    // Debris: small dark chunks flung up the funnel on a spinning emitter.
    GameObject* spin = GameObject::Create("DebrisSpin", go->transform());
    spin->AddComponent<Spinner>()->degreesPerSecond = 220.f;
    ParticleSystem* debris = Emitter(spin->transform(), "Debris", {2.f, 1.f, 0.f}, {-70.f, 0.f, 0.f});
    debris->simulationSpace = ParticleSimulationSpace::World;
    debris->rateOverTime = 25.f;
    debris->shape = ParticleShape::Sphere;
    debris->shapeRadius = 0.6f;
    debris->startLifetime = {1.2f, 2.4f};
    debris->startSpeed = {5.f, 10.f};
    debris->startSize = {0.12f, 0.3f};
    debris->gravityModifier = 0.5f;
    debris->colorOverLifetime.keys = {{0.f, {0.22f, 0.18f, 0.14f, 1.f}}, {1.f, {0.3f, 0.26f, 0.2f, 0.f}}};
    debris->blendMode = ParticleBlendMode::Alpha;
    debris->texture = "Soft";
    debris->maxParticles = 90;
    AddSound(go, WindClip(), 0.9f, true, 150.f);
    return go;
}

}  // namespace

GameObject* MakeWeaponTemplate(const std::string& kind, const FlightSpec& flight, Transform* holder,
                               const GunPtr& gun) {
    if (kind == "rocket") return Rocket(holder, flight);
    if (kind == "cannonball") return Cannonball(holder, flight);
    if (kind == "dropper") return Dropper(holder, flight);
    if (kind == "firework") return Firework(holder, flight);
    if (kind == "cluster") return Cluster(holder, flight, gun);
    if (kind == "sticky") return StickyPad(holder);
    if (kind == "bomb") return Bomb(holder);
    if (kind == "lightning") return LightningRod(holder);
    if (kind == "tornado") return TornadoFunnel(holder);
    return nullptr;
}

}  // namespace demolab
