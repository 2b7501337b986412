// Missile flight patterns and the tornado's push and travel.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>

#include "WeaponsTestSupport.h"
#include "destruction/Destructable.h"
#include "explosives/Charge.h"
#include "game/GameManager.h"
#include "platform/core/Log.h"
#include "weapons/Missile.h"
#include "weapons/TornadoControl.h"

namespace demolab::test {
namespace {

struct FlightTest : WeaponsFixture {
    // A missile at `at` heading along +z, awake on the next frame.
    Missile* MakeMissile(ChargeType type, float speed, bool gravity, const Vector3& at = {0.f, 50.f, 0.f}) {
        GameObject* go = GameObject::Create("Missile");
        go->transform()->SetPosition(at);
        auto* rb = go->AddComponent<Rigidbody>();
        rb->set_useGravity(gravity);
        rb->set_mass(1.f);
        go->AddComponent<SphereCollider>()->set_radius(0.1f);
        go->AddComponent<Charge>();
        auto* m = go->AddComponent<Missile>();
        m->type = type;
        m->speed = speed;
        return m;
    }

    GameManager* Manager(float scatter) {
        auto* gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
        gm->scatter = scatter;
        return gm;
    }
};

TEST_F(FlightTest, AStraightMissileKeepsItsLineWithoutScatterAndStopsAtTenTimesItsSpeed) {
    Manager(0.f);
    Missile* m = MakeMissile(ChargeType::Stright, 5.f, false);
    Frames(2);
    const float nominal = m->speed;
    EXPECT_GE(nominal, 4.5f);
    EXPECT_LE(nominal, 5.5f);
    float top = 0.f;
    for (int i = 0; i < 600; ++i) {
        Frames(1);
        top = std::max(top, glm::length(m->rb->velocity()));
    }
    const Vector3 p = m->transform()->position();
    EXPECT_NEAR(p.x, 0.f, 1e-3f);
    EXPECT_NEAR(p.y, 50.f, 1e-3f);
    EXPECT_GT(p.z, 100.f);
    // Thrust stops once the speed reaches ten times the nominal one (one frame's push over it).
    EXPECT_GT(top, nominal * 9.5f);
    EXPECT_LT(top, nominal * 10.6f);
    // The impact strength of a fired missile: any real knock sets it off.
    EXPECT_FLOAT_EQ(m->GetComponent<Charge>()->detonationForce, 2.f);
}

TEST_F(FlightTest, TwoShotsOfOneMissileNeverFlyAtTheSameSpeed) {
    Manager(0.f);
    Missile* a = MakeMissile(ChargeType::Stright, 10.f, false);
    Missile* b = MakeMissile(ChargeType::Stright, 10.f, false, {5.f, 50.f, 0.f});
    Frames(1);
    EXPECT_NE(a->speed, b->speed);
    for (Missile* m : {a, b}) {
        EXPECT_GE(m->speed, 9.f);
        EXPECT_LE(m->speed, 11.f);
    }
}

TEST_F(FlightTest, TheFourPatternsFlyTheirOwnPaths) {
    Manager(0.f);
    Missile* straight = MakeMissile(ChargeType::Stright, 8.f, false, {0.f, 50.f, 0.f});
    Missile* thrown = MakeMissile(ChargeType::OneShot, 20.f, true, {20.f, 50.f, 0.f});
    Missile* fallFly = MakeMissile(ChargeType::FallFly, 8.f, true, {40.f, 50.f, 0.f});
    Missile* fireworks = MakeMissile(ChargeType::Fireworks, 8.f, true, {60.f, 50.f, 0.f});
    Frames(4);  // past the first physics step
    // A throw leaves at its speed and is left to ballistics: its component is off.
    EXPECT_FALSE(thrown->enabled());
    EXPECT_NEAR(glm::length(thrown->rb->velocity()), thrown->speed, thrown->speed * 0.05f);
    // The fall-then-fly starts at rest and drops first.
    EXPECT_LT(fallFly->rb->velocity().z, 2.f);
    // Fireworks leave nose-up: climbing at first.
    EXPECT_GT(fireworks->rb->velocity().y, 0.f);
    Frames(40);
    EXPECT_LT(fallFly->transform()->position().y, 49.9f);
    EXPECT_GT(fallFly->rb->velocity().z, 2.f);  // the thrust has built
    EXPECT_LT(thrown->rb->velocity().y, -1.f);  // falling on its arc
    EXPECT_NEAR(straight->transform()->position().y, 50.f, 1e-3f);
    Frames(60);
    EXPECT_GT(fireworks->transform()->position().z, 1.f);
}

TEST_F(FlightTest, ScatterWobblesAStraightMissileOffItsLine) {
    Manager(0.5f);  // a strong scatter, so the drift shows within a second
    Missile* m = MakeMissile(ChargeType::Stright, 8.f, false);
    Frames(90);
    const Vector3 p = m->transform()->position();
    EXPECT_GT(std::abs(p.x) + std::abs(p.y - 50.f), 0.01f);
}

TEST_F(FlightTest, AThrowInSlowMotionIsMoreLikelyToSweepAgainstMovingBodies) {
    // k = scale^1.8 / sqrt(speed) * sqrt(level speed): a smaller level speed, a smaller k.
    EXPECT_FALSE(Missile::ThrowNeedsDynamicSweep(1.f, 1.5f, 1.f));
    EXPECT_TRUE(Missile::ThrowNeedsDynamicSweep(1.f, 1.5f, 0.303f));
    EXPECT_TRUE(Missile::ThrowNeedsDynamicSweep(0.5f, 10.f, 1.f));
}

TEST_F(FlightTest, AMissileWithoutAChargeSaysSoAndStillFlies) {
    GameObject* go = GameObject::Create("Dud");
    go->transform()->SetPosition({0.f, 50.f, 0.f});
    go->AddComponent<Rigidbody>()->set_useGravity(false);
    go->AddComponent<SphereCollider>();
    go->AddComponent<Missile>()->speed = 5.f;
    LogCapture log;
    Frames(30);
    EXPECT_TRUE(log.Contains("DOESNT HAVE A CHARGE"));
    EXPECT_GT(go->transform()->position().z, 1.f);
}

struct TornadoTest : WeaponsFixture {
    TornadoControl* MakeTornado(const Vector3& at = Vector3(0.f), float yawDeg = 0.f) {
        GameObject* go = GameObject::Create("Tornado");
        go->transform()->SetPosition(at);
        go->transform()->SetRotation(EulerDegrees({0.f, yawDeg, 0.f}));
        auto* cap = go->AddComponent<CapsuleCollider>();
        cap->set_isTrigger(true);
        cap->set_height(16.f);
        cap->set_center({0.f, 8.f, 0.f});
        return go->AddComponent<TornadoControl>();
    }
};

TEST_F(TornadoTest, NearTheLiftPointBodiesAreSuckedInAndUpFartherOutFlungAway) {
    TornadoControl* tc = MakeTornado();
    tc->windPower = 10.f;
    // At t = 0 the lift point is 5 units above the origin.
    const Vector3 inside = tc->PushFor({3.9f, 5.f, 0.f}, 0.f);
    EXPECT_FLOAT_EQ(tc->remapDistance, 3.f);
    EXPECT_LT(inside.x, 0.f);  // towards the axis
    EXPECT_FLOAT_EQ(inside.y, 10.f * 10.f * 3.f);
    const Vector3 edge = tc->PushFor({4.f, 5.f, 0.f}, 0.f);
    EXPECT_LE(tc->remapDistance, 0.8f);
    EXPECT_GT(edge.x, 0.f);  // away from the axis
    tc->PushFor({30.f, 5.f, 0.f}, 0.f);
    EXPECT_FLOAT_EQ(tc->remapDistance, 0.5f);  // beyond 20 units the factor turns positive again
}

TEST_F(TornadoTest, ItTravelsTheWayItFacedSwayingSideToSide) {
    TornadoControl* tc = MakeTornado({0.f, 0.f, 0.f}, 90.f);  // facing +x
    tc->moveSpeed = 2.f;
    float minZ = 0.f, maxZ = 0.f;
    for (int i = 0; i < 60 * 7; ++i) {
        Frames(1);
        const Vector3 p = tc->transform()->position();
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    const Vector3 p = tc->transform()->position();
    EXPECT_NEAR(p.x, 14.f, 3.f);  // about 2 units a second for 7 s
    EXPECT_GT(maxZ - minZ, 2.f);  // the sway
    EXPECT_NEAR(p.y, 0.f, 1e-4f);
}

TEST_F(TornadoTest, ItLiftsABodyInsideAndEndsAfterItsDuration) {
    Ground();
    TornadoControl* tc = MakeTornado();
    auto gun = TestGun("Tornado", WeaponType::OnTerrain);
    gun->stats[0].value[0] = 4.f;
    gun->stats[1].value[0] = 3.f;
    gun->stats[2].value[0] = 2.f;
    tc->moveSpeed = 0.f;
    GameObject* crate = GameObject::Create("Crate");
    crate->transform()->SetPosition({1.f, 0.6f, 0.f});
    crate->AddComponent<Rigidbody>()->set_mass(1.f);
    crate->AddComponent<BoxCollider>();
    tc->InitializeTornado(gun);
    Ref<GameObject> tornado(tc->gameObject());
    float highest = 0.f;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        highest = std::max(highest, crate->transform()->position().y);
    }
    EXPECT_GT(highest, 2.f);
    Frames(60 * 4);  // duration 2 + 1 s with the volume, 2 s more without
    EXPECT_FALSE(tornado);
}

TEST_F(TornadoTest, ABodyListedTwiceIsPushedTwice) {
    TornadoControl* tc = MakeTornado();
    tc->moveSpeed = 0.f;
    auto body = [](float x) {
        GameObject* go = GameObject::Create("Body");
        go->transform()->SetPosition({x, 30.f, 0.f});
        auto* rb = go->AddComponent<Rigidbody>();
        rb->set_useGravity(false);
        go->AddComponent<SphereCollider>()->set_radius(0.2f);
        return rb;
    };
    Rigidbody* once = body(10.f);
    Rigidbody* twice = body(-10.f);
    Frames(1);
    tc->_rbs = {once, twice, twice};  // as two colliders of one body entering would list it
    Frames(6);
    EXPECT_NEAR(glm::length(twice->velocity()), 2.f * glm::length(once->velocity()), 0.02f * glm::length(twice->velocity()));
    EXPECT_GT(glm::length(once->velocity()), 0.f);
}

}  // namespace
}  // namespace demolab::test
