#pragma once
// A small real scene for the player tests: a ground slab, the player's object with the game's
// cameras and body, a deterministic clock and a store of its own.
#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "player/PlayerController.h"
#include "prefs/TempPrefs.h"
#include "scene/PlayerScene.h"
#include "weapons/PlayerShooting.h"

namespace demolab::testing {

inline constexpr float kFrame = 1.f / 60.f;

struct PlayerFixture : ::testing::Test {
    void SetUp() override {
        Time::Reset();
        InputSystem::Reset();
        Application::ResetQuit();
        PlayerController::modes = {};
        Time::timeScale = 1.f;
        Time::fixedDeltaTime = 0.045f;
    }
    void TearDown() override {
        PlayerController::modes = {};
        InputSystem::Reset();
    }

    // The ground's top at y = 0, 200 m wide.
    void BuildGround() {
        GameObject* ground = GameObject::Create("Ground");
        ground->set_layer(4);
        ground->transform()->SetPosition({0.f, -5.f, 0.f});
        ground->AddComponent<BoxCollider>()->set_size({200.f, 10.f, 200.f});
    }

    // The player's object as the game builds it; the view starts in the map preview.
    PlayerController* BuildPlayer(bool withGround = true) {
        if (withGround) BuildGround();
        player = GameObject::Create("Player");
        player->SetActive(false);
        player->set_tag("MainCamera");
        pc = player->AddComponent<PlayerController>();
        shooting = player->AddComponent<PlayerShooting>();
        BuildPlayerRig(player);
        player->SetActive(true);
        return pc;
    }

    void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) {
            InputSystem::Update();
            scene.Tick(dt);
        }
    }

    TempPrefs prefs;
    Scene scene;
    GameObject* player = nullptr;
    PlayerController* pc = nullptr;
    PlayerShooting* shooting = nullptr;
};

}  // namespace demolab::testing
