// Wood between the blasts and the fire: a breaking block hands its burn state to its fragments,
// the burn routine loosens joints as the wood burns, burnt blocks leave burnt fragments, and
// stone, metal and glass never catch fire.
#include "FireTestSupport.h"
#include "destruction/Debri.h"
#include "destruction/ExplosionRigid.h"
#include "fire/SphereIgnite.h"
#include "game/Catalogue.h"
#include "game/LevelContent.h"
#include "platform/physics/Joint.h"

namespace demolab::test {
namespace {

// Follows wooden blocks from the destruction side into the fire side and back. A block becomes
// flammable in its first frames, burns, loses its joints and breaks, and the fragments are then
// checked for the burn state or the burnt material they received. The order matters: the manager
// and the ground come first, then the blocks, then BuildTemplates, then some steps before anything
// is lit. BreakBurning does all this for the tests that need only one block; the joint tests set
// up their own stacks.
struct HandOverTest : FireFixture {
    HandOverTest() { Engine(); }
    MaterialTypePtr Wood() {
        auto m = std::make_shared<MaterialType>();
        m->name = "Wood";
        m->mainMaterial = std::make_shared<demolab::Material>("Wood", kFlammableShaderName);
        m->health = 90.f;
        m->singleMaterial = false;
        // The flag that gets a block its FlammableObject; blocks of a type without it never
        // receive one, as the stone test below shows.
        m->burnable = true;
        return m;
    }
    // Breaks one block that has burnt for the given share of burnOutStart_s and returns its
    // fragments. An empty result means the setup failed, so callers must check for it before they
    // loop, or their loops would pass without checking anything.
    std::vector<Ref<GameObject>> BreakBurning(float share, bool extinguish) {
        Manager();
        Ground();
        GameObject* block = Block({0, 1, 0}, Wood());
        BuildTemplates();
        Steps(2);
        auto* f = block->GetComponent<FlammableObject>();
        EXPECT_NE(f, nullptr) << "a wooden block is made flammable on its first frame";
        // A fatal ASSERT cannot be used in a function that returns a value, hence the expectation
        // above followed by a plain return.
        if (!f) return {};
        f->SetOnFireFromCenter();
        // Sets the age of the fire directly instead of waiting: with a share of 0.4 and a
        // burnOutStart_s of 30, the timer would stand at 12.
        f->onFireTimer = share * f->burnOutStart_s;
        if (extinguish) f->extinguished = true;
        Destructable* d = block->GetComponent<Destructable>();
        // Copied before the break, so the checks do not depend on what BreakApart does to the
        // block or its list.
        std::vector<Ref<GameObject>> frags = d->debri_list;
        d->BreakApart();
        return frags;
    }
};

TEST_F(HandOverTest, ABurningBlockAtFortyPercentYieldsFragmentsBurningAtFortyPercent) {
    const std::vector<Ref<GameObject>> frags = BreakBurning(0.4f, false);
    ASSERT_FALSE(frags.empty());
    for (const Ref<GameObject>& frag : frags) {
        ASSERT_TRUE(frag);
        auto* f = frag->GetComponent<FlammableObject>();
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->onFire);
        EXPECT_NEAR(f->onFireTimer / f->burnOutStart_s, 0.4f, 1e-4f);
        // The front of a fragment's fire starts level with its timer rather than at zero.
        EXPECT_FLOAT_EQ(f->fireSpread, f->onFireTimer);
        EXPECT_FLOAT_EQ(f->ignitionTime, 0.4f);
    }
}

TEST_F(HandOverTest, AnExtinguishedBlockYieldsFragmentsAtItsStateThatDoNotBurn) {
    const std::vector<Ref<GameObject>> frags = BreakBurning(0.4f, true);
    ASSERT_FALSE(frags.empty());
    for (const Ref<GameObject>& frag : frags) {
        ASSERT_TRUE(frag);
        auto* f = frag->GetComponent<FlammableObject>();
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(f->onFire);
        // The timer is handed over even though the fire is out, so the fragment keeps the wear of
        // its block.
        EXPECT_NEAR(f->onFireTimer / f->burnOutStart_s, 0.4f, 1e-4f);
    }
}

TEST_F(HandOverTest, ABurntThroughBlockYieldsUnlitFragmentsOfBurntWood) {
    // The timer is still just short of burnOutStart_s, yet the block already counts as burnt
    // through.
    std::vector<Ref<GameObject>> frags = BreakBurning(0.995f, false);
    ASSERT_FALSE(frags.empty());
    for (const Ref<GameObject>& frag : frags) {
        EXPECT_EQ(frag->GetComponent<FlammableObject>(), nullptr);
        EXPECT_EQ(frag->GetComponent<MeshRenderer>()->sharedMaterial(), engine->burntWoodMat);
    }
}

TEST_F(HandOverTest, BurningLoosensJointsUntilTheBlockBurnsOutAndItsLaterFragmentsAreBurnt) {
    Manager();
    Ground();
    GameObject* low = Block({0, 1, 0}, Wood());
    GameObject* high = Block({0, 2, 0}, Wood());
    BuildTemplates();
    Steps(40);  // joints made and relaxed
    // Counts the enabled joints on both blocks, because a joint belongs to just one of the two
    // objects it connects.
    auto joints = [&] {
        size_t n = 0;
        for (GameObject* g : {low, high})
            for (Joint* j : g->GetComponents<Joint>()) n += j->enabled() ? 1 : 0;
        return n;
    };
    const size_t before = joints();
    ASSERT_GT(before, 0u);
    auto* f = high->GetComponent<FlammableObject>();
    f->SetOnFireFromCenter();
    // The times are read before the stepping starts; once the block has burnt out its
    // FlammableObject is gone and f must not be used.
    Seconds(f->burnOutStart_s + f->burnOutLength_s + 2.f);
    EXPECT_LT(joints(), before) << "the burnt-out block lost its joints";
    EXPECT_EQ(high->GetComponent<FlammableObject>(), nullptr) << "a burnt-out block drops its fire state";
    EXPECT_FALSE(high->GetComponent<ExplosionRigid>()->burnable);
    Destructable* d = high->GetComponent<Destructable>();
    std::vector<Ref<GameObject>> frags = d->debri_list;
    ASSERT_FALSE(frags.empty());
    d->BreakApart();
    for (const Ref<GameObject>& frag : frags) {
        EXPECT_EQ(frag->GetComponent<MeshRenderer>()->sharedMaterial(), engine->burntWoodMat);
        EXPECT_EQ(frag->GetComponent<FlammableObject>(), nullptr) << "burnt wood does not burn again";
    }
}

TEST_F(HandOverTest, ABeamHeldOnlyByItsJointsComesDownOnceTheFireHasTakenThem) {
    // Two posts and a beam across the gap between them: the beam stands on nothing.
    Manager();
    Ground();
    std::vector<GameObject*> blocks;
    for (const Vector3& p : {Vector3(0, 1, 0), Vector3(0, 2, 0), Vector3(2, 1, 0), Vector3(2, 2, 0)})
        blocks.push_back(Block(p, Wood()));
    GameObject* beam = Block({1, 2, 0}, Wood());
    blocks.push_back(beam);
    BuildTemplates();
    Steps(40);
    ASSERT_TRUE(beam->GetComponent<Destructable>()->anchored()) << "the joints hold the beam up";
    // Every block is lit, so no joint is left on an unburnt neighbour to keep holding the beam.
    for (GameObject* b : blocks) b->GetComponent<FlammableObject>()->SetOnFireFromCenter();
    const FlammableObject* f = beam->GetComponent<FlammableObject>();
    // The extra 6 s cover the last joints going and the fall that follows.
    Seconds(f->burnOutStart_s + f->burnOutLength_s + 6.f);
    size_t left = 0;
    for (GameObject* b : blocks)
        for (Joint* j : b->GetComponents<Joint>()) left += j->enabled() ? 1 : 0;
    ASSERT_EQ(left, 0u) << "every block gives up its joints as it burns out";
    EXPECT_FALSE(beam->GetComponent<Destructable>()->anchored()) << "nothing holds the beam any more";
    // The beam starts at a height of 2, so this asks for a drop of more than 0.4.
    EXPECT_LT(beam->transform()->position().y, 1.6f) << "the beam came down";
    // blocks[1] is the upper block at x = 0; it has lost its joints too, but it rests on
    // blocks[0].
    EXPECT_TRUE(blocks[1]->GetComponent<Destructable>()->anchored()) << "a post standing on a post stays";
}

TEST_F(HandOverTest, StoneMetalAndGlassNeverCatchFire) {
    const CatalogueData data = LoadCatalogue(FindContentDir());
    int burnable = 0;
    for (const MaterialDef& m : data.materials) {
        EXPECT_EQ(m.burnable, m.name == "Wood") << m.name;
        burnable += m.burnable ? 1 : 0;
    }
    // Catches a catalogue without any wood, which the loop above would accept.
    EXPECT_EQ(burnable, 1);

    Manager();
    Ground();
    std::vector<GameObject*> blocks;
    for (int i = 0; i < 3; ++i) blocks.push_back(Block({2.f * static_cast<float>(i), 1, 0}, Material(100.f)));
    BuildTemplates();
    Steps(2);
    GameObject* torch = GameObject::Create("Torch");
    torch->transform()->SetPosition({2, 1, 0});
    auto* s = torch->AddComponent<SphereIgnite>();
    // The torch sits at the middle block and the other two are 2 away, so all three lie well
    // within its reach.
    s->raycastRadius = 5.f;
    s->IgnitePowerMultiplier = 100.f;
    Seconds(2.f);
    for (GameObject* b : blocks) EXPECT_EQ(b->GetComponent<FlammableObject>(), nullptr);
    for (GameObject* b : blocks) b->GetComponent<Destructable>()->BreakApart();
    // The torch is still there, so the fragments are exposed to it as well.
    Seconds(1.f);
    for (FlammableObject* f : scene.FindObjectsOfType<FlammableObject>()) EXPECT_FALSE(f->onFire);
}

}  // namespace
}  // namespace demolab::test
