// Igniters and extinguishers: casts blocked by obstacles but not by triggers, the last flammable
// hit being treated, the rate of a cast igniter, and sphere extinguishers that do not grow.
#include "FireTestSupport.h"
#include "fire/ParticleIgnite.h"
#include "fire/RaycastExtinguish.h"
#include "fire/RaycastIgnite.h"
#include "fire/SphereExtinguish.h"
#include "fire/SphereIgnite.h"
#include "platform/physics/Collider.h"

namespace demolab::test {
namespace {

// Points torches, hoses, spheres and particle hits at planks and reads the ignition progress or
// the put-out radius they cause. Torches and hoses stand above their targets and are not turned,
// so their casts run straight down. The tests either step frames and let an igniter work at its
// own rate, or call its cast method directly to look at a single cast.
struct IgnitersTest : FireFixture {
    IgnitersTest() { Engine(); }
    GameObject* Wall(const Vector3& at, bool trigger) {
        GameObject* w = GameObject::Create("Wall");
        w->transform()->SetPosition(at);
        auto* c = w->AddComponent<BoxCollider>();
        // A flat slab, wide enough that a downward cast cannot pass beside it.
        c->set_size({3.f, 0.2f, 3.f});
        c->set_isTrigger(trigger);
        return w;
    }
    RaycastIgnite* Torch(const Vector3& at) {
        GameObject* t = GameObject::Create("Torch");
        t->transform()->SetPosition(at);
        auto* r = t->AddComponent<RaycastIgnite>();
        r->maxDist = 5.f;
        return r;
    }
};

TEST_F(IgnitersTest, ASolidObstacleBlocksACastIgniterAndATriggerDoesNot) {
    FlammableObject* f = Plank({0, 1, 0});
    // A high ignition time keeps the plank unlit, so that its progress can be read.
    f->ignitionTime = 100.f;
    Wall({0, 2.5f, 0}, true);
    Frames(1);
    RaycastIgnite* torch = Torch({0, 4, 0});
    Frames(1);
    torch->CastRayCastIgnite();
    EXPECT_GT(f->GetCurrentIgnitionProgress(), 0.f) << "a trigger in between does not block";

    // Set up 5 to the side, out of the way of the first torch, which is still present.
    FlammableObject* g = Plank({5, 1, 0});
    g->ignitionTime = 100.f;
    Wall({5, 2.5f, 0}, false);
    RaycastIgnite* blocked = Torch({5, 4, 0});
    Frames(1);
    blocked->CastRayCastIgnite();
    EXPECT_EQ(g->GetCurrentIgnitionProgress(), 0.f);
}

TEST_F(IgnitersTest, ACastIgniterAtTenChecksASecondLightsGameWoodInAboutHalfASecond) {
    FlammableObject* f = Plank({0, 1, 0});
    f->ignitionTime = 0.4f;  // the game's wood
    Frames(1);
    Torch({0, 3, 0});
    int frames = 0;
    // The limit of 600 frames, or 10 s, ends the test if the plank never lights.
    while (!f->onFire && frames < 600) {
        Frames(1, 1.f / 60.f);
        ++frames;
    }
    // Accepts roughly 0.38 to 0.62 s.
    EXPECT_NEAR(static_cast<float>(frames) / 60.f, 0.5f, 0.12f);
}

TEST_F(IgnitersTest, WithoutGoingThroughOnlyTheLastFlammableHitIsPutOut) {
    FlammableObject* near = Plank({0, 3, 0});
    FlammableObject* far = Plank({0, 1, 0});
    Frames(1);
    near->SetOnFireFromCenter();
    far->SetOnFireFromCenter();
    near->approxSize = far->approxSize = 100.f;
    GameObject* hose = GameObject::Create("Hose");
    hose->transform()->SetPosition({0, 5, 0});
    auto* x = hose->AddComponent<RaycastExtinguish>();
    // The far plank's top is at 1.5, which is 3.5 below the hose and so within range.
    x->maxDist = 6.f;
    // Without this the frame below could cast by itself, and the radii would no longer come from
    // the explicit calls alone.
    x->repeatingRaycast = false;
    Frames(1);
    x->CastRayCastExtinguish();
    // The engine returns hits nearest first, so the last flammable one is the far plank; the near
    // one is flammable too, so nothing counts as an obstacle.
    EXPECT_EQ(near->GetPutOutRadius(), 0.f);
    EXPECT_GT(far->GetPutOutRadius(), 0.f);
    x->goThroughObjects = true;
    x->CastRayCastExtinguish();
    // The near radius was exactly 0 after the first cast, so any gain comes from this second one.
    EXPECT_GT(near->GetPutOutRadius(), 0.f) << "going through: every flammable hit";
}

TEST_F(IgnitersTest, ASphereExtinguisherDoesNotGrowTheAreaBeyondRecentring) {
    FlammableObject* f = Plank({0, 1, 0});
    Frames(1);
    f->SetOnFireFromCenter();
    f->approxSize = 100.f;
    GameObject* go = GameObject::Create("Sprinkler");
    go->transform()->SetPosition({0, 1, 0});
    auto* s = go->AddComponent<SphereExtinguish>();
    s->raycastRadius = 0.8f;
    // Many treatments in a row; a radius that grew with each hit would end well above 0.8.
    Seconds(1.f);
    EXPECT_FLOAT_EQ(f->GetPutOutRadius(), 0.8f) << "hits in the middle add a growth of 0";
}

TEST_F(IgnitersTest, ParticlesLightWhatTheyHit) {
    FlammableObject* f = Plank({0, 1, 0});
    f->ignitionTime = 0.2f;
    GameObject* go = GameObject::Create("Flamethrower");
    auto* ps = go->AddComponent<ParticleSystem>();
    go->AddComponent<ParticleIgnite>()->IgnitePowerMultiplier = 50.f;
    Frames(1);
    BoxCollider* box = f->GetComponent<BoxCollider>();
    // Raises the collision event by hand, with no frame in between, so the hits must add up on
    // their own. The collider in the event is what leads to the plank.
    for (int i = 0; i < 5; ++i)
        ps->onParticleCollision.Invoke(ps, ParticleCollisionEvent{{0, 1.5f, 0}, {0, 1, 0}, {}, box});
    EXPECT_TRUE(f->onFire);
}

}  // namespace
}  // namespace demolab::test
