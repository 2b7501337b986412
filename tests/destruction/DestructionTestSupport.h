/*
 * Builds the scene that destruction tests run in and advances it by hand in equal frames. The
 * constructor gives each test the same starting clock, random seed and preferences, and the
 * helpers then add objects. Manager() creates its object on first use and returns the same one
 * afterwards, and BuildTemplates goes through it.
 */
#pragma once
// A tiny level for destruction tests: ground on layer 4, a debris manager, unit blocks.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/MaterialType.h"
#include "destruction/DebriManager.h"
#include "destruction/Destructable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PreferenceStore.h"

namespace demolab::test {

inline MaterialTypePtr Material(float health = 100.f, float connection = 1.f, float mass = 1.f,
                                bool single = true, bool burnable = false) {
    auto m = std::make_shared<MaterialType>();
    m->name = "TestMaterial";
    // Qualified because the function Material hides the class of that name in this namespace.
    m->mainMaterial = std::make_shared<demolab::Material>("TestSurface");
    m->health = health;
    m->connectionMultiplier = connection;
    m->massMultiplier = mass;
    m->singleMaterial = single;
    m->burnable = burnable;
    return m;
}

struct DestructionFixture : ::testing::Test {
    DestructionFixture() {
        Time::Reset();
        // A fixed seed makes random choices repeat from run to run.
        Random::InitState(7);
        PreferenceStore::OpenInMemory();
    }

    DebriManager* Manager() {
        if (!manager) {
            GameObject* go = GameObject::Create("DebriManager");
            manager = go->AddComponent<DebriManager>();
            manager->innerMat = std::make_shared<demolab::Material>("Inner");
            manager->emptyMat2 = std::make_shared<demolab::Material>("Empty");
        }
        return manager;
    }

    // A static box whose top is at y = 0.5.
    GameObject* Ground(int layer = 4) {
        GameObject* g = GameObject::Create("Ground");
        g->set_layer(layer);
        // -4.5 plus half of 10 gives the top at 0.5, so a unit block rests with its centre at y =
        // 1.
        g->transform()->SetPosition(Vector3(0.f, -4.5f, 0.f));
        g->AddComponent<BoxCollider>()->set_size(Vector3(100.f, 10.f, 100.f));
        return g;
    }

    // The default material is made anew at each call, so blocks share one only when a test passes
    // it in.
    GameObject* Block(const Vector3& at, MaterialTypePtr mat = Material(), float mass = 10.f) {
        GameObject* b = GameObject::Create("Block");
        b->transform()->SetPosition(at);
        b->AddComponent<Rigidbody>()->set_mass(mass);
        b->AddComponent<BoxCollider>();
        b->AddComponent<MeshFilter>()->mesh = MakeCubeMesh();
        // Must come before the move below, which leaves mat null.
        b->AddComponent<MeshRenderer>()->sharedMaterials = {mat->mainMaterial};
        b->AddComponent<Destructable>()->materialType = std::move(mat);
        return b;
    }

    void Frames(int n, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) scene.Tick(dt);
    }

    // Templates built (ten frames) at the manager's resolution.
    void BuildTemplates(int resolution = 4) {
        Manager()->SetNewDestructionResolution(resolution);
        // One frame more than the build takes.
        Frames(11);
    }

    Scene scene;
    // Null until Manager() or BuildTemplates has run, so a test must call one of them before
    // reading it directly.
    DebriManager* manager = nullptr;
};

}  // namespace demolab::test
