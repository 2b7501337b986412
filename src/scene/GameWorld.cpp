#include "scene/GameWorld.h"

#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/terrain/Terrain.h"
#include "platform/terrain/TerrainData.h"
#include "platform/vfx/WindZone.h"

namespace demolab {

GameWorldObjects BuildGameWorld(GameObject* player, float groundY) {
    GameWorldObjects out;

    auto* cam = player->AddComponent<Camera>();
    cam->fieldOfView = 55.f;
    cam->farClipPlane = 700.f;
    cam->backgroundColor = {0.36f, 0.56f, 0.86f, 1};
    // The level-select view: far enough back to see a tall structure whole.
    player->transform()->SetPosition({-22.f, 16.f, -34.f});
    player->transform()->LookAt({0.f, 7.f, 0.f});

    out.sun = GameObject::Create("Sun");
    out.sun->transform()->SetRotation(EulerDegrees({48.f, 150.f, 0.f}));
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
    out.terrain->set_layer(4);
    auto* terrain = out.terrain->AddComponent<Terrain>();
    terrain->terrainData = MakeDemolabTerrainData(11);
    const Vector3 size = terrain->terrainData->size;
    out.terrain->transform()->SetPosition({-size.x * 0.5f, groundY, -size.z * 0.5f});
    return out;
}

}  // namespace demolab
