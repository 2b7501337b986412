// Admission at the cap and the freezer together, with real fragment bodies in the world: a fragment
// that loses its place dissolves (its collider goes off) and the freezer, in that same frame and
// before the next physics step, freezes what it sampled, the dissolving fragment included.
#include <gtest/gtest.h>

#include <algorithm>

#include "DestructionTestSupport.h"
#include "destruction/Debri.h"
#include "platform/physics/Physics.h"

namespace demolab::test {
namespace {

Debri* PreparedFragment(const Vector3& at) {
    GameObject* go = GameObject::Create("Fragment");
    go->transform()->SetPosition(at);
    go->AddComponent<MeshFilter>()->mesh = MakeCubeMesh();
    Debri* d = go->AddComponent<Debri>();
    d->PreInitialize();
    d->connector = Ref<Connector>();  // no neighbour search: its queries would settle the world early
    return d;
}

// Two breaks at a full list in the very frame in which the freezer comes back from its second
// wait, before its turn: one moving fragment is replaced (it dissolves, its collider goes off) and
// one newcomer is refused. The frame is found as the freezer finds it: its first wait ends in the
// first frame at or after samplesAt, the second 0.9 / F later.
struct BreaksBeforeTheFreeze : Component {
    DEMOLAB_COMPONENT(BreaksBeforeTheFreeze)
    double samplesAt = 0, secondWait = 0;
    double freezeAt = -1;
    bool done = false;
    void Update() override {
        if (done) return;
        if (freezeAt < 0) {
            if (Time::time >= samplesAt) freezeAt = Time::time + secondWait;
            return;
        }
        if (Time::time < freezeAt) return;
        done = true;
        for (int i = 0; i < 2; ++i)
            PreparedFragment(Vector3(-3.f + 6.f * static_cast<float>(i), 4.f, 6.f))->Initialize();
    }
};

using CapAndFreezerTest = DestructionFixture;

TEST_F(CapAndFreezerTest, FragmentsReplacedAtTheCapWhileTheFreezerSamples) {
    Ground();
    Manager()->maxDebris = 12;  // the freezer starts with the second admission
    manager->freezeY = 6.f;
    std::vector<Ref<Debri>> resting;
    for (int i = 0; i < 12; ++i) {
        // Resting on the ground (top at 0.5; a fragment is 0.96 high).
        Debri* d = PreparedFragment(Vector3(-12.f + 2.f * static_cast<float>(i), 0.5f + 0.48f, 0.f));
        d->Initialize();
        resting.emplace_back(d);
    }
    ASSERT_TRUE(manager->freezerStarted);
    ASSERT_EQ(manager->activeCount(), 12);
    const double start = Time::time;
    auto* breaks = GameObject::Create("Breaker")->AddComponent<BreaksBeforeTheFreeze>();
    breaks->samplesAt = start + 2.0 / manager->freezeCheckFrequency;
    breaks->secondWait = 0.9 / manager->freezeCheckFrequency;
    Frames(45);
    ASSERT_TRUE(breaks->done);
    EXPECT_FALSE(manager->debrisFrozenList.empty());

    std::vector<Ref<GameObject>> frozenWhileDissolving;
    int frozen = 0;
    for (const Ref<Debri>& r : resting) {
        Debri* d = r.get();
        if (!d || !d->frozen) continue;
        ++frozen;
        EXPECT_TRUE(d->myrigidbody->isKinematic());
        if (d->dissolving()) {
            frozenWhileDissolving.emplace_back(d->gameObject());
            EXPECT_FALSE(d->mycollider->enabled());
        }
    }
    EXPECT_GT(frozen, 0);
    EXPECT_FALSE(frozenWhileDissolving.empty());  // the sequence that used to reach a stale collider
    EXPECT_LE(manager->activeCount(), manager->maxDebris);

    // Play on: the dissolving ones finish; what was frozen at rest stays frozen and in the world.
    Frames(240);
    for (const Ref<GameObject>& go : frozenWhileDissolving) EXPECT_FALSE(go);
    EXPECT_GT(Physics::stats().kinematicBodies, 0);
    RaycastHit hit;
    int standing = 0;
    for (const Ref<Debri>& r : resting)
        if (Debri* d = r.get(); d && d->frozen && !d->dissolving()) {
            ++standing;
            ASSERT_TRUE(
                Physics::Raycast(d->transform()->position() + Vector3(0, 3, 0), Vector3(0, -1, 0), hit));
            EXPECT_EQ(hit.collider, d->mycollider.get());
        }
    EXPECT_GT(standing, 0);
}

}  // namespace
}  // namespace demolab::test
