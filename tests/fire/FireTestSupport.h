#pragma once
// Fire tests: the destruction fixture plus a fire engine with the game's own content (flame
// templates, trigger template, sound, wood materials, compatibility assets), stepped on the
// game's physics step.
#include "../destruction/DestructionTestSupport.h"
#include "fire/FireContent.h"
#include "fire/FireTrigger.h"
#include "fire/FlameEngine.h"
#include "fire/FlammableObject.h"
#include "fire/ShaderLookup.h"
#include "platform/core/Graphics.h"
#include "platform/vfx/VisualEffect.h"

namespace demolab::test {

constexpr float kFireStep = 0.045f;  // physics step at time scale 1

struct FireFixture : DestructionFixture {
    FireFixture() {
        Time::timeScale = 1.f;
        Time::fixedDeltaTime = kFireStep;
    }

    FlameEngine* Engine() {
        if (!engine) {
            GameObject* go = GameObject::Create("FireEngine");
            engine = go->AddComponent<FlameEngine>();
            go->AddComponent<FireContent>()->Build(*engine);
            engine->fireParent = GameObject::Create("Flames", go->transform())->transform();
            engine->triggerParent = GameObject::Create("Triggers", go->transform())->transform();
            engine->runTimeTreeParent = GameObject::Create("Trees", go->transform())->transform();
        }
        return engine;
    }

    // A unit wooden box standing at `at`, flammable, with a fire-shader material and a collider.
    FlammableObject* Plank(const Vector3& at, float burnOutStart = 30.f, float burnOutLength = 10.f) {
        GameObject* go = GameObject::Create("Plank");
        go->transform()->SetPosition(at);
        go->AddComponent<BoxCollider>();
        go->AddComponent<MeshFilter>()->mesh = MakeCubeMesh();
        auto wood = std::make_shared<demolab::Material>("Wood", kFlammableShaderName);
        go->AddComponent<MeshRenderer>()->sharedMaterials = {wood};
        auto* f = go->AddComponent<FlammableObject>();
        f->burnOutStart_s = burnOutStart;
        f->burnOutLength_s = burnOutLength;
        return f;
    }

    // Frames of exactly one physics step each.
    void Steps(int n) { Frames(n, kFireStep); }
    // Seconds of game time in physics-step frames.
    void Seconds(float s) { Steps(static_cast<int>(s / kFireStep + 0.5f)); }

    FlameEngine* engine = nullptr;
};

}  // namespace demolab::test
