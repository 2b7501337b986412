#include "scene/GameWorld.h"

#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Layers.h"
#include "platform/terrain/Terrain.h"
#include "platform/terrain/TerrainData.h"
#include "platform/vfx/VfxPresets.h"
#include "platform/vfx/VisualEffect.h"
#include "platform/vfx/WindZone.h"

namespace demolab {

namespace {

// A camp fire beside the play area: glowing logs under flames, smoke and embers, with its light.
GameObject* BuildCampfire(const Vector3& at) {
    GameObject* fire = GameObject::Create("Campfire");
    fire->transform()->SetPosition(at);
    auto logs = std::make_shared<Material>("BurningWood", "Lit");
    logs->texture = "BurningWood";
    logs->SetFloat("Fire_bright", 0.7f);
    logs->SetFloat("Charred_wood_blend", 0.4f);
    logs->SetFloat("Fire_spread", 0.f);
    logs->SetColor("Fire_color", {1.f, 0.42f, 0.1f, 1});
    logs->SetFloat("Voronoi_move", 1.f);
    const MeshPtr cube = MakeCubeMesh();
    for (int i = 0; i < 4; ++i) {
        GameObject* log = GameObject::Create("Log", fire->transform());
        log->transform()->SetLocalRotation(EulerDegrees({-12.f, 45.f + 90.f * static_cast<float>(i), 0.f}));
        log->transform()->SetLocalPosition(log->transform()->localRotation() * Vector3(0.f, 0.2f, 0.45f));
        log->transform()->SetLocalScale({0.3f, 0.3f, 1.3f});
        log->AddComponent<MeshFilter>()->mesh = cube;
        log->AddComponent<MeshRenderer>()->sharedMaterials = {logs};
    }
    VisualEffect* flames = CreateFlameEffect(fire->transform(), at + Vector3(0.f, 0.4f, 0.f), true);
    flames->SetVector3("Box_center", at + Vector3(0.f, 0.5f, 0.f));
    flames->SetVector3("Box_size", {1.2f, 0.5f, 1.2f});
    return fire;
}

}  // namespace

GameWorldObjects BuildGameWorld(GameObject* player, float groundY) {
    GameWorldObjects out;

    // The player's cameras are its own (map preview, free camera, the body's camera).
    (void)player;
    out.sun = GameObject::Create("Sun");
    // From behind the camera and to the left: the faces the player sees first are lit.
    out.sun->transform()->SetRotation(EulerDegrees({46.f, 35.f, 0.f}));
    auto* sun = out.sun->AddComponent<Light>();
    sun->type = LightType::Directional;
    sun->color = {1.f, 0.95f, 0.86f, 1};
    sun->intensity = 1.05f;
    sun->shadows = true;

    out.wind = GameObject::Create("Wind");
    out.wind->transform()->SetRotation(EulerDegrees({0.f, 70.f, 0.f}));
    auto* wind = out.wind->AddComponent<WindZone>();
    wind->windMain = 0.6f;
    wind->windTurbulence = 0.4f;

    // The terrain's flat middle is its zero height; the level's ground surface sits at groundY.
    out.terrain = GameObject::Create("Terrain");
    out.terrain->set_layer(layers::kGround);
    auto* terrain = out.terrain->AddComponent<Terrain>();
    terrain->terrainData = MakeDemolabTerrainData(11);
    const Vector3 size = terrain->terrainData->size;
    out.terrain->transform()->SetPosition({-size.x * 0.5f, groundY, -size.z * 0.5f});

    out.campfire = BuildCampfire(Vector3(16.f, groundY, -7.f));
    return out;
}

}  // namespace demolab
