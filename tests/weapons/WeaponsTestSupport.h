#pragma once
// Weapon tests: a tiny level (ground on layer 4), the money manager and a catalogue of test guns on
// the deterministic clock, with the game's physics step.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/Gun.h"
#include "game/MoneyManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PreferenceStore.h"
#include "weapons/SlotsWeaponry.h"
#include "weapons/Weaponry.h"

namespace demolab::test {

constexpr float kGameStep = 0.045f;

inline Param Table(float first, float step) {
    Param p;
    for (size_t i = 0; i < p.value.size(); ++i) p.value[i] = first + step * static_cast<float>(i);
    p.price = Weaponry::kUpgradePrices;
    return p;
}

inline GunPtr TestGun(const std::string& name, WeaponType type, int unlockPrice = 0) {
    auto g = std::make_shared<Gun>();
    g->gunName = name;
    g->type = type;
    g->unlockPrice = unlockPrice;
    g->stats = {Table(2.f, 0.5f), Table(200.f, 20.f), Table(0.3f, 0.05f), Table(2000.f, 500.f)};
    return g;
}

struct WeaponsFixture : ::testing::Test {
    WeaponsFixture() {
        Time::Reset();
        Time::timeScale = 1.f;
        Time::fixedDeltaTime = kGameStep;
        Random::InitState(11);
        PreferenceStore::OpenInMemory();
    }

    // A static box whose top is at y = 0.
    GameObject* Ground() {
        GameObject* g = GameObject::Create("Ground");
        g->set_layer(4);
        g->transform()->SetPosition(Vector3(0.f, -5.f, 0.f));
        g->AddComponent<BoxCollider>()->set_size(Vector3(200.f, 10.f, 200.f));
        return g;
    }

    MoneyManager* Money(int cash = 0, int stars = 0) {
        PreferenceStore::SetInt(MoneyManager::kMoneyKey, cash);
        PreferenceStore::SetInt(MoneyManager::kStarsKey, stars);
        return GameObject::Create("Money")->AddComponent<MoneyManager>();
    }

    // A catalogue that builds its lists when it wakes (inactive first, so the guns are in place).
    Weaponry* Catalogue(std::vector<GunPtr> guns) {
        GameObject* go = GameObject::Create("Weaponry");
        go->SetActive(false);
        auto* w = go->AddComponent<Weaponry>();
        w->guns = std::move(guns);
        go->AddComponent<SlotsWeaponry>();
        go->SetActive(true);
        return w;
    }

    void Frames(int n, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) scene.Tick(dt);
    }

    Scene scene;
};

}  // namespace demolab::test
