// Charges, cascades, barrels and lightning: what sets them off, where they blow up, what they
// leave behind.
#include <glm/geometric.hpp>

#include "ExplosivesTestSupport.h"
#include "explosives/Barrel.h"
#include "explosives/BlastStats.h"
#include "explosives/BlastContent.h"
#include "explosives/Breaker.h"
#include "explosives/Cascade.h"
#include "explosives/Charge.h"
#include "explosives/Explosion.h"
#include "explosives/Lightning.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "player/PhysicsPlayerController.h"
#include "player/PlayerController.h"

namespace demolab::test {
namespace {

// Charges, barrels and bolts are built directly in the scene, driven by invented collisions or by
// passing frames, and judged by the breakers, bolts and bomblets they leave. Place turns a gun
// from the content object into an initialised charge, Hit supplies an impact, and Count looks only
// at live, active objects. Destruction is deferred, so tests read destroyPending at once or hold a
// Ref and look again after some frames.
struct ChargesTest : BlastFixture {
    ChargesTest() {
        Limiters();
        GameObject* go = GameObject::Create("Content");
        content = go->AddComponent<BlastContent>();
    }

    // The gun name must exist in the content, because the gun is used at once. Initialize runs
    // before any frame passes, so the charge has its gun by its first update.
    Charge* Place(const char* gunName, const Vector3& at) {
        GunPtr gun = content->FindCharge(gunName);
        GameObject* go = Instantiate(gun->placeTemplate.get(), at, kIdentityRotation);
        auto* c = go->GetComponent<Charge>();
        c->Initialize(gun);
        return c;
    }

    // Only the impulse is filled in, so outcomes depend on its size alone. It lies along one axis,
    // which makes its length equal to the argument.
    static Collision Hit(float impulse) {
        Collision c;
        c.impulse = Vector3(impulse, 0.f, 0.f);
        return c;
    }

    // Objects awaiting destruction are still listed by the scene, and inactive ones may share the
    // name, so both are skipped.
    size_t Count(const char* name) {
        size_t n = 0;
        for (GameObject* go : scene.objects())
            if (!go->destroyPending() && go->activeInHierarchy() && go->name() == name) ++n;
        return n;
    }

    BlastContent* content = nullptr;
};

TEST_F(ChargesTest, ImpactsAddUpToADetonation) {
    struct Case {
        const char* gun;
        // The first two hits total 20 and must leave the charge whole; the third brings the bomb
        // to 26 and the sticky charge to 25, which sets them off.
        float hits[3];
    } cases[] = {{"Bomb", {10.f, 10.f, 6.f}}, {"Sticky", {10.f, 10.f, 5.f}}};
    for (const Case& c : cases) {
        Charge* charge = Place(c.gun, {0, 3, 0});
        Frames(1);
        charge->OnCollisionEnter(Hit(c.hits[0]));
        charge->OnCollisionEnter(Hit(c.hits[1]));
        EXPECT_FALSE(charge->gameObject()->destroyPending()) << c.gun;
        charge->OnCollisionEnter(Hit(c.hits[2]));
        EXPECT_TRUE(charge->gameObject()->destroyPending()) << c.gun;
        EXPECT_EQ(Count("Breaker"), 1u) << c.gun << ": one blast";
        Frames(1);
        // This also removes the limiters and the content made by the constructor, so both are
        // built again and the content pointer is replaced before the next Place.
        scene.DestroyAll();
        Limiters();
        content = GameObject::Create("Content")->AddComponent<BlastContent>();
    }
}

TEST_F(ChargesTest, StartingTheTimerAgainRestartsTheCountdown) {
    Ground();
    Charge* c = Place("Bomb", {0, 0.8f, 0});
    // The Ref turns false once the object is gone, whereas the plain pointer could not be tested
    // by then.
    Ref<GameObject> go(c->gameObject());
    c->StartTimer();
    Frames(60);  // 1 s
    c->StartTimer();
    // By now 174 frames, or 2.9 s, have passed since the first start, so a countdown of about 2 s
    // that had kept running would already have ended. The 9 further frames reach 2.05 s after the
    // second start.
    Frames(114);  // 1.9 s after the second start
    EXPECT_TRUE(go);
    Frames(9);
    EXPECT_FALSE(go);
}

TEST_F(ChargesTest, ALightningChargeUnderARoofStrikesTheRoof) {
    Ground();
    GameObject* roof = GameObject::Create("Roof");
    roof->transform()->SetPosition({0.f, 5.f, 0.f});
    // Centred at height 5 and 1 thick, the roof has its top at 5.5, which is where the breaker
    // must appear instead of at the charge below.
    roof->AddComponent<BoxCollider>()->set_size({6.f, 1.f, 6.f});
    Charge* c = Place("Lightning", {0, 1.f, 0});
    Frames(1);
    c->Detonate();
    Breaker* b = scene.FindObjectOfType<Breaker>();
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->transform()->position().y, 5.5f, 1e-3f);
    Lightning* strike = scene.FindObjectOfType<Lightning>();
    ASSERT_NE(strike, nullptr);
    // The bolt reaches up to height 55, so above the roof it spans 49.5.
    EXPECT_NEAR(strike->deltaH, 55.f - 5.5f, 1e-3f);
}

TEST_F(ChargesTest, ABoltClimbsFromTheStrikePointToTheClouds) {
    GameObject* go = GameObject::Create("Strike");
    // The object stays inactive until its position and ten points are in place, so that the bolt
    // finds them all when it is switched on.
    go->SetActive(false);
    go->transform()->SetPosition({3.f, 5.f, -2.f});
    for (int i = 0; i < 10; ++i) GameObject::Create("Point", go->transform());
    go->AddComponent<Lightning>();
    go->SetActive(true);
    Lightning* l = go->GetComponent<Lightning>();
    EXPECT_FLOAT_EQ(l->deltaH, 50.f);
    const auto& kids = go->transform()->children();
    // Point 4 of ten sits four tenths of the way up the 50 unit span, 20 above the strike point.
    EXPECT_NEAR(kids[4]->position().y, 5.f + 20.f, 1e-4f);
    EXPECT_NEAR(kids[0]->position().x, 3.f, 1e-5f) << "the bolt starts at the strike point";
    for (size_t i = 0; i < kids.size(); ++i) {
        // Sideways drift grows with the root of the index: none at point 0, at most about 1.73 at
        // point 4 and 2.6 at point 9. The small addition absorbs rounding.
        const float reach = std::sqrt(0.75f * static_cast<float>(i)) + 1e-4f;
        EXPECT_LE(std::fabs(kids[i]->position().x - 3.f), reach);
        EXPECT_LE(std::fabs(kids[i]->position().z + 2.f), reach);
    }
    Ref<GameObject> ref(go);
    Frames(58);
    EXPECT_TRUE(ref);
    Frames(4);
    EXPECT_FALSE(ref) << "shown for a second";
}

TEST_F(ChargesTest, AClusterSplitsIntoSixBombletsThatPassThroughEachOther) {
    Ground();
    // The game object is kept instead of the charge, because the charge component is gone one
    // frame later.
    GameObject* cluster = Place("Cluster", {0, 3.f, 0})->gameObject();
    Frames(1);
    EXPECT_EQ(cluster->GetComponent<Charge>(), nullptr) << "the charge became a splitter";
    EXPECT_TRUE(cluster->GetComponent<Cascade>()->running());
    EXPECT_EQ(Count("Bomblet"), 0u);
    Frames(56);  // 0.95 s
    EXPECT_EQ(Count("Bomblet"), 0u);
    Frames(8);  // 1.08 s
    std::vector<Collider*> cols;
    for (GameObject* go : scene.objects())
        if (go->name() == "Bomblet" && go->activeInHierarchy()) cols.push_back(go->GetComponent<Collider>());
    // Six colliders give fifteen pairs, and each pair must be set to ignore the other.
    ASSERT_EQ(cols.size(), 6u);
    for (size_t i = 0; i < cols.size(); ++i)
        for (size_t j = i + 1; j < cols.size(); ++j)
            EXPECT_TRUE(Physics::GetIgnoreCollision(cols[i], cols[j]));
    EXPECT_EQ(Count("ClusterShell"), 1u);
    Frames(60);
    EXPECT_EQ(Count("Bomblet"), 0u) << "each bomblet went off about 0.85 s after the split";
    // The counter keeps its total after the breakers themselves have vanished; other breakers may
    // add to it, hence a lower bound.
    EXPECT_GE(stats->Get<BlastStats>().breakers, 6);
}

TEST_F(ChargesTest, OnlyAWeaponsBreakerThrowsThePlayersBody) {
    GameObject* player = GameObject::Create("Player");
    auto* pc = player->AddComponent<PlayerController>();
    ASSERT_EQ(PlayerController::instance, pc);
    GameObject* body = GameObject::Create("PlayerBody");
    body->transform()->SetPosition({0.5f, 1.f, 0.f});
    // Without gravity the body stays where it is put, so only a breaker can affect the outcome.
    body->AddComponent<Rigidbody>()->set_useGravity(false);
    body->AddComponent<CapsuleCollider>();
    body->AddComponent<PhysicsPlayerController>();

    GameObject* charge = GameObject::Create("Breaker");
    charge->AddComponent<Breaker>()->SetStats(2.f, 250.f, 0.25f, 2500.f);
    Steps(1);
    EXPECT_FALSE(pc->exploding) << "a charge's breaker has no weapon";

    GameObject* bomblet = GameObject::Create("Breaker");
    // The second breaker stands 20 units away and the body is moved next to it, so the first
    // breaker cannot be what sets the flag.
    bomblet->transform()->SetPosition({20.f, 1.f, 0.f});
    bomblet->AddComponent<Breaker>()->SetGun(content->bomblet);
    body->GetComponent<Rigidbody>()->set_position({20.5f, 1.f, 0.f});
    Steps(1);
    EXPECT_TRUE(pc->exploding);
}

TEST_F(ChargesTest, BarrelHealthAndItsRadiusOnlyBlast) {
    GameObject* a = MakeBarrelObject(nullptr, nullptr);
    Barrel* ba = a->GetComponent<Barrel>();
    ba->OnCollisionEnter(Hit(25.f));
    // Damage adds up to 25 + 25 = 50, and the barrel breaks only above that; the second barrel
    // takes 30 + 25 = 55.
    ba->OnCollisionEnter(Hit(25.f));
    EXPECT_EQ(Count("Breaker"), 0u) << "exactly 50 in total does not break it";

    GameObject* b = MakeBarrelObject(nullptr, content->barrelEffect.get());
    b->transform()->SetPosition({10.f, 1.f, 0.f});
    Ref<GameObject> drum(b);
    Barrel* bb = b->GetComponent<Barrel>();
    bb->OnCollisionEnter(Hit(30.f));
    EXPECT_EQ(Count("Breaker"), 0u);
    bb->OnCollisionEnter(Hit(25.f));
    EXPECT_EQ(Count("Breaker"), 1u);
    // The broken barrel may still receive collisions before it is removed, and those must not make
    // a second breaker.
    bb->OnCollisionEnter(Hit(25.f));
    EXPECT_EQ(Count("Breaker"), 1u) << "a barrel breaks once";

    Steps(3);
    Explosion* e = scene.FindObjectOfType<Explosion>();
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->maxForce, 71.f);
    EXPECT_FLOAT_EQ(e->duration, 0.4f);
    EXPECT_FLOAT_EQ(e->maxRadTime, 0.14f);
    // The stock starts at 71 × 15 = 1065 and the steps just run may have spent part of it, so only
    // the upper limit is checked.
    EXPECT_LE(e->potentialForce, 1065.f);
    EXPECT_FALSE(drum) << "the drum dissolves at once";
}

}  // namespace
}  // namespace demolab::test
