#pragma once
// The level systems in a tiny scene: the game manager, then the map and debris managers, ground,
// map ends and the first structure, woken in start-up order.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "destruction/DebriManager.h"
#include "game/Catalogue.h"
#include "game/GameManager.h"
#include "game/LevelContent.h"
#include "game/MapManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/prefs/PreferenceStore.h"
#include "scene/LevelSystems.h"

namespace demolab::test {

// A catalogue of `packs` packs with `levels` levels each; level L of pack P is a row of P + L + 1 blocks.
inline CatalogueData SmallCatalogue(int packs, int levels) {
    CatalogueData data;
    data.materials = DefaultMaterials();
    data.shapes = DefaultShapes();
    data.levelBox.center = Vector3(0, 20, 0);
    data.levelBox.extents = Vector3(40, 30, 40);
    for (int p = 0; p < packs; ++p) {
        PackDef pack;
        pack.packName = "Pack " + std::to_string(p);
        for (int l = 0; l < levels; ++l) {
            LevelDef level;
            level.name = "Level " + std::to_string(p) + "-" + std::to_string(l);
            for (int b = 0; b <= p + l; ++b) level.blocks.push_back({b, 1, 0, 4, 0});
            pack.levels.push_back(level);
            pack.starsRequired.push_back(l);
        }
        data.packs.push_back(pack);
    }
    return data;
}

struct LevelFixture : ::testing::Test {
    LevelFixture() {
        Time::Reset();
        Random::InitState(3);
        PreferenceStore::OpenInMemory();
    }

    void Build(const CatalogueData& data) {
        GameObject* gm = GameObject::Create("GameManager");
        gm->SetActive(false);
        gm->AddComponent<GameManager>();
        objects = AddLevelSystems(data);
        gm->SetActive(true);
        for (GameObject* root : objects.roots) root->SetActive(true);
        mm = MapManager::instance;
        dm = DebriManager::instance;
    }

    void Frames(int n, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) scene.Tick(dt);
    }

    // Recreates pack/level and arms its blocks, as the level start does until the campaign exists.
    void StartLevel(int pack, int level) {
        mm->cpackid = pack;
        mm->cmapid = level;
        mm->StartSelectedLevel();
        for (int i = 0; i < 200 && (mm->recreating() || dm->buildingTemplates() || dm->reqDestrutableUpd);
             ++i)
            Frames(1);
    }

    Scene scene;
    LevelSystemsObjects objects;
    MapManager* mm = nullptr;
    DebriManager* dm = nullptr;
};

}  // namespace demolab::test
