// The kit alone: per-material combined meshes, hidden and restored member renderers, rebuilds.
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/meshcombine/MeshCombiner.h"

namespace demolab {
namespace {

// The tests place cube pieces under a parent object, point a combiner at that parent and call
// Combine by hand. Each Combine gathers the members anew from the hierarchy, merges their geometry
// by material into one output mesh and turns the members' own renderers off. Membership therefore
// changes by reparenting a piece and combining again. A renderer is turned back on when its piece
// has left or when the combiner that hid it is destroyed, which the tests observe after one more
// frame.
struct MeshCombinerTest : ::testing::Test {
    MeshCombinerTest() { Time::Reset(); }

    MeshRenderer* Piece(Transform* parent, const Vector3& at, std::vector<MaterialPtr> mats) {
        GameObject* go = GameObject::Create("Piece", parent);
        go->transform()->SetPosition(at);
        go->AddComponent<MeshFilter>()->mesh = MakeCubeMesh();
        auto* r = go->AddComponent<MeshRenderer>();
        r->sharedMaterials = std::move(mats);
        return r;
    }
    // The combiner gets an object of its own outside the parent, so destroying it leaves the
    // pieces alive to be checked.
    MeshCombiner* Combiner(GameObject* parent) {
        auto* mc = GameObject::Create("Combiner")->AddComponent<MeshCombiner>();
        mc->parents = {Ref<GameObject>(parent)};
        return mc;
    }
    // The tests call this after Destroy, before they look at the restored renderers.
    void Frame() { scene.Tick(1.f / 60.f); }

    Scene scene;
    MaterialPtr stone = std::make_shared<Material>("Stone");
    MaterialPtr wood = std::make_shared<Material>("Wood");
};

TEST_F(MeshCombinerTest, OneSubMeshPerMaterialInWorldPlaceAndMembersHidden) {
    GameObject* parent = GameObject::Create("Parent");
    std::vector<MeshRenderer*> pieces = {Piece(parent->transform(), {0, 0, 0}, {stone}),
                                         Piece(parent->transform(), {5, 0, 0}, {wood}),
                                         Piece(parent->transform(), {0, 3, 0}, {stone})};
    MeshCombiner* mc = Combiner(parent);
    mc->transform()->SetPosition(Vector3(1, 1, 1));  // the output sits under it: vertices must not shift
    mc->Combine();

    EXPECT_EQ(mc->combinedRenderers(), 3);
    // Two stone pieces share one sub-mesh and the wood piece gets the other, so three renderers
    // give two materials.
    EXPECT_EQ(mc->combinedMaterials(), 2);
    for (MeshRenderer* r : pieces) EXPECT_FALSE(r->enabled());
    auto* out = mc->output()->GetComponent<MeshRenderer>();
    ASSERT_TRUE(out->enabled());
    ASSERT_EQ(out->sharedMaterials.size(), 2u);
    const Mesh& m = *mc->output()->GetComponent<MeshFilter>()->mesh;
    // Geometry is appended whole: three cubes give three times the vertices and triangles, with
    // nothing merged or dropped.
    EXPECT_EQ(m.positions.size(), 3 * MakeCubeMesh()->positions.size());
    EXPECT_EQ(m.TriangleCount(), 3 * MakeCubeMesh()->TriangleCount());
    // The combined bounds in world space span the three cubes.
    const Bounds wb = out->bounds();
    // The cubes reach half a unit from their centres, so x runs from -0.5 to 5 + 0.5 and y up to 3
    // + 0.5. If the combiner's offset of 1 leaked into the vertices, x would run from 0.5 to 6.5.
    EXPECT_NEAR(wb.min().x, -0.5f, 1e-4f);
    EXPECT_NEAR(wb.max().x, 5.5f, 1e-4f);
    EXPECT_NEAR(wb.max().y, 3.5f, 1e-4f);

    Destroy(mc->gameObject());
    Frame();
    for (MeshRenderer* r : pieces) EXPECT_TRUE(r->enabled());
}

TEST_F(MeshCombinerTest, RebuildDropsMembersThatLeftAndShowsThem) {
    GameObject* parent = GameObject::Create("Parent");
    MeshRenderer* a = Piece(parent->transform(), {0, 0, 0}, {stone, wood});
    MeshRenderer* b = Piece(parent->transform(), {2, 0, 0}, {stone, wood});
    MeshCombiner* mc = Combiner(parent);
    mc->Combine();
    EXPECT_EQ(mc->combinedMaterials(), 1);  // a cube has one sub-mesh: the first slot only

    // Only the parent changes and the world position is kept; the combiner is not told and notices
    // at its next Combine.
    a->transform()->SetParent(nullptr, true);
    mc->Combine();
    // The piece that stayed is counted although its renderer was off when this Combine began,
    // because a renderer hidden by a combiner is still a member.
    EXPECT_EQ(mc->combinedRenderers(), 1);
    EXPECT_TRUE(a->enabled());
    EXPECT_FALSE(b->enabled());

    b->transform()->SetParent(nullptr, true);
    mc->Combine();
    EXPECT_EQ(mc->combinedRenderers(), 0);
    EXPECT_TRUE(b->enabled());
    EXPECT_EQ(mc->output()->GetComponent<MeshFilter>()->mesh, nullptr);  // nothing left to draw
}

TEST_F(MeshCombinerTest, AMemberHandedToAnotherCombinerStaysHiddenWhenTheFirstGoes) {
    GameObject* first = GameObject::Create("First");
    GameObject* second = GameObject::Create("Second");
    MeshRenderer* moved = Piece(first->transform(), {0, 0, 0}, {stone});
    MeshRenderer* stays = Piece(first->transform(), {3, 0, 0}, {stone});
    MeshCombiner* a = Combiner(first);
    a->Combine();
    // Moved while still hidden by the first combiner, so the second one meets a disabled renderer
    // and must take it all the same.
    moved->transform()->SetParent(second->transform(), true);
    MeshCombiner* b = Combiner(second);
    b->Combine();
    EXPECT_EQ(b->combinedRenderers(), 1);
    // The latest combiner to take a renderer becomes the one responsible for it, which decides who
    // may show it again.
    EXPECT_EQ(MeshCombiner::HiddenBy(moved), b);

    // Going away, the first combiner may restore only what it still hides: the piece that stayed,
    // not the one handed over.
    Destroy(a->gameObject());
    Frame();
    EXPECT_TRUE(stays->enabled());
    EXPECT_FALSE(moved->enabled());  // b draws it: showing it would draw it twice
    Destroy(b->gameObject());
    Frame();
    EXPECT_TRUE(moved->enabled());
}

TEST_F(MeshCombinerTest, DisabledRenderersNotHiddenByACombinerAreLeftOut) {
    GameObject* parent = GameObject::Create("Parent");
    MeshRenderer* off = Piece(parent->transform(), {0, 0, 0}, {stone});
    // Switched off by the test and not by a combiner; that difference is what keeps it out of the
    // mesh.
    off->set_enabled(false);
    Piece(parent->transform(), {2, 0, 0}, {stone});
    MeshCombiner* mc = Combiner(parent);
    mc->Combine();
    EXPECT_EQ(mc->combinedRenderers(), 1);
    Destroy(mc->gameObject());
    Frame();
    // The combiner never hid this renderer, so its end must not switch it on.
    EXPECT_FALSE(off->enabled());
}

}  // namespace
}  // namespace demolab
