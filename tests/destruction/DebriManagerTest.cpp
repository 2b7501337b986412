/*
 * Puts debris fragments through the manager's admission by hand and checks what follows: its
 * lists, the freezer, the labels and progress events, and the templates it builds over several
 * frames. A fragment asks through DebriApprove and keeps the answer in listID, where -1 means
 * refused; an admitted one is on debrisList and debrisActiveList, and freezing takes it off the
 * second only. Manager() or BuildTemplates() has to run before a test touches `manager`. Timed
 * work advances only inside Frames, at 1/60 s a frame, so a check made before Frames sees just
 * what the call did at once.
 */
#include <gtest/gtest.h>

#include "DestructionTestSupport.h"
#include "destruction/Connector.h"
#include "destruction/Debri.h"
#include "platform/core/Log.h"
#include "platform/ui/Widgets.h"

namespace demolab::test {
namespace {

struct DebriManagerTest : DestructionFixture {
    // Plain fragments (no body): admission only looks at the lists.
    Debri* Fragment() {
        GameObject* go = GameObject::Create("Fragment");
        return go->AddComponent<Debri>();
    }
    // Stores the verdict in listID as the caller of DebriApprove must, so a test can read
    // acceptance (0 or more) or refusal (-1) from the fragment. It returns the fragment in both
    // cases.
    Debri* Admit() {
        Debri* d = Fragment();
        d->listID = manager->DebriApprove(d, false);
        d->activated = true;
        return d;
    }
    // Admits all n without a frame passing, so nothing that runs over frames can thin the lists in
    // between.
    void Fill(int n) {
        for (int i = 0; i < n; ++i) Admit();
    }
};

TEST_F(DebriManagerTest, FullActiveListAlternatesReplaceAndRefuse) {
    Manager()->freezeBodies = false;
    Fill(1500);
    std::vector<int> ids;
    // The list is full at 1500, so each of these four requests meets the cap. The first takes the
    // place of an older fragment, the second is refused, and so on in turn.
    for (int i = 0; i < 4; ++i) ids.push_back(Admit()->listID);
    EXPECT_GE(ids[0], 0);
    EXPECT_EQ(ids[1], -1);
    EXPECT_GE(ids[2], 0);
    EXPECT_EQ(ids[3], -1);
    EXPECT_EQ(manager->debrisActiveList.size(), 1500u);
    int dissolving = 0;
    for (Debri* d : scene.FindObjectsOfType<Debri>()) dissolving += d->dissolving() ? 1 : 0;
    // One for each replacement: four requests, two replacements. The refused two are not
    // dissolving, because DebriApprove only answers; acting on a refusal is left to its caller.
    EXPECT_EQ(dissolving, 2);
    // Replaced fragments left the all-debris list; refused ones never joined it.
    EXPECT_EQ(manager->debrisList.size(), 1500u);
}

TEST_F(DebriManagerTest, BelowTwoEveryNewcomerIsRefusedOnceFull) {
    // With a cap of 1 the replace-and-refuse turn is not used: the first fragment gets id 0 and
    // keeps its place, and three requests in a row get -1 where a larger cap would let every other
    // one in.
    Manager()->maxDebris = 1;
    Manager()->freezeBodies = false;
    EXPECT_EQ(Admit()->listID, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Admit()->listID, -1);
    EXPECT_EQ(manager->debrisActiveList.size(), 1u);
}

TEST_F(DebriManagerTest, FreezerStartsOnTheHundredFiftyFirstFragmentOnce) {
    Manager();
    LogCapture log;
    // The start point follows maxDebris: it is the first count past a tenth of it. With the cap of
    // 1500 that is fragment 151; with a cap of 10, as in the freezer tests below, it is the
    // second.
    Fill(150);
    EXPECT_FALSE(manager->freezerStarted);
    EXPECT_FALSE(log.ContainsSubstring("Start freezer"));
    Fill(1);
    EXPECT_TRUE(manager->freezerStarted);
    EXPECT_TRUE(log.Contains("Start freezer on 151 debris"));
    log.Clear();
    // No frame has passed, so the freezer is still marked as started and these five admissions
    // must not start another one beside it.
    Fill(5);
    EXPECT_FALSE(log.ContainsSubstring("Start freezer"));
}

TEST_F(DebriManagerTest, FreezerFreezesOnlyRestingFragmentsBelowTheFreezeHeight) {
    Manager()->maxDebris = 10;  // the freezer starts at the second admission
    manager->freezeY = 6.f;
    // The fragments have no body, so the test moves them itself. A shift of 0.05 between the two
    // samples still counts as rest and 0.2 does not; the third never moves and is kept out by its
    // height alone, 7 against a freezeY of 6.
    struct Case {
        Vector3 at;
        Vector3 moveBetweenSamples;
        bool frozen;
    };
    const Case cases[] = {
        {{0, 1, 0}, {0.05f, 0, 0}, true},
        {{2, 1, 0}, {0.2f, 0, 0}, false},
        {{4, 7, 0}, {0, 0, 0}, false},  // above freezeY
    };
    std::vector<Debri*> frags;
    for (const Case& c : cases) {
        Debri* d = Fragment();
        d->transform()->SetPosition(c.at);
        d->listID = manager->DebriApprove(d, false);
        frags.push_back(d);
    }
    ASSERT_TRUE(manager->freezerStarted);
    // 25 frames are 0.417 s, just past the wait. Moving the fragments any earlier would put the
    // shift into the first sample, and all of them would look at rest.
    Frames(25);  // first wait 0.4 s: samples taken
    for (size_t i = 0; i < frags.size(); ++i)
        frags[i]->transform()->SetPosition(cases[i].at + cases[i].moveBetweenSamples);
    Frames(15);  // second wait 0.18 s
    EXPECT_FALSE(manager->freezerStarted);
    for (size_t i = 0; i < frags.size(); ++i) EXPECT_EQ(frags[i]->frozen, cases[i].frozen) << i;
    // Three were admitted and one froze, which moves it from the active list to the frozen one.
    EXPECT_EQ(manager->debrisFrozenList.size(), 1u);
    EXPECT_EQ(manager->debrisActiveList.size(), 2u);
}

// Once started, the freezer looks again while fragments move, with no admission to start it; above
// freezeY a fragment is frozen when it stayed put over a whole pause between two such looks.
TEST_F(DebriManagerTest, LooksGoOnAfterTheLastAdmission) {
    Manager()->maxDebris = 10;  // the freezer starts at the second admission
    manager->freezeY = 6.f;
    struct Case {
        Vector3 at;
        // The slow one covers only 0.03 to 0.06 during a look's 0.18 s, about what a resting
        // fragment may. Only the longer pause between two looks gives it away.
        Vector3 creep;  // moved every sixth of a second
        bool frozen;
    };
    const Case cases[] = {
        {{0, 1, 0}, {0, 0, 0}, true},        // moved during the first look, then rests
        {{4, 7, 0}, {0, 0, 0}, true},        // at rest on a heap above freezeY
        {{8, 7, 0}, {0.03f, 0, 0}, false},   // creeping above it
        {{12, 1, 0}, {0.15f, 0, 0}, false},  // sliding below it
    };
    std::vector<Debri*> frags;
    for (const Case& c : cases) {
        Debri* d = Fragment();
        d->transform()->SetPosition(c.at);
        d->listID = manager->DebriApprove(d, false);
        frags.push_back(d);
    }
    // Moves each fragment by its creep, then runs ten frames, so three rounds make 0.5 s and
    // thirty make 5 s.
    auto play = [&](int sixths) {
        for (int t = 0; t < sixths; ++t) {
            for (size_t i = 0; i < frags.size(); ++i)
                frags[i]->transform()->SetPosition(frags[i]->transform()->position() + cases[i].creep);
            Frames(10);
        }
    };
    play(3);  // the first look's samples
    // A jump of 0.2 after the samples makes this fragment fail the first look. It can then freeze
    // only if a later look happens, which is what the test is after.
    frags[0]->transform()->SetPosition(cases[0].at + Vector3(0.2f, 0, 0));
    play(1);
    EXPECT_TRUE(manager->debrisFrozenList.empty());
    play(30);  // 5 s, no admission
    for (size_t i = 0; i < frags.size(); ++i) EXPECT_EQ(frags[i]->frozen, cases[i].frozen) << i;
    EXPECT_EQ(manager->debrisActiveList.size(), 2u);
}

TEST_F(DebriManagerTest, WokenFragmentIsNotCountedTwice) {
    Manager();
    Debri* d = Admit();
    manager->DeactivateDebri(d);
    // The `true` marks a fragment that is waking up. It is still on debrisList, so it may rejoin
    // the active list but must not be entered on debrisList again.
    EXPECT_GE(manager->DebriApprove(d, true), 0);
    EXPECT_EQ(manager->debrisList.size(), 1u);
    EXPECT_EQ(manager->debrisActiveList.size(), 1u);
}

TEST_F(DebriManagerTest, ClearAllForgetsTheLevelButKeepsTheHeightRange) {
    Manager();
    for (float y : {1.f, 20.f}) {
        GameObject* b = GameObject::Create("B");
        b->transform()->SetPosition(Vector3(0, y, 0));
        manager->DestructableApprove(b->AddComponent<Destructable>());
    }
    Admit();
    manager->totalDestructables = 2;
    manager->ClearAll();
    // The second call finds everything empty already and must leave the same state.
    manager->ClearAll();
    EXPECT_EQ(manager->totalDestructables, 0);
    EXPECT_TRUE(manager->destructableList.empty());
    EXPECT_TRUE(manager->debrisList.empty());
    EXPECT_TRUE(manager->debrisActiveList.empty());
    // The heights 1 and 20 came before the clearing. Had the range been reset, the maximum would
    // now be 12.5; it stays 20, while 0.5 still lowers the minimum from 1.
    for (float y : {0.5f, 12.5f}) {
        GameObject* b = GameObject::Create("B");
        b->transform()->SetPosition(Vector3(0, y, 0));
        manager->DestructableApprove(b->AddComponent<Destructable>());
    }
    EXPECT_FLOAT_EQ(manager->maxDestrY, 20.f);
    EXPECT_FLOAT_EQ(manager->minDestrY, 0.5f);
}

TEST_F(DebriManagerTest, CountersAreWrittenOnceTwoFrameEndsLater) {
    Manager();
    GameObject* labels = GameObject::Create("Labels");
    auto* phys = labels->AddComponent<Text>();
    auto* debris = labels->AddComponent<Text>();
    manager->objectsAmount = phys;
    manager->debrisT = debris;
    Fill(3);
    // The first frame end after the admissions leaves the label empty; the text comes with the
    // second.
    Frames(1);
    EXPECT_EQ(phys->text, "");
    Frames(1);
    EXPECT_EQ(phys->text, "Phys:3");
    EXPECT_EQ(debris->text, "Debris:3");
}

// Progress goes up to the run by events: breaks within one frame give one update at its end, with
// the share, the shown event before the reached one, and the labels already written.
TEST_F(DebriManagerTest, BreaksInAFrameReachTheRunOnceInOrder) {
    Manager();
    Text* label = GameObject::Create("Progress")->AddComponent<Text>();
    manager->progressT = label;
    Ground();
    std::vector<Destructable*> blocks;
    for (int i = 0; i < 4; ++i)
        blocks.push_back(Block(Vector3(3.f * static_cast<float>(i), 1.f, 0.f))->GetComponent<Destructable>());
    Frames(1);  // the blocks register on their first frame
    ASSERT_EQ(manager->destructableList.size(), 4u);
    // The share is counted against this total: two blocks removed of 4 give 50.0%, the third gives
    // 75.0%.
    manager->totalDestructables = 4;
    std::vector<std::string> heard;
    // The listener reads the label at the moment it is called, so the same figure twice in one
    // entry proves that the text was written before the event.
    const auto shown = DebriManager::onProgressShown.AddListener(
        [&](float p) { heard.push_back("shown " + DebriManager::FloatToPrecent(p) + " " + label->text); });
    const auto reached = DebriManager::onProgressReached.AddListener(
        [&](float p) { heard.push_back("reached " + DebriManager::FloatToPrecent(p)); });
    manager->RemoveDestructable(blocks[0]);
    manager->RemoveDestructable(blocks[1]);
    EXPECT_TRUE(heard.empty()) << "nothing before the frame's end";
    Frames(1);
    manager->RemoveDestructable(blocks[2]);
    Frames(1);
    // The events are static and outlive the test, while the listeners hold references to its
    // locals. They have to go before it returns, and for that reason no ASSERT, which would return
    // early, stands between adding and removing them.
    DebriManager::onProgressShown.RemoveListener(shown);
    DebriManager::onProgressReached.RemoveListener(reached);
    EXPECT_EQ(heard, (std::vector<std::string>{"shown 50.0% 50.0%", "reached 50.0%", "shown 75.0% 75.0%",
                                               "reached 75.0%"}));
}

TEST(FloatToPrecent, TruncatesToOneDecimal) {
    struct Case {
        float ratio;
        const char* text;
    };
    // 0.995 is the exception to truncation: it would give 99.5% but reads 100%, without a decimal,
    // while 0.994 still reads 99.4%.
    const Case cases[] = {{0.f, "0.0%"},     {0.5f, "50.0%"},  {0.123f, "12.3%"},
                          {0.994f, "99.4%"}, {0.25f, "25.0%"}, {0.975f, "97.5%"},
                          {0.99f, "99.0%"},  {0.995f, "100%"}, {1.f, "100%"}};
    for (const Case& c : cases) EXPECT_EQ(DebriManager::FloatToPrecent(c.ratio), c.text) << c.ratio;
}

TEST_F(DebriManagerTest, ResolutionChangeDuringABuildLeavesOneSetOfTen) {
    Manager()->SetNewDestructionResolution(4);
    Frames(3);
    // Three frames in, the build for 4 fragments is still under way. Its templates must not
    // survive next to those for 8.
    manager->SetNewDestructionResolution(8);
    Frames(12);
    EXPECT_TRUE(manager->demolishedCreated);
    EXPECT_EQ(manager->demolishedTemplatesList.size(), 5u);
    EXPECT_EQ(manager->demolishedSingleMatTemplatesList.size(), 5u);
    int templates = 0;
    // Goes through the manager's children and not its lists, since a leftover of the dropped build
    // could still hang there without being listed.
    for (Transform* ch : manager->transform()->children()) {
        GameObject* t = ch->gameObject();
        if (t->name().rfind("DemolishedTemplate", 0) != 0) continue;
        ++templates;
        EXPECT_FALSE(t->activeSelf());
        EXPECT_EQ(t->transform()->childCount(), 8);
        for (Transform* f : t->transform()->children()) {
            Debri* d = f->gameObject()->GetComponent<Debri>();
            ASSERT_NE(d, nullptr);
            // The template's mass of 9.5 is shared out among its fragments, here 1.1875 each, so a
            // finer resolution does not make a block's debris heavier.
            EXPECT_FLOAT_EQ(d->myrigidbody->mass(), 9.5f / 8.f);
            EXPECT_TRUE(d->connector);
            EXPECT_FLOAT_EQ(f->localScale().x, 0.96f);
        }
    }
    EXPECT_EQ(templates, 10);
}

TEST_F(DebriManagerTest, TwoMaterialTemplatesHaveACutFaceSlot) {
    BuildTemplates(4);
    for (const auto& t : manager->demolishedTemplatesList)
        for (Transform* f : t->transform()->children()) {
            auto* r = f->gameObject()->GetComponent<MeshRenderer>();
            // Has to be an ASSERT: the next line indexes slot 1.
            ASSERT_EQ(r->sharedMaterials.size(), 2u);
            EXPECT_EQ(r->sharedMaterials[1], manager->emptyMat2);
        }
    for (const auto& t : manager->demolishedSingleMatTemplatesList)
        for (Transform* f : t->transform()->children()) {
            auto* r = f->gameObject()->GetComponent<MeshRenderer>();
            ASSERT_EQ(r->sharedMaterials.size(), 1u);
            EXPECT_EQ(r->sharedMaterials[0], manager->innerMat);
        }
}

TEST_F(DebriManagerTest, AssignmentWaitsForARunningBuild) {
    Manager();
    Ground();
    GameObject* b = Block(Vector3(0, 1, 0));
    Frames(1);  // the block registers
    manager->SetNewDestructionResolution(4);
    // Cleared first, so that the request under test is the one made now, with the build running.
    // The block must stay unbreakable until the templates are there.
    manager->reqDestrutableUpd = false;
    manager->RequiresDestructableUpdate();
    EXPECT_FALSE(b->GetComponent<Destructable>()->destroyable);
    Frames(11);
    EXPECT_TRUE(b->GetComponent<Destructable>()->destroyable);
    EXPECT_EQ(manager->totalDestructables, 1);
}

}  // namespace
}  // namespace demolab::test
