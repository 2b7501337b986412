/*
 * Follows single fragments through their life: prepared, admitted by Initialize, frozen and woken,
 * and finally dissolved or vanished, with the manager's lists checked along the way. A refusal
 * ends differently by route: a fragment refused at its break dissolves, one refused on waking only
 * loses its collider. Objects that may be destroyed are watched through Ref, which turns false
 * once they are gone, because a raw pointer must not be used after the frames that destroy them.
 */
#include <gtest/gtest.h>

#include "DestructionTestSupport.h"
#include "destruction/Debri.h"
#include "destruction/MapEnd.h"
#include "destruction/SimpleDissolver.h"

namespace demolab::test {
namespace {

struct DebriTest : DestructionFixture {
    // A prepared fragment: cube mesh, convex collider, body.
    Debri* Prepared(const Vector3& at, bool gravity = true) {
        GameObject* go = GameObject::Create("Fragment");
        go->transform()->SetPosition(at);
        go->AddComponent<MeshFilter>()->mesh = MakeCubeMesh();
        Debri* d = go->AddComponent<Debri>();
        // Needs the mesh in place, as the collider is made from it, and it creates the body, so
        // myrigidbody can be used only from here on.
        d->PreInitialize();
        d->myrigidbody->set_useGravity(gravity);
        return d;
    }
};

TEST_F(DebriTest, DissolvingShrinksInScaledTimeThenDestroys) {
    Manager();
    GameObject* go = GameObject::Create("Fragment");
    go->transform()->SetLocalScale(Vector3(0.96f));
    Debri* d = go->AddComponent<Debri>();
    Ref<GameObject> ref(go);
    d->Dissolve();
    // (0.96 - 0.02) / 0.6 = 1.567 s
    Frames(90);  // 1.5 s
    ASSERT_TRUE(ref);
    // After 90 frames the scale is about 0.96 - 0.6 x 1.5 = 0.06, still above the 0.02 at which
    // the fragment is destroyed.
    EXPECT_GT(go->transform()->localScale().x, 0.02f);
    Time::timeScale = 0.f;
    const float frozenScale = go->transform()->localScale().x;
    // Half a second of frames at time scale 0 must not shrink it; in unscaled time it would be
    // gone by now.
    Frames(30);
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, frozenScale);
    Time::timeScale = 1.f;
    // Makes 98 running frames in all, or 1.63 s, just past the 1.567 s needed.
    Frames(8);
    EXPECT_FALSE(ref);
}

TEST_F(DebriTest, VanishingWithoutAdmissionLeavesTheListsAlone) {
    Manager();
    GameObject* go = GameObject::Create("Fragment");
    Debri* d = go->AddComponent<Debri>();
    GameObject* other = GameObject::Create("Admitted");
    Debri* admitted = other->AddComponent<Debri>();
    // Gives the lists an entry that belongs to someone else. If Vanish removed anything for a
    // fragment that was never admitted, this entry would be the one lost.
    admitted->listID = manager->DebriApprove(admitted, false);
    d->Vanish();
    // Destruction is only pending at this point, so `go` can still be read.
    EXPECT_TRUE(go->destroyPending());
    EXPECT_EQ(manager->debrisList.size(), 1u);
    EXPECT_EQ(manager->debrisActiveList.size(), 1u);
}

TEST_F(DebriTest, WokenFragmentRefusedAtTheCapLosesItsCollider) {
    Manager()->maxDebris = 2;
    manager->freezeBodies = false;
    std::vector<Debri*> frags;
    for (int i = 0; i < 3; ++i) frags.push_back(Prepared(Vector3(i * 2.f, 5.f, 0.f)));
    frags[0]->Initialize();
    frags[1]->Initialize();
    // Frozen without ever having been admitted, so waking it makes its first request, and the two
    // places are already taken.
    frags[2]->Freeze();
    manager->replaceDebri = true;  // the next full request is refused
    frags[2]->Unfreeze();
    EXPECT_EQ(frags[2]->listID, -1);
    EXPECT_FALSE(frags[2]->mycollider->enabled());
    // Dynamic and without a collider, it falls through the level and rests on nothing, so it needs
    // no place on the lists.
    EXPECT_FALSE(frags[2]->myrigidbody->isKinematic());
    EXPECT_FALSE(frags[2]->frozen);
}

TEST_F(DebriTest, FragmentRefusedAtItsBreakDissolvesInsteadOfMovingOnNoList) {
    Manager()->maxDebris = 2;
    manager->freezeBodies = false;
    std::vector<Debri*> frags;
    for (int i = 0; i < 3; ++i) frags.push_back(Prepared(Vector3(i * 2.f, 5.f, 0.f)));
    frags[0]->Initialize();
    frags[1]->Initialize();
    manager->replaceDebri = true;  // the next full request is refused
    frags[2]->Initialize();
    // Taken while the fragment still exists; frags[2] itself must not be used after the 100 frames
    // below, 1.67 s, in which it shrinks away.
    Ref<GameObject> refused(frags[2]->gameObject());
    EXPECT_EQ(frags[2]->listID, -1);
    EXPECT_TRUE(frags[2]->dissolving());
    EXPECT_FALSE(frags[2]->mycollider->enabled());
    EXPECT_EQ(manager->debrisList.size(), 2u);
    EXPECT_EQ(manager->debrisActiveList.size(), 2u);
    // The admitted ones are untouched; the refused one shrinks away, (0.96 - 0.02) / 0.6 s.
    Frames(100);
    EXPECT_FALSE(refused);
    EXPECT_FALSE(frags[0]->dissolving());
    EXPECT_TRUE(frags[0]->mycollider->enabled());
}

TEST_F(DebriTest, FreezeMakesKinematicAndLeavesTheActiveList) {
    Manager();
    Debri* d = Prepared(Vector3(0, 5, 0));
    d->Initialize();
    ASSERT_NE(d->listID, -1);
    const int id = d->listID;
    d->Freeze();
    EXPECT_TRUE(d->myrigidbody->isKinematic());
    EXPECT_TRUE(manager->debrisActiveList.empty());
    EXPECT_EQ(manager->debrisList.size(), 1u);
    // A frozen fragment keeps its id and its place on debrisList. That is why waking it puts it
    // back on the active list without a second entry.
    EXPECT_EQ(d->listID, id);
    d->Unfreeze();
    EXPECT_FALSE(d->myrigidbody->isKinematic());
    EXPECT_EQ(manager->debrisActiveList.size(), 1u);
    EXPECT_EQ(manager->debrisList.size(), 1u);
}

TEST_F(DebriTest, SimpleDissolverShrinksSlowlyOrRemovesAtOnce) {
    struct Case {
        float speed;
        bool goneAfterOneFrame;
    };
    // At speed 2 one frame takes off about 50 / 60 x 2 = 1.67, more than the whole scale of 1, so
    // the object goes at once. At 0.1 it loses roughly a twelfth.
    for (const Case& c : {Case{0.1f, false}, Case{2.f, true}}) {
        GameObject* go = GameObject::Create("Barrel");
        Ref<GameObject> ref(go);
        go->AddComponent<SimpleDissolver>()->Dissolve(c.speed);
        // Checked before any frame: the layer changes within the call.
        EXPECT_EQ(go->layer(), 2);
        Frames(1);
        EXPECT_EQ(!ref, c.goneAfterOneFrame) << c.speed;
        // `go` may be read only in the slow case; in the other it has been destroyed.
        if (!c.goneAfterOneFrame) {
            const float shrunk = 1.f - go->transform()->localScale().x;
            // 50 x dt x speed (0.08..0.13) for one frame of 1/60 s
            EXPECT_GE(shrunk, 50.f / 60.f * 0.08f - 1e-5f);
            EXPECT_LE(shrunk, 50.f / 60.f * 0.13f + 1e-5f);
        }
    }
}

TEST_F(DebriTest, FragmentsEnteringTheMapEndVanish) {
    Manager();
    GameObject* end = GameObject::Create("MapEnd");
    end->transform()->SetPosition(Vector3(0, -20, 0));
    auto* box = end->AddComponent<BoxCollider>();
    box->set_size(Vector3(50, 4, 50));
    // As a trigger the box reports overlaps without pushing bodies out. It reaches from y = -22 to
    // -18, so both objects below start inside it.
    box->set_isTrigger(true);
    end->AddComponent<MapEnd>();
    // Has a body and a collider but no Debri, and so must survive in the same box.
    GameObject* plain = GameObject::Create("Plain");
    plain->transform()->SetPosition(Vector3(5, -20, 0));
    plain->AddComponent<Rigidbody>()->set_useGravity(false);
    plain->AddComponent<BoxCollider>();
    // Without gravity it stays where it is, so its removal can only come from the trigger.
    Debri* d = Prepared(Vector3(0, -20, 0), false);
    d->Initialize();
    Ref<GameObject> frag(d->gameObject()), other(plain);
    Frames(5);
    EXPECT_FALSE(frag);
    EXPECT_TRUE(other);
    // Vanishing also took the admitted fragment off the manager's list, leaving no entry for a
    // destroyed object.
    EXPECT_TRUE(manager->debrisList.empty());
}

}  // namespace
}  // namespace demolab::test
