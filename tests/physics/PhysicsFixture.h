/*
 * Gives physics tests a fresh scene, known gravity and time settings, and short helpers for
 * placing boxes, balls and ground. Time and gravity are global state, so they are set before the
 * scene is made, and time is put back after the scene is gone. Tests build objects, call Step to
 * advance, then read transforms, logs or Physics directly.
 */
#pragma once
// Tiny scenes on the deterministic clock: one Tick is one fixed step.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace demolab::test {

// Records what the physics layer told its object.
struct ContactLog : Component {
    DEMOLAB_COMPONENT(ContactLog)
    std::vector<std::string> enters, exits;
    std::vector<Collision> collisions;
    // Keeps the name rather than the pointer, so the log stays readable after the other object is
    // destroyed.
    void OnTriggerEnter(Collider* other) override { enters.push_back(other->gameObject()->name()); }
    void OnTriggerExit(Collider* other) override { exits.push_back(other->gameObject()->name()); }
    void OnCollisionEnter(const Collision& c) override { collisions.push_back(c); }
};

struct PhysicsFixture : ::testing::Test {
    PhysicsFixture() {
        Time::Reset();
        Physics::set_gravity(Vector3(0, -9.81f, 0));
        scene = std::make_unique<Scene>();
    }
    ~PhysicsFixture() override {
        // Reset by hand because members are destroyed only after this body has run, which would
        // tear the scene down after the clock was reset.
        scene.reset();
        Time::Reset();
    }

    // One frame holding exactly one fixed step at the current time scale.
    void Step(int n = 1) {
        // Tick takes unscaled time: a fixed step of 0.01 at time scale 0.5 needs a frame of 0.02.
        // The time scale must not be zero here.
        for (int i = 0; i < n; ++i) scene->Tick(Time::fixedDeltaTime / Time::timeScale);
    }

    GameObject* Box(const std::string& name, const Vector3& pos, const Vector3& size = Vector3(1.f),
                    float mass = 0.f, int layer = 0) {
        GameObject* go = GameObject::Create(name);
        go->set_layer(layer);
        go->transform()->SetPosition(pos);
        go->AddComponent<BoxCollider>()->set_size(size);
        // A mass of zero or less leaves the object without a Rigidbody, which makes it a static
        // collider.
        if (mass > 0) go->AddComponent<Rigidbody>()->set_mass(mass);
        return go;
    }
    GameObject* Ball(const std::string& name, const Vector3& pos, float radius, float mass = 0.f) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(pos);
        go->AddComponent<SphereCollider>()->set_radius(radius);
        if (mass > 0) go->AddComponent<Rigidbody>()->set_mass(mass);
        return go;
    }
    // The top face lies at -0.5 + 0.5 = 0, so a unit box placed at y = 0.5 starts exactly resting
    // on it.
    GameObject* Ground() { return Box("Ground", Vector3(0, -0.5f, 0), Vector3(40, 1, 40)); }

    std::unique_ptr<Scene> scene;
};

}  // namespace demolab::test
