// The flying weapons' templates: rocket, drop missile, fireworks rocket, cannonball and the cluster
// missile with its bomblets and empty shell.
#include <cmath>

#include "explosives/Cascade.h"
#include "platform/audio/AudioLibrary.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mesh.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "weapons/WeaponTemplateKit.h"

namespace demolab::weapon_templates {

namespace {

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

}  // namespace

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

}  // namespace demolab::weapon_templates
