#include "explosives/BlastContent.h"

#include <cmath>
#include <numbers>

#include "explosives/Barrel.h"
#include "explosives/Cascade.h"
#include "explosives/Charge.h"
#include "explosives/EmberAsset.h"
#include "explosives/ExplosionVisualization.h"
#include "explosives/Lightning.h"
#include "explosives/VFXManager.h"
#include "explosives/VolumeController.h"
#include "platform/audio/AudioLibrary.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Mesh.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vfx/ParticleSystem.h"
#include "platform/vfx/VisualEffect.h"

namespace demolab {

BlastContent* BlastContent::instance = nullptr;

namespace {

// ---------------------------------------------------------------- meshes and materials

// A drum: a closed cylinder with two rolled ribs, unit-less (radius and height given).
MeshPtr MakeDrumMesh(float r, float h) {
    auto m = std::make_shared<Mesh>();
    m->name = "Drum";
    m->submeshes.resize(1);
    constexpr int kSides = 20;
    const float pi = std::numbers::pi_v<float>;
    // Profile from bottom to top: (radius, height); the ribs bulge a little at a third and two thirds.
    const float rib = r * 1.06f;
    const std::vector<Vector2> profile = {{r, 0.f},       {r, h * 0.3f},  {rib, h * 0.32f}, {rib, h * 0.36f},
                                          {r, h * 0.38f}, {r, h * 0.62f}, {rib, h * 0.64f}, {rib, h * 0.68f},
                                          {r, h * 0.7f},  {r, h}};
    auto& idx = m->submeshes[0];
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
        const Vector2 a = profile[k], b = profile[k + 1];
        const Vector2 d = b - a;
        const Vector2 n2 = glm::normalize(Vector2(d.y, -d.x));
        const uint32_t base = static_cast<uint32_t>(m->positions.size());
        for (int s = 0; s <= kSides; ++s) {
            const float th = 2.f * pi * static_cast<float>(s) / kSides;
            const float c = std::cos(th), sn = std::sin(th);
            for (const Vector2& p : {a, b}) {
                m->positions.push_back({p.x * c, p.y - h * 0.5f, p.x * sn});
                m->normals.push_back(glm::normalize(Vector3(n2.x * c, n2.y, n2.x * sn)));
                m->uvs.push_back({static_cast<float>(s) / kSides * 2.f, p.y / h});
            }
        }
        for (uint32_t s = 0; s < kSides; ++s) {
            const uint32_t i0 = base + 2 * s, i1 = i0 + 1, i2 = i0 + 2, i3 = i0 + 3;
            for (uint32_t i : {i0, i1, i2, i2, i1, i3}) idx.push_back(i);
        }
    }
    for (float y : {0.f, h}) {
        const bool top = y > 0.f;
        const uint32_t centre = static_cast<uint32_t>(m->positions.size());
        m->positions.push_back({0.f, y - h * 0.5f, 0.f});
        m->normals.push_back({0.f, top ? 1.f : -1.f, 0.f});
        m->uvs.push_back({0.5f, 0.5f});
        for (int s = 0; s <= kSides; ++s) {
            const float th = 2.f * pi * static_cast<float>(s) / kSides;
            m->positions.push_back({r * std::cos(th), y - h * 0.5f, r * std::sin(th)});
            m->normals.push_back({0.f, top ? 1.f : -1.f, 0.f});
            m->uvs.push_back({0.5f + 0.5f * std::cos(th), 0.5f + 0.5f * std::sin(th)});
        }
        for (uint32_t s = 0; s < kSides; ++s) {
            const uint32_t a = centre + 1 + s, b = a + 1;
            if (top)
                for (uint32_t i : {centre, b, a}) idx.push_back(i);
            else
                for (uint32_t i : {centre, a, b}) idx.push_back(i);
        }
    }
    m->RecalculateBounds();
    return m;
}

GameObject* Holder(Transform* parent, const char* name) {
    return GameObject::Create(name, parent);
}

// ---------------------------------------------------------------- effects

ParticleSystem* OneShot(GameObject* parent, const char* name) {
    GameObject* go = GameObject::Create(name, parent->transform());
    go->transform()->SetLocalRotation(EulerDegrees({-90.f, 0.f, 0.f}));  // emit upwards
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->simulationSpace = ParticleSimulationSpace::World;
    ps->playOnAwake = false;
    ps->looping = false;
    ps->duration = 0.6f;
    ps->rateOverTime = 0.f;
    ps->shape = ParticleShape::Sphere;
    return ps;
}

void Bind(VisualEffect* fx, const char* prop, ParticleSystem* ps, VfxTarget t, float scale) {
    VfxBinding b;
    b.property = prop;
    b.system = ps;
    b.target = t;
    b.scale = scale;
    fx->bindings.push_back(b);
}

VisualEffect* Effect(GameObject* root, const char* name) {
    GameObject* go = GameObject::Create(name, root->transform());
    auto* fx = go->AddComponent<VisualEffect>();
    fx->playOnAwake = false;
    fx->ExposeFloat("radius", 1.f);
    fx->ExposeFloat("weight", 1.f);
    return fx;
}

struct EffectLook {
    const char* name;
    float duration;    // authored effect time, seconds
    const char* clip;  // the bang
    BlastSound sound;
    float flash;  // light intensity at weight 1
    int fireballCount;
    int sparkCount;
    int smokeCount;
};

GameObject* MakeExplosionEffect(Transform* parent, const EffectLook& look) {
    GameObject* root = Holder(parent, look.name);
    auto* vis = root->AddComponent<ExplosionVisualization>();
    vis->duration = look.duration;
    vis->lightIntensity = look.flash;

    GameObject* flash = GameObject::Create("Flash", root->transform());
    flash->transform()->SetLocalPosition({0.f, 0.6f, 0.f});
    auto* light = flash->AddComponent<Light>();
    light->type = LightType::Point;
    light->color = {1.f, 0.72f, 0.38f, 1.f};
    light->intensity = 0.f;
    light->range = 8.f;
    light->set_enabled(false);  // lit when the effect is set off
    vis->mylight = light;

    // Fireball with the debris sparks flung out of it.
    VisualEffect* fire = Effect(root, "Fireball");
    ParticleSystem* ball = OneShot(fire->gameObject(), "Fireball");
    ball->bursts = {{0.f, look.fireballCount, 1, 0.f}};
    ball->shapeRadius = 0.6f;
    ball->startLifetime = {0.3f, 0.65f};
    ball->startSpeed = {1.5f, 5.f};
    ball->startSize = {1.3f, 2.6f};
    ball->startRotation = {0.f, 360.f};
    ball->angularVelocity = {-60.f, 60.f};
    ball->drag = 3.5f;
    ball->gravityModifier = -0.15f;
    ball->sizeOverLifetime = Curve{{{0.f, 0.45f}, {0.25f, 1.1f}, {1.f, 1.4f}}};
    // Additive: kept below white so that overlapping billboards read as fire, not a glare.
    ball->colorOverLifetime.keys = {{0.f, {1.f, 0.86f, 0.55f, 0.55f}},
                                    {0.15f, {1.f, 0.6f, 0.2f, 0.7f}},
                                    {0.5f, {0.85f, 0.28f, 0.06f, 0.5f}},
                                    {1.f, {0.25f, 0.06f, 0.02f, 0.f}}};
    ball->texture = "Flame";
    ball->maxParticles = 200;
    // The body of the fireball: an opaque, rolling cloud of flame turning to soot.
    ParticleSystem* billow = OneShot(fire->gameObject(), "Billow");
    billow->bursts = {{0.f, look.fireballCount / 2, 1, 0.f}};
    billow->shapeRadius = 0.5f;
    billow->startLifetime = {0.7f, 1.3f};
    billow->startSpeed = {1.5f, 4.f};
    billow->startSize = {1.2f, 2.2f};
    billow->startRotation = {0.f, 360.f};
    billow->angularVelocity = {-40.f, 40.f};
    billow->drag = 3.f;
    billow->gravityModifier = -0.2f;
    billow->sizeOverLifetime = Curve{{{0.f, 0.5f}, {0.3f, 1.1f}, {1.f, 1.6f}}};
    billow->colorOverLifetime.keys = {{0.f, {1.f, 0.78f, 0.35f, 0.95f}},
                                      {0.35f, {1.f, 0.46f, 0.1f, 0.9f}},
                                      {0.7f, {0.42f, 0.2f, 0.12f, 0.7f}},
                                      {1.f, {0.2f, 0.18f, 0.17f, 0.f}}};
    billow->blendMode = ParticleBlendMode::Alpha;
    billow->texture = "Smoke";
    billow->sortingFudge = 0.5f;
    billow->maxParticles = 100;
    ParticleSystem* sparks = OneShot(fire->gameObject(), "DebrisSparks");
    sparks->bursts = {{0.f, look.sparkCount, 1, 0.f}};
    sparks->shape = ParticleShape::Hemisphere;
    sparks->shapeRadius = 0.3f;
    sparks->startLifetime = {0.5f, 1.1f};
    sparks->startSpeed = {8.f, 18.f};
    sparks->startSize = {0.07f, 0.14f};
    sparks->gravityModifier = 1.f;
    sparks->drag = 0.4f;
    sparks->stretch = 0.05f;
    sparks->colorOverLifetime.keys = {
        {0.f, {1.f, 0.95f, 0.7f, 1.f}}, {0.6f, {1.f, 0.6f, 0.2f, 1.f}}, {1.f, {0.9f, 0.25f, 0.05f, 0.f}}};
    sparks->texture = "Spark";
    sparks->maxParticles = 300;
    for (ParticleSystem* ps : {ball, billow}) {
        Bind(fire, "radius", ps, VfxTarget::SizeMultiplier, 0.55f);
        Bind(fire, "radius", ps, VfxTarget::ShapeScale, 0.45f);
        Bind(fire, "radius", ps, VfxTarget::SpeedMultiplier, 0.5f);
        Bind(fire, "weight", ps, VfxTarget::EmissionMultiplier, 1.f);
    }
    Bind(fire, "radius", sparks, VfxTarget::SpeedMultiplier, 0.35f);
    Bind(fire, "weight", sparks, VfxTarget::EmissionMultiplier, 1.f);
    vis->trailsVF = fire;

    // Embers: their look comes from the ember asset, their count, speed, size and life from the
    // exposed properties the effect sets.
    VisualEffect* embersFx = Effect(root, "Embers");
    ParticleSystem* embers = OneShot(embersFx->gameObject(), "Embers");
    embers->bursts = {{0.f, 60, 1, 0.f}};
    embers->shapeRadius = 0.5f;
    embers->maxParticles = 3000;
    embersFx->ExposeFloat("count", 60.f);
    embersFx->ExposeFloat("speedMult", 1.f);
    embersFx->ExposeFloat("size", 1.f);
    embersFx->ExposeFloat("lifeTime", 1.f);
    Bind(embersFx, "count", embers, VfxTarget::BurstCount, 1.f);
    Bind(embersFx, "speedMult", embers, VfxTarget::SpeedMultiplier, 0.32f);
    Bind(embersFx, "size", embers, VfxTarget::SizeMultiplier, 1.f);
    Bind(embersFx, "lifeTime", embers, VfxTarget::LifetimeMultiplier, 1.4f);
    Bind(embersFx, "radius", embers, VfxTarget::ShapeScale, 0.4f);
    vis->embersVF = embersFx;

    VisualEffect* smokeFx = Effect(root, "Smoke");
    ParticleSystem* smoke = OneShot(smokeFx->gameObject(), "Smoke");
    smoke->bursts = {{0.06f, look.smokeCount, 1, 0.f}};
    smoke->shapeRadius = 0.9f;
    smoke->startLifetime = {2.2f, 3.8f};
    smoke->startSpeed = {1.f, 3.f};
    smoke->startSize = {1.8f, 3.f};
    smoke->startRotation = {0.f, 360.f};
    smoke->angularVelocity = {-20.f, 20.f};
    smoke->gravityModifier = -0.1f;  // rises
    smoke->drag = 1.2f;
    smoke->windMultiplier = 0.5f;
    smoke->sizeOverLifetime = Curve::Linear(0.7f, 2.6f);
    smoke->colorOverLifetime.keys = {{0.f, {0.3f, 0.27f, 0.25f, 0.f}},
                                     {0.06f, {0.26f, 0.24f, 0.22f, 0.7f}},
                                     {0.5f, {0.38f, 0.36f, 0.35f, 0.45f}},
                                     {1.f, {0.55f, 0.54f, 0.53f, 0.f}}};
    smoke->blendMode = ParticleBlendMode::Alpha;
    smoke->texture = "Smoke";
    smoke->sortingFudge = 2.f;
    smoke->maxParticles = 120;
    Bind(smokeFx, "radius", smoke, VfxTarget::SizeMultiplier, 0.5f);
    Bind(smokeFx, "radius", smoke, VfxTarget::ShapeScale, 0.45f);
    Bind(smokeFx, "radius", smoke, VfxTarget::SpeedMultiplier, 0.45f);
    Bind(smokeFx, "weight", smoke, VfxTarget::EmissionMultiplier, 1.f);
    vis->smokeVF = smokeFx;

    GameObject* bang = GameObject::Create("Bang", root->transform());
    auto* src = bang->AddComponent<AudioSource>();
    src->clip = AudioLibrary::Get(look.clip);
    src->spatialBlend = 1.f;
    src->minDistance = 10.f;
    src->maxDistance = 300.f;
    bang->AddComponent<VolumeController>()->type = static_cast<uint8_t>(look.sound);
    return root;
}

GameObject* MakeLightningEffect(Transform* parent) {
    GameObject* root = Holder(parent, "LightningStrike");
    auto* vis = root->AddComponent<ExplosionVisualization>();
    vis->duration = 0.6f;
    vis->lightIntensity = 7.f;
    vis->lightRange = 5.f;

    auto bolt = Material::Emissive("LightningBolt", {0.85f, 0.9f, 1.f, 1.f}, {3.5f, 3.8f, 5.f, 1.f});
    MeshPtr cube = MakeCubeMesh();
    constexpr int kSegments = 14;
    for (int i = 0; i < kSegments; ++i) {
        GameObject* seg = GameObject::Create(Lightning::kSegmentName, root->transform());
        const float w = 0.16f - 0.006f * static_cast<float>(i);  // thinner towards the clouds
        seg->transform()->SetLocalScale({w, w, 1.f});
        seg->AddComponent<MeshFilter>()->mesh = cube;
        auto* r = seg->AddComponent<MeshRenderer>();
        r->sharedMaterials = {bolt};
        r->castShadows = false;
        r->receiveShadows = false;
    }
    // The strike point: flash and sparks on the surface.
    GameObject* strike = GameObject::Create("StrikePoint", root->transform());
    GameObject* flash = GameObject::Create("Flash", strike->transform());
    flash->transform()->SetLocalPosition({0.f, 1.f, 0.f});
    auto* light = flash->AddComponent<Light>();
    light->color = {0.75f, 0.82f, 1.f, 1.f};
    light->intensity = 0.f;
    light->range = 20.f;
    light->set_enabled(false);
    vis->mylight = light;
    VisualEffect* sparksFx = Effect(strike, "StrikeSparks");
    ParticleSystem* sparks = OneShot(sparksFx->gameObject(), "Sparks");
    sparks->bursts = {{0.f, 90, 1, 0.f}};
    sparks->shape = ParticleShape::Hemisphere;
    sparks->shapeRadius = 0.2f;
    sparks->startLifetime = {0.3f, 0.8f};
    sparks->startSpeed = {5.f, 14.f};
    sparks->startSize = {0.06f, 0.12f};
    sparks->gravityModifier = 1.f;
    sparks->stretch = 0.05f;
    sparks->colorOverLifetime.keys = {{0.f, {0.9f, 0.95f, 1.f, 1.f}}, {1.f, {0.5f, 0.6f, 1.f, 0.f}}};
    sparks->texture = "Spark";
    vis->trailsVF = sparksFx;
    VisualEffect* smokeFx = Effect(strike, "StrikeSmoke");
    ParticleSystem* smoke = OneShot(smokeFx->gameObject(), "Smoke");
    smoke->bursts = {{0.05f, 10, 1, 0.f}};
    smoke->shapeRadius = 0.6f;
    smoke->startLifetime = {1.5f, 2.8f};
    smoke->startSpeed = {0.5f, 1.8f};
    smoke->startSize = {1.f, 1.8f};
    smoke->gravityModifier = -0.05f;
    smoke->drag = 1.f;
    smoke->sizeOverLifetime = Curve::Linear(0.7f, 2.f);
    smoke->colorOverLifetime.keys = {
        {0.f, {0.3f, 0.3f, 0.32f, 0.f}}, {0.1f, {0.3f, 0.3f, 0.32f, 0.6f}}, {1.f, {0.5f, 0.5f, 0.52f, 0.f}}};
    smoke->blendMode = ParticleBlendMode::Alpha;
    smoke->texture = "Smoke";
    vis->smokeVF = smokeFx;

    auto* lightning = root->AddComponent<Lightning>();
    lightning->audioClip = AudioLibrary::Get("thunder");
    lightning->soundType = static_cast<uint8_t>(BlastSound::Thunder);
    lightning->explosionTransform = strike->transform();
    return root;
}

std::shared_ptr<EmberAsset> MakeEmbers(const char* name, Color hot, Color cool) {
    auto e = std::make_shared<EmberAsset>();
    e->name = name;
    e->colorOverLifetime.keys = {{0.f, {1.f, 0.95f, 0.75f, 1.f}}, {0.3f, hot}, {1.f, cool}};
    return e;
}

// ---------------------------------------------------------------- charges

// A charge body: unit-scale body and box collider, the drawn box a scaled child.
GameObject* MakeChargeBody(Transform* parent, const char* name, const MaterialPtr& mat, const Vector3& size,
                           float mass) {
    GameObject* go = Holder(parent, name);
    go->AddComponent<Rigidbody>()->set_mass(mass);
    go->AddComponent<BoxCollider>()->set_size(size);
    GameObject* look = GameObject::Create("Look", go->transform());
    look->transform()->SetLocalScale(size);
    look->AddComponent<MeshFilter>()->mesh = MakeCubeMesh();
    look->AddComponent<MeshRenderer>()->sharedMaterials = {mat};
    return go;
}

Param Rising(float base, float perLevel) {
    Param p;
    for (size_t i = 0; i < p.value.size(); ++i) p.value[i] = base * (1.f + perLevel * static_cast<float>(i));
    p.price = {35, 75, 100, 150, 250};
    return p;
}

GunPtr MakeGun(const char* name, WeaponType type, float radius, float force, float duration, float potForce) {
    auto g = std::make_shared<Gun>();
    g->gunName = name;
    g->type = type;
    g->unlockPrice = 0;
    g->stats = {Rising(radius, 0.12f), Rising(force, 0.1f), Rising(duration, 0.08f), Rising(potForce, 0.15f)};
    return g;
}

}  // namespace

GameObject* MakeBarrelObject(Transform* parent, GameObject* explosionTemplate) {
    static MeshPtr drum = MakeDrumMesh(BlastContent::kBarrelRadius, BlastContent::kBarrelHeight);
    static MaterialPtr red = Material::Textured("OilDrum", "LightMetal", {0.78f, 0.1f, 0.07f, 1.f});
    GameObject* go = GameObject::Create("Barrel", parent);
    auto* rb = go->AddComponent<Rigidbody>();
    rb->set_mass(18.f);  // a full drum is heavy: fragments rock it before they break it
    rb->set_angularDrag(0.5f);
    // A flat-ended hull: the drum stands on its end and rolls on its side.
    static const auto hull = [] {
        auto pts = std::make_shared<std::vector<Vector3>>();
        constexpr int kHullSides = 12;
        for (int i = 0; i < kHullSides; ++i) {
            const float th = 2.f * std::numbers::pi_v<float> * static_cast<float>(i) / kHullSides;
            for (float y : {-0.5f, 0.5f})
                pts->push_back({BlastContent::kBarrelRadius * std::cos(th), y * BlastContent::kBarrelHeight,
                                BlastContent::kBarrelRadius * std::sin(th)});
        }
        return std::shared_ptr<const std::vector<Vector3>>(pts);
    }();
    go->AddComponent<MeshFilter>()->mesh = drum;
    auto* col = go->AddComponent<MeshCollider>();
    col->set_convex(true);
    col->set_hullPoints(hull);
    go->AddComponent<MeshRenderer>()->sharedMaterials = {red};
    auto* b = go->AddComponent<Barrel>();
    b->explosionTemplate = explosionTemplate;
    return go;
}

GameObject* MakeLevelBarrel(const Vector3& cell, Transform* level) {
    GameObject* fx = BlastContent::instance ? BlastContent::instance->barrelEffect.get() : nullptr;
    GameObject* b = MakeBarrelObject(level, fx);
    if (b)
        b->transform()->SetLocalPosition(cell + Vector3(0.f, BlastContent::kBarrelHeight * 0.5f - 0.5f, 0.f));
    return b;
}

void BlastContent::Awake() {
    instance = this;
    Build(VFXManager::instance);
}

BlastContent::~BlastContent() {
    if (instance == this) instance = nullptr;
}

void BlastContent::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void BlastContent::Build(VFXManager* vfx) {
    instance = this;
    if (vfx && vfx->embers.empty()) {
        vfx->embers.push_back(MakeEmbers("HotEmbers", {1.f, 0.62f, 0.18f, 1.f}, {0.85f, 0.2f, 0.04f, 0.f}));
        vfx->embers.push_back(MakeEmbers("AshEmbers", {0.9f, 0.5f, 0.2f, 1.f}, {0.3f, 0.28f, 0.26f, 0.f}));
    }
    if (built_) return;
    built_ = true;
    // Everything below is inert: copies are made where a blast needs them.
    GameObject* holder = GameObject::Create("BlastTemplates", transform());
    holder->SetTemplate(true);
    Transform* t = holder->transform();
    smallEffect = MakeExplosionEffect(
        t, {"SmallExplosion", 0.8f, "explosion_small", BlastSound::Small, 3.5f, 16, 30, 10});
    mediumEffect =
        MakeExplosionEffect(t, {"Explosion", 1.f, "explosion", BlastSound::Medium, 5.f, 26, 55, 18});
    largeEffect = MakeExplosionEffect(
        t, {"LargeExplosion", 1.3f, "explosion_large", BlastSound::Large, 7.f, 38, 90, 28});
    barrelEffect = MakeExplosionEffect(
        t, {"BarrelExplosion", 1.f, "explosion_barrel", BlastSound::Barrel, 6.f, 32, 70, 24});
    lightningEffect = MakeLightningEffect(t);
    barrelTemplate = MakeBarrelObject(t, barrelEffect.get());

    // Charge weapons: a dark red bomb, a yellow sticky pack, a blue lightning rod, a grey cluster.
    auto chargeMat = Material::Textured("ChargeCase", "HeavyMetal", {0.45f, 0.08f, 0.06f, 1.f});
    auto stickyMat = Material::Textured("StickyCase", "Rubber", {0.9f, 0.75f, 0.15f, 1.f});
    auto rodMat = Material::Emissive("LightningRod", {0.3f, 0.45f, 0.9f, 1.f}, {0.1f, 0.2f, 0.6f, 1.f});
    auto clusterMat = Material::Textured("ClusterCase", "LightMetal", {0.55f, 0.57f, 0.6f, 1.f});

    bomblet = MakeGun("Bomblet", WeaponType::Bomb, 1.5f, 150.f, 0.3f, 1500.f);
    bomblet->explosionTemplate = smallEffect;
    GameObject* bombletT = Holder(t, "Bomblet");
    bombletT->AddComponent<Rigidbody>()->set_mass(0.6f);
    bombletT->AddComponent<SphereCollider>()->set_radius(0.14f);
    bombletT->transform()->SetLocalScale(Vector3(1.f));
    {
        GameObject* look = GameObject::Create("Look", bombletT->transform());
        look->transform()->SetLocalScale(Vector3(0.28f));
        look->AddComponent<MeshFilter>()->mesh = MakeSphereMesh(10, 8);
        look->AddComponent<MeshRenderer>()->sharedMaterials = {chargeMat};
    }
    bombletT->AddComponent<Cascade>()->gun = bomblet;
    bomblet->placeTemplate = bombletT;

    auto add = [&](GunPtr g, GameObject* place, const Ref<GameObject>& effect) {
        g->placeTemplate = place;
        g->explosionTemplate = effect;
        place->AddComponent<Charge>();
        charges.push_back(std::move(g));
        return charges.back();
    };
    add(MakeGun("Bomb", WeaponType::Bomb, 3.f, 250.f, 0.5f, 4000.f),
        MakeChargeBody(t, "BombCharge", chargeMat, {0.5f, 0.4f, 0.5f}, 2.f), mediumEffect);
    add(MakeGun("Sticky", WeaponType::Velcro, 2.2f, 220.f, 0.4f, 3000.f),
        MakeChargeBody(t, "StickyCharge", stickyMat, {0.4f, 0.2f, 0.4f}, 0.6f), smallEffect);
    add(MakeGun("Lightning", WeaponType::Lightning, 2.5f, 200.f, 0.35f, 3000.f),
        MakeChargeBody(t, "LightningCharge", rodMat, {0.25f, 0.6f, 0.25f}, 0.8f), lightningEffect);
    GameObject* clusterT = MakeChargeBody(t, "ClusterCharge", clusterMat, {0.45f, 0.45f, 0.7f}, 2.5f);
    GunPtr cluster =
        add(MakeGun("Cluster", WeaponType::Missile, 1.6f, 200.f, 0.3f, 2000.f), clusterT, mediumEffect);
    clusterT->AddComponent<Cascade>()->gun = cluster;
    cluster->splitExplosionTemplate = bombletT;
    GameObject* shell = MakeChargeBody(
        t, "ClusterShell", Material::Textured("BurstShell", "HeavyMetal", {0.18f, 0.17f, 0.16f, 1.f}),
        {0.45f, 0.12f, 0.7f}, 0.8f);
    cluster->brokenTemplate = shell;
}

GunPtr BlastContent::FindCharge(const std::string& name) const {
    for (const GunPtr& g : charges)
        if (g && g->gunName == name) return g;
    if (bomblet && bomblet->gunName == name) return bomblet;
    return nullptr;
}

GameObject* BlastContent::EffectFor(float radius) const {
    if (radius < 2.f) return smallEffect.get();
    if (radius < 3.5f) return mediumEffect.get();
    return largeEffect.get();
}

GameObject* BlastContent::MakeBarrel(const Vector3& base, Transform* parent) const {
    GameObject* go = Instantiate(barrelTemplate.get(), base + Vector3(0.f, kBarrelHeight * 0.5f, 0.f),
                                 kIdentityRotation, parent);
    return go;
}

}  // namespace demolab
