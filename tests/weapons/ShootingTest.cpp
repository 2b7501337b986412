// Player shooting: where each kind of weapon lands, campaign shots, the real-time reload and the
// shots other players send.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

#include "WeaponsTestSupport.h"
#include "explosives/Charge.h"
#include "platform/core/Log.h"
#include "weapons/Missile.h"
#include "weapons/PlayerShooting.h"
#include "weapons/TornadoControl.h"
#include "weapons/WeaponTemplates.h"

namespace demolab::test {
namespace {

struct ShootingTest : WeaponsFixture {
    ShootingTest() {
        holder = GameObject::Create("Templates");
        holder->SetTemplate(true);
        GameObject* go = GameObject::Create("Shooter");
        shooting = go->AddComponent<PlayerShooting>();
    }

    // A gun whose template is a small body (or, for a ground weapon, a tornado).
    GunPtr Gun(WeaponType type, const char* name = "Gun") {
        GunPtr g = TestGun(name, type);
        GameObject* t = GameObject::Create(name, holder->transform());
        if (type == WeaponType::OnTerrain) {
            auto* cap = t->AddComponent<CapsuleCollider>();
            cap->set_isTrigger(true);
            t->AddComponent<TornadoControl>();
        } else {
            t->AddComponent<Rigidbody>()->set_useGravity(false);
            t->AddComponent<BoxCollider>()->set_size(Vector3(0.2f));
        }
        g->placeTemplate = t;
        shooting->guns.push_back(g);
        return g;
    }

    // The shooter at `from` looking at `at`.
    void Aim(const Vector3& from, const Vector3& at) {
        shooting->transform()->SetPosition(from);
        shooting->transform()->LookAt(at);
    }

    GameObject* holder = nullptr;
    PlayerShooting* shooting = nullptr;
};

TEST_F(ShootingTest, AMissileFliesAtTheSkyButEveryOtherWeaponNeedsASurface) {
    Ground();
    Gun(WeaponType::Missile, "Rocket");
    Gun(WeaponType::Bomb, "Bomb");
    Frames(1);
    Aim({0, 5, 0}, {0, 50, 10});
    shooting->curGunID = 1;
    shooting->Shoot();
    EXPECT_EQ(shooting->shotsByGun["Bomb"].fired, 0);
    EXPECT_EQ(shooting->shotsByGun["Bomb"].refused, 1);
    EXPECT_TRUE(shooting->canShoot);  // a refused shot starts no reload
    shooting->curGunID = 0;
    shooting->Shoot();
    ASSERT_TRUE(shooting->lastShot);
    EXPECT_EQ(shooting->shotsByGun["Rocket"].fired, 1);
    // The missile starts a little ahead of the camera along its aim (so in frozen time it does not
    // fill the view), with the camera's rotation, armed with the gun.
    const Vector3 aim = glm::normalize(Vector3(0, 45, 10));
    EXPECT_NEAR(glm::length(shooting->lastShot->transform()->position() -
                            (Vector3(0, 5, 0) + aim * PlayerShooting::kMissileLead)),
                0.f, 1e-4f);
    Charge* c = shooting->lastShot->GetComponent<Charge>();
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->radius, shooting->guns[0]->getRadius());
    EXPECT_FALSE(shooting->canShoot);
}

// In frozen time a fired missile waits where it starts: ahead of the eye, so it does not fill the
// view, short of a wall right in front, and a second one is not stacked into it.
TEST_F(ShootingTest, AMissileStartsAheadOfTheEyeShortOfAWallAndNeverInsideAnother) {
    GunPtr rocket = Gun(WeaponType::Missile, "Rocket");
    rocket->placeTemplate->AddComponent<Missile>();
    GameObject* wall = GameObject::Create("Wall");
    wall->transform()->SetPosition({10.f, 5.f, 1.5f});
    wall->AddComponent<BoxCollider>()->set_size({2.f, 2.f, 1.f});  // its face at z = 1
    Frames(1);
    Time::timeScale = 0.f;
    struct Case {
        float x;
        float startZ;
    } cases[] = {{0.f, PlayerShooting::kMissileLead}, {10.f, 1.f - PlayerShooting::kMissileClearance}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Aim({c.x, 5.f, 0.f}, {c.x, 5.f, 10.f});
        const int fired = shooting->shotsByGun["Rocket"].fired;
        shooting->Shoot();
        ASSERT_EQ(shooting->shotsByGun["Rocket"].fired, fired + 1);
        EXPECT_NEAR(shooting->lastShot->transform()->position().z, c.startZ, 1e-3f);
        const int refused = shooting->shotsByGun["Rocket"].refused;
        shooting->Shoot();  // Space again: the first has not left
        EXPECT_EQ(shooting->shotsByGun["Rocket"].fired, fired + 1);
        EXPECT_EQ(shooting->shotsByGun["Rocket"].refused, refused + 1);
    }
    Time::timeScale = 1.f;
}

TEST_F(ShootingTest, ABombOnAWallFollowsItsNormal) {
    GameObject* wall = GameObject::Create("Wall");
    wall->transform()->SetPosition({0.f, 2.f, 10.f});
    wall->AddComponent<BoxCollider>()->set_size({10.f, 4.f, 1.f});
    for (WeaponType type : {WeaponType::Bomb, WeaponType::Velcro, WeaponType::Lightning}) {
        shooting->guns.clear();
        Gun(type);
        Frames(1);
        Aim({1.f, 2.f, 0.f}, {1.f, 2.f, 10.f});
        shooting->Shoot();
        ASSERT_TRUE(shooting->lastShot) << static_cast<int>(type);
        Transform* t = shooting->lastShot->transform();
        EXPECT_NEAR(t->position().z, 9.5f, 1e-3f);  // the wall's face
        EXPECT_NEAR(t->position().x, 1.f, 1e-3f);
        const Vector3 up = t->up();
        EXPECT_NEAR(up.z, -1.f, 1e-3f) << "up follows the face's normal, towards the shooter";
        Destroy(shooting->lastShot.get());
        shooting->Reloaded();
    }
}

// The game's own bomb, sticky pad and lightning rod grip the block they are put on: set on a wall
// they stay there, they do not slide or roll down, at full speed and at the usual slower one.
TEST_F(ShootingTest, TheGamesPlacedChargesPutOnAWallStayThere) {
    Ground();
    for (float timeScale : {1.f, 0.451f}) {
        Time::timeScale = timeScale;
        Time::fixedDeltaTime = kGameStep * timeScale;
        GameObject* wall = GameObject::Create("Wall");
        wall->transform()->SetPosition({0.f, 3.f, 10.f});
        wall->AddComponent<BoxCollider>()->set_size({10.f, 6.f, 1.f});
        wall->AddComponent<Rigidbody>()->set_isKinematic(true);  // a standing block
        const struct {
            const char* kind;
            WeaponType type;
            float x;
        } cases[] = {{"bomb", WeaponType::Bomb, -3.f},
                     {"sticky", WeaponType::Velcro, 0.f},
                     {"lightning", WeaponType::Lightning, 3.f}};
        std::vector<Ref<GameObject>> placed;
        for (const auto& c : cases) {
            GunPtr gun = TestGun(c.kind, c.type);
            gun->placeTemplate = MakeWeaponTemplate(c.kind, {}, holder->transform(), gun);
            shooting->guns = {gun};
            shooting->curGunID = 0;
            Frames(1);
            Aim({c.x, 3.f, 0.f}, {c.x, 3.f, 10.f});
            shooting->Shoot();
            ASSERT_TRUE(shooting->lastShot) << c.kind;
            placed.push_back(shooting->lastShot);
            shooting->Reloaded();
        }
        Frames(360);  // six seconds
        for (size_t i = 0; i < placed.size(); ++i) {
            ASSERT_TRUE(placed[i]) << cases[i].kind << " at time scale " << timeScale;
            const Vector3 p = placed[i]->transform()->position();
            EXPECT_NEAR(p.y, 3.f, 0.05f) << cases[i].kind << " has slid down at time scale " << timeScale;
            EXPECT_NEAR(p.z, 9.5f, 0.05f) << cases[i].kind << " at time scale " << timeScale;
            EXPECT_NEAR(placed[i]->transform()->up().z, -1.f, 1e-2f) << cases[i].kind;
        }
        for (const Ref<GameObject>& p : placed) Destroy(p.get());
        Destroy(wall);
        Frames(1);
    }
}

TEST_F(ShootingTest, AGroundWeaponLandsAtHeightZeroFacingTheCameraHeading) {
    Ground();
    GunPtr tornado = Gun(WeaponType::OnTerrain, "Tornado");
    Frames(1);
    // Looking down at a slant: the ground is hit ahead, the heading is 45 degrees to the right.
    Aim({0.f, 8.f, 0.f}, {6.f, 0.f, 6.f});
    shooting->Shoot();
    ASSERT_TRUE(shooting->lastShot);
    Transform* t = shooting->lastShot->transform();
    EXPECT_NEAR(t->position().y, 0.f, 1e-5f);
    EXPECT_NEAR(t->position().x, 6.f, 1e-2f);
    EXPECT_NEAR(t->position().z, 6.f, 1e-2f);
    const Vector3 f = t->forward();
    EXPECT_NEAR(f.y, 0.f, 1e-5f);
    EXPECT_NEAR(f.x, std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(f.z, std::sqrt(0.5f), 1e-3f);
    // Its control took the gun's values.
    auto* tc = shooting->lastShot->GetComponent<TornadoControl>();
    ASSERT_NE(tc, nullptr);
    EXPECT_FLOAT_EQ(tc->windPower, tornado->getForce());
}

TEST_F(ShootingTest, ACampaignGunStopsAtZeroShots) {
    Ground();
    GunPtr rocket = Gun(WeaponType::Missile, "Rocket");
    SlotsWeaponry* slots = GameObject::Create("Slots")->AddComponent<SlotsWeaponry>();
    rocket->amountCampaign = 2;
    slots->SetWeaponsList({rocket}, false);
    Frames(1);
    Aim({0, 5, 0}, {0, 5, 10});
    for (int i = 0; i < 4; ++i) {
        shooting->Shoot();
        shooting->Reloaded();
    }
    EXPECT_EQ(rocket->amountCampaign, 0);
    EXPECT_EQ(shooting->shotsByGun["Rocket"].fired, 2);
    EXPECT_EQ(shooting->shotsByGun["Rocket"].refused, 2);
    // Edit mode cancels before anything is counted or spent.
    rocket->amountCampaign = 1;
    shooting->PlaceModeOnly();
    shooting->Shoot();
    EXPECT_EQ(rocket->amountCampaign, 1);
}

TEST_F(ShootingTest, HoldingFireShootsAboutEvery085SecondsOfRealTimeAlsoInSlowMotion) {
    Gun(WeaponType::Missile, "Rocket");
    Frames(1);
    Aim({0, 5, 0}, {0, 5, 10});
    for (float scale : {1.f, 0.303f}) {
        SCOPED_TRACE(scale);
        Time::timeScale = scale;
        Time::fixedDeltaTime = scale * kGameStep;
        shooting->shotsByGun.clear();
        shooting->Reloaded();
        shooting->HoldFire(4.f);
        Frames(240);
        // Shots at 0, 0.85, 1.7, 2.55 and 3.4 s of real time.
        EXPECT_EQ(shooting->shotsByGun["Rocket"].fired, 5);
        shooting->HoldFire(0.f);
        Frames(60);
    }
}

TEST_F(ShootingTest, AReceivedShotUsesTheSentLevels) {
    GunPtr bomb = Gun(WeaponType::Bomb, "Bomb");
    bomb->stats[0].level = 5;  // local levels do not matter
    Frames(1);
    PlayerShooting::ShotData d;
    d.gun = 0;
    d.position = {1.f, 2.f, 3.f};
    d.levels = {2, 0, 0, 1};
    shooting->MP_Shot(d);
    ASSERT_TRUE(shooting->lastShot);
    Charge* c = shooting->lastShot->GetComponent<Charge>();
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->radius, bomb->stats[0].value[2]);
    EXPECT_FLOAT_EQ(c->force, bomb->stats[1].value[0]);
    EXPECT_FLOAT_EQ(c->duration, bomb->stats[2].value[0]);
    EXPECT_FLOAT_EQ(c->potForce, bomb->stats[3].value[1]);
    EXPECT_TRUE(shooting->canShoot);  // no reload for a received shot
}

TEST_F(ShootingTest, MalformedReceivedShotsAreIgnored) {
    Gun(WeaponType::Bomb, "Bomb");
    Frames(1);
    LogCapture log;
    PlayerShooting::ShotData d;
    d.gun = 3;
    shooting->MP_Shot(d);
    EXPECT_TRUE(log.Contains("Cannot shot gun 3/1"));
    EXPECT_FALSE(shooting->lastShot);
    d.gun = 0;
    d.levels = {0, -1, 0, 0};
    shooting->MP_Shot(d);
    EXPECT_FALSE(shooting->lastShot);
    shooting->MP_Shot(std::vector<double>{0, 1, 2, 3});  // too few values
    shooting->MP_Shot(std::vector<double>{0, 1, 2, NAN, 0, 0, 0, 1, 0, 0, 0, 0});
    EXPECT_FALSE(shooting->lastShot);
    // A level beyond the table takes its last value.
    shooting->MP_Shot(std::vector<double>{0, 1, 2, 3, 0, 0, 0, 1, 9, 0, 0, 0});
    ASSERT_TRUE(shooting->lastShot);
    EXPECT_FLOAT_EQ(shooting->lastShot->GetComponent<Charge>()->radius, shooting->guns[0]->stats[0].value[5]);
}

}  // namespace
}  // namespace demolab::test
