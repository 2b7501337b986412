// The placed charges' templates: the sticky pad with its blinking light, the bomb with its
// sparking fuse and the lightning rod.
#include "explosives/Velcro.h"
#include "explosives/Charge.h"
#include "platform/audio/AudioLibrary.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mesh.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "weapons/WeaponLook.h"
#include "weapons/WeaponTemplateKit.h"

namespace demolab::weapon_templates {

namespace {

// How far a placed charge's gripping face reaches into the surface it is put on: enough for a contact
// on the first physics step (a face exactly flush may make none in time for the sticky joint), too
// little for the push-out to tear that joint.
constexpr float kGripDepth = 0.002f;

}  // namespace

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
    AddSound(lightHolder, AudioLibrary::Get("beep"), 0.35f, true, 25.f);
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
    AddSound(spark, AudioLibrary::Get("fuse"), 0.3f, true, 20.f);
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

}  // namespace demolab::weapon_templates
