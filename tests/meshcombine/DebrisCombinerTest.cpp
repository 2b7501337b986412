// The debris manager's combiner on real fragments: groups of maxMeshCombined built one per frame,
// a mesh that lost too many members taken apart, a super-combiner rebuilt after the 35th
// departure, and the freezer leaving everything above freezeY alone.
#include <gtest/gtest.h>

#include <vector>

#include "destruction/CombinerSetup.h"
#include "destruction/Debri.h"
#include "destruction/DebriManager.h"
#include "destruction/DebriMeshCombiner.h"
#include "destruction/ExplosionRigid.h"
#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PreferenceStore.h"

namespace demolab {
namespace {

// The fixture builds a fresh scene holding one DebriManager, and the tests step it by hand, so the
// manager's routines advance only as frames are ticked. Fragments are laid out and usually put
// straight into debrisFrozenList, which lets a test run the combiner without waiting for the
// freezer. The combiner moves them into debrisCombinedList and adds a record per group to
// combinerList. Waking members through ExplosionRigid then drives the other path, where a group is
// dissolved or queued for a rebuild. The tests judge the outcome by those lists, the members'
// flags and which renderers are enabled.
struct DebrisCombinerTest : ::testing::Test {
    DebrisCombinerTest() {
        Time::Reset();
        Random::InitState(3);
        PreferenceStore::OpenInMemory();
        manager = GameObject::Create("DebriManager")->AddComponent<DebriManager>();
        manager->freezeY = 6.f;
    }

    Debri* Fragment(const Vector3& at) {
        GameObject* go = GameObject::Create("Fragment");
        go->transform()->SetPosition(at);
        go->AddComponent<MeshFilter>()->mesh = MakeCubeMesh();
        go->AddComponent<MeshRenderer>()->sharedMaterials = {stone};
        Debri* d = go->AddComponent<Debri>();
        go->AddComponent<ExplosionRigid>();
        d->PreInitialize();
        // Cleared between the two calls, so that Initialize already sees an empty connector.
        d->connector = Ref<Connector>();  // no neighbour joints: the pieces only lie there
        d->Initialize();
        return d;
    }
    // n fragments frozen in a flat grid low in the structure, as the freezer leaves them.
    std::vector<Debri*> FrozenPile(int n) {
        manager->freezeBodies = false;  // these tests drive the combiner themselves
        std::vector<Debri*> out;
        for (int i = 0; i < n; ++i) {
            // Thirty pieces to a row, 1.5 apart, so unit cubes never touch: i = 31 lands at x =
            // 1.5, z = 1.5. The height of 1 is well below the fixture's freezeY of 6.
            Debri* d =
                Fragment(Vector3(static_cast<float>(i % 30) * 1.5f, 1.f, static_cast<float>(i / 30) * 1.5f));
            d->Freeze();
            manager->debrisFrozenList.emplace_back(d);
            out.push_back(d);
        }
        Frames(1);  // first frames: the blast handlers are set up
        return out;
    }
    // Advances simulated time by n/60 s, so waits in the tests are counted in frames and do not
    // depend on the machine's speed.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene.Tick(1.f / 60.f);
    }
    // Counts enabled flags only; a piece drawn through a combined mesh counts as not visible.
    static int Visible(const std::vector<Debri*>& list) {
        int n = 0;
        for (Debri* d : list)
            if (d->GetComponent<MeshRenderer>()->enabled()) ++n;
        return n;
    }

    // Declared first and therefore constructed before the constructor body runs, which creates the
    // manager's object.
    Scene scene;
    DebriManager* manager = nullptr;
    MaterialPtr stone = std::make_shared<Material>("Stone");
};

TEST_F(DebrisCombinerTest, SixHundredThirtyFrozenGiveTwelveGroupsOfFiftyOnePerFrameAndOneOfThirty) {
    std::vector<Debri*> pile = FrozenPile(630);
    manager->StartRoutine(manager->DebrisCombiner());
    ASSERT_TRUE(manager->combinerStarted);

    std::vector<size_t> perFrame;
    // The cap of 400 frames turns a combiner that never finishes into a failed assertion below
    // instead of an endless loop.
    for (int i = 0; i < 400 && manager->combinerStarted; ++i) {
        Frames(1);
        perFrame.push_back(manager->combinerList.size());
    }
    ASSERT_FALSE(manager->combinerStarted);
    ASSERT_EQ(manager->combinerList.size(), 13u);
    // Spread over frames: a group at a frame's end, the next at the next frame's end.
    int framesThatAdded = 0;
    // Starts at 1 because each sample is compared with the one before it. If the first sample
    // already holds one group, 12 of the 13 remain to be seen, and one frame that adds two brings
    // the count of growing frames down to 11.
    for (size_t i = 1; i < perFrame.size(); ++i) {
        EXPECT_LE(perFrame[i], perFrame[i - 1] + 2);
        if (perFrame[i] > perFrame[i - 1]) ++framesThatAdded;
    }
    EXPECT_GE(framesThatAdded, 11);
    for (size_t i = 0; i < 12; ++i) {
        const auto& rec = manager->combinerList[i];
        EXPECT_EQ(rec->combinedList.size(), 50u);
        // Both IDs must equal the record's index in combinerList; they are renumbered when an
        // earlier record goes.
        EXPECT_EQ(rec->meshCombiner->listID, static_cast<int>(i));
        EXPECT_EQ(rec->mclistID, static_cast<int>(i));
        EXPECT_EQ(rec->meshCombiner->combinedRenderers(), 50);
    }
    EXPECT_EQ(manager->combinerList[12]->combinedList.size(), 30u);
    EXPECT_EQ(manager->debrisCombinedList.size(), 630u);
    EXPECT_TRUE(manager->debrisFrozenList.empty());
    // The combined meshes draw the pieces now, so each member's own renderer has to be off.
    EXPECT_EQ(Visible(pile), 0);
    for (Debri* d : pile) EXPECT_TRUE(d->GetComponent<ExplosionRigid>()->combinable);
}

TEST_F(DebrisCombinerTest, AFreezerStartsTheCombinerOnlyAboveSixHundredFrozen) {
    // 600 comes first, while combinerStarted is still false from the fresh fixture, so the flag
    // can only be raised by the 601 pass.
    for (int frozen : {600, 601}) {
        manager->debrisFrozenList.clear();
        // Empty references are enough, because this test depends on the length of the list and not
        // on its contents.
        for (int i = 0; i < frozen; ++i) manager->debrisFrozenList.emplace_back(nullptr);
        manager->StartRoutine(manager->DebrisFreezer());
        Frames(30);
        EXPECT_EQ(manager->combinerStarted, frozen == 601) << frozen << " frozen";
        if (manager->combinerRunning()) Frames(200);
    }
}

TEST_F(DebrisCombinerTest, TwentySixWokenFromFiftyTakeTheMeshApartAndTheRestShowThemselves) {
    std::vector<Debri*> pile = FrozenPile(100);
    manager->StartRoutine(manager->DebrisCombiner());
    Frames(200);
    ASSERT_EQ(manager->combinerList.size(), 2u);
    // Holding the shared pointer keeps the record readable after the manager has dropped it from
    // combinerList.
    std::shared_ptr<CombinerSetup> first = manager->combinerList[0];
    // A copy, so the indices used below stay fixed whatever the departures do to the record's own
    // list.
    std::vector<Ref<GameObject>> members = first->combinedList;
    for (int i = 0; i < 26; ++i) members[static_cast<size_t>(i)]->GetComponent<ExplosionRigid>()->TryAwake();
    EXPECT_TRUE(first->destroyed);
    ASSERT_EQ(manager->combinerList.size(), 1u);
    EXPECT_EQ(manager->combinerList[0]->meshCombiner->listID, 0);  // the later record moved up
    EXPECT_EQ(manager->combinerList[0]->mclistID, 0);
    // 100 less the 26 woken: the 24 left over from the dissolved group stay in this list beside
    // the 50 of the intact one.
    EXPECT_EQ(manager->debrisCombinedList.size(), 74u);
    Frames(1);
    // The 24 that were not woken stay frozen, but leave the combiner's hierarchy and draw
    // themselves again.
    for (size_t i = 26; i < members.size(); ++i) {
        GameObject* go = members[i].get();
        Debri* d = go->GetComponent<Debri>();
        EXPECT_TRUE(d->frozen);
        EXPECT_FALSE(go->GetComponent<ExplosionRigid>()->combinable);
        EXPECT_EQ(go->transform()->parent(), nullptr);  // the map root (none here)
        EXPECT_TRUE(go->GetComponent<MeshRenderer>()->enabled());
    }
    for (int i = 0; i < 26; ++i) {
        GameObject* go = members[static_cast<size_t>(i)].get();
        EXPECT_FALSE(go->GetComponent<Debri>()->frozen);
        EXPECT_TRUE(go->GetComponent<MeshRenderer>()->enabled());
    }
    // Taking it apart again is reported and repairs nothing that is not broken.
    first->DissolveMC();
    // The surviving record belongs to the other group and must not be removed by the repeated
    // call.
    EXPECT_EQ(manager->combinerList.size(), 1u);
}

TEST_F(DebrisCombinerTest, TheThirtyFifthDepartureQueuesASuperCombinerWhichIsRebuiltNotTakenApart) {
    std::vector<Debri*> pile = FrozenPile(100);
    // Passing true gives a record with forceUnchange set, which answers departures with a rebuild
    // where an ordinary group would be dissolved.
    std::shared_ptr<CombinerSetup> super = manager->createNewMC(true);
    ASSERT_TRUE(super->forceUnchange);
    for (Debri* d : pile) super->AddCombinable(d->gameObject());
    // The combiner routine is not run here, so the manager's list is filled by hand; clearing it
    // first makes it hold exactly these 100.
    manager->debrisCombinedList.clear();
    for (Debri* d : pile) manager->debrisCombinedList.emplace_back(d->gameObject());
    super->Combine();
    // The same pointer is read again after the rebuild, so the rebuild has to reuse this component
    // and not replace it.
    DebriMeshCombiner* mc = super->meshCombiner.get();
    ASSERT_EQ(mc->combinedRenderers(), 100);

    // The first 34 departures are only counted; nothing is queued yet.
    for (int i = 0; i < 34; ++i) pile[static_cast<size_t>(i)]->GetComponent<ExplosionRigid>()->TryAwake();
    EXPECT_FALSE(mc->recombinedUpdate);
    EXPECT_EQ(mc->recombineRequests, 34);
    EXPECT_TRUE(manager->recombineQueue.empty());
    pile[34]->GetComponent<ExplosionRigid>()->TryAwake();
    EXPECT_TRUE(mc->recombinedUpdate);
    // Queuing the rebuild resets the counter, so later departures are counted from zero.
    EXPECT_EQ(mc->recombineRequests, 0);
    Frames(5);
    EXPECT_TRUE(manager->recombineQueue.empty());
    EXPECT_FALSE(super->destroyed);
    // 100 less the 35 that left.
    EXPECT_EQ(mc->combinedRenderers(), 65);
    EXPECT_EQ(super->combinedList.size(), 65u);
    // More leave while it rests after the rebuild: nothing is queued.
    for (int i = 35; i < 90; ++i) pile[static_cast<size_t>(i)]->GetComponent<ExplosionRigid>()->TryAwake();
    // Indices 35 to 89 are 55 more departures, well past the 35 that triggered the first rebuild,
    // yet the resting combiner neither queues nor dissolves.
    EXPECT_FALSE(super->destroyed);
    EXPECT_TRUE(manager->recombineQueue.empty());
    // 310 frames are a little over five seconds, by which time the rest must have ended.
    Frames(5 * 60 + 10);
    EXPECT_FALSE(mc->recombinedUpdate);
}

// The freezer only freezes what lies below freezeY.
TEST_F(DebrisCombinerTest, FreezerFreezesOnlyBelowFreezeY) {
    // The box is 10 high and centred at -4.5, so its top is at 0.5. A unit cube centred at 0.98
    // reaches down to 0.48 and so starts in contact with it.
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition(Vector3(0.f, -4.5f, 0.f));
    ground->AddComponent<BoxCollider>()->set_size(Vector3(100.f, 10.f, 100.f));
    manager->maxDebris = 10;  // the freezer starts with the second admission
    struct Case {
        float freezeY;
        bool frozen;
    };
    // The pieces' height of 0.98 lies below 6 but above 0.9, so only the first case may freeze
    // them.
    for (const Case c : {Case{6.f, true}, Case{0.9f, false}}) {
        manager->freezeY = c.freezeY;
        std::vector<Debri*> pieces;
        for (int i = 0; i < 3; ++i)
            pieces.push_back(Fragment(Vector3(static_cast<float>(i) * 3.f, 0.98f, 0.f)));
        ASSERT_TRUE(manager->freezerStarted);
        Frames(40);
        for (Debri* d : pieces) {
            EXPECT_EQ(d->frozen, c.frozen) << "freezeY " << c.freezeY;
            Destroy(d->gameObject());
        }
        // Lets the destroyed pieces go before the lists are emptied, so the second case does not
        // start with entries from the first.
        Frames(2);
        manager->debrisFrozenList.clear();
        manager->debrisActiveList.clear();
    }
}

}  // namespace
}  // namespace demolab
