/*
 * Checks rays, sphere casts and overlap queries against small layouts whose hit distances can be
 * worked out by hand. Most scenes are never stepped: colliders are placed and queried straight
 * away, so the queries must see creation and changes without a step in between. Expected distances
 * come from an object's centre minus its half size, and for swept spheres the radius as well.
 */
#include "PhysicsFixture.h"

#include <algorithm>

namespace demolab::test {
namespace {

using QueryTest = PhysicsFixture;

TEST_F(QueryTest, RayMasksChooseWhichLayersAreHit) {
    // Along +z: a wall on layer 8, then one on layer 2 (ignore raycast), then a block on layer 0.
    Box("Skipped", Vector3(0, 0, 3), Vector3(4, 4, 0.5f), 0.f, 8);
    Box("Dissolving", Vector3(0, 0, 6), Vector3(4, 4, 0.5f), 0.f, kIgnoreRaycastLayer);
    Box("Block", Vector3(0, 0, 9), Vector3(4, 4, 0.5f), 0.f, 0);
    struct Case {
        int mask;
        const char* expected;
        float distance;
    };
    // Near faces lie a quarter unit before the centres: 3 - 0.25 = 2.75, then 5.75 and 8.75.
    // Skip(8) also passes through the ignore-raycast wall and reaches the block, whereas AllBut(8)
    // leaves out layer 8 alone and stops at that wall.
    const Case cases[] = {
        {kDefaultRaycastLayers, "Skipped", 2.75f},   {LayerMask::Skip(8), "Block", 8.75f},
        {LayerMask::AllBut(8), "Dissolving", 5.75f}, {LayerMask::Only(0), "Block", 8.75f},
        {LayerMask::Only(2), "Dissolving", 5.75f},   {kAllLayers, "Skipped", 2.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), hit, 200.f, c.mask));
        EXPECT_EQ(hit.gameObject()->name(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        // The ray starts at the origin and runs along z, so the hit's z equals its distance.
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f);
        EXPECT_EQ(hit.rigidbody, nullptr);
    }
    // A reach of 2.5 ends short of the first face at 2.75.
    EXPECT_FALSE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), 2.5f));
    EXPECT_FALSE(Physics::Raycast(Vector3(0), Vector3(0, 0, -1), 200.f, kAllLayers));
}

TEST_F(QueryTest, RaycastAllReportsEachColliderNearestFirst) {
    Box("A", Vector3(0, 0, 3));
    Box("B", Vector3(0, 0, 6));
    GameObject* body = Box("Body", Vector3(0, 0, 9), Vector3(1.f), 2.f);
    // The direction has length 2 on purpose: distances must still come out in world units, so B's
    // face is at 6 - 0.5 = 5.5 and not at half that.
    auto hits = Physics::RaycastAll(Vector3(0), Vector3(0, 0, 2), 100.f);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].gameObject()->name(), "A");
    EXPECT_EQ(hits[1].gameObject()->name(), "B");
    EXPECT_EQ(hits[2].gameObject()->name(), "Body");
    EXPECT_EQ(hits[2].rigidbody, body->GetComponent<Rigidbody>());
    EXPECT_NEAR(hits[1].distance, 5.5f, 1e-3f);
}

TEST_F(QueryTest, RayStartingInsideAColliderDoesNotReportIt) {
    // Spans -1 to 1 on each axis, so the ray starts at its centre and has to leave through it
    // without a hit.
    Box("Around", Vector3(0), Vector3(2.f));
    Box("Ahead", Vector3(0, 0, 5));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), hit));
    EXPECT_EQ(hit.gameObject()->name(), "Ahead");
}

TEST_F(QueryTest, TriggersAreHitUnlessTheQuerySaysOtherwise) {
    GameObject* t = Box("Trigger", Vector3(0, 0, 3));
    // Still in front of the wall, so the default query must stop at it and only the Ignore option
    // lets the ray go on.
    t->GetComponent<BoxCollider>()->set_isTrigger(true);
    Box("Wall", Vector3(0, 0, 6));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), hit));
    EXPECT_EQ(hit.gameObject()->name(), "Trigger");
    ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), hit, kInfinity, kDefaultRaycastLayers,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.gameObject()->name(), "Wall");
}

TEST_F(QueryTest, OverlapSphereAndRotatedBox) {
    Box("Near", Vector3(1.2f, 0, 0));
    Box("Far", Vector3(4, 0, 0));
    Box("Other layer", Vector3(-1.2f, 0, 0), Vector3(1.f), 0.f, 4);
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> n;
        for (Collider* c : cs) n.push_back(c->gameObject()->name());
        // Sorted so that the comparisons don't depend on the order in which the overlaps are
        // returned.
        std::sort(n.begin(), n.end());
        return n;
    };
    // The neighbours' inner faces are at 1.2 - 0.5 = 0.7 on either side: a radius of 0.8 reaches
    // both, and 0.6 further down reaches neither.
    EXPECT_EQ(names(Physics::OverlapSphere(Vector3(0), 0.8f)),
              (std::vector<std::string>{"Near", "Other layer"}));
    EXPECT_EQ(names(Physics::OverlapSphere(Vector3(0), 0.8f, LayerMask::Only(4))),
              (std::vector<std::string>{"Other layer"}));
    EXPECT_TRUE(Physics::OverlapSphere(Vector3(0), 0.6f).empty());
    // A thin box along x reaches both neighbours; turned 90 degrees about y it reaches neither.
    const Vector3 half(1.f, 0.1f, 0.1f);
    EXPECT_EQ(names(Physics::OverlapBox(Vector3(0), half)),
              (std::vector<std::string>{"Near", "Other layer"}));
    EXPECT_TRUE(Physics::OverlapBox(Vector3(0), half, EulerDegrees(Vector3(0, 90, 0))).empty());
}

TEST_F(QueryTest, SphereCastAllFindsEverythingAlongTheSweep) {
    Box("Start", Vector3(0, 0, 0.3f), Vector3(0.2f));  // overlaps the start sphere
    Box("Side", Vector3(0.7f, 0, 4));                  // missed by a ray, touched by the sphere
    Box("End", Vector3(0, 0, 8));
    Box("Beyond", Vector3(0, 0, 20));
    auto hits = Physics::SphereCastAll(Vector3(0), 0.5f, Vector3(0, 0, 1), 10.f);
    // Beyond would first be touched at 20 - 0.5 - 0.5 = 19, past the sweep length of 10.
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].gameObject()->name(), "Start");
    // A collider already overlapping at the start is reported with distance zero, unlike a ray
    // that starts inside one.
    EXPECT_EQ(hits[0].distance, 0.f);
    EXPECT_EQ(hits[1].gameObject()->name(), "Side");
    // The sphere meets the box's edge, not its face. That edge is 0.7 - 0.5 = 0.2 off the path at
    // z = 3.5, so contact comes sqrt(0.25 - 0.04) ≈ 0.458 before it, at about 3.04.
    EXPECT_NEAR(hits[1].distance, 3.5f - std::sqrt(0.25f - 0.04f), 0.03f);
    EXPECT_EQ(hits[2].gameObject()->name(), "End");
    // Met head on: 8 less the half size 0.5 less the radius 0.5.
    EXPECT_NEAR(hits[2].distance, 7.f, 0.03f);
}

TEST_F(QueryTest, NewCollidersAreFoundAtOnceAndDisabledOnesNotAtAll) {
    EXPECT_FALSE(Physics::CheckSphere(Vector3(0), 0.15f));
    GameObject* b = Box("Placed", Vector3(0));
    EXPECT_TRUE(Physics::CheckSphere(Vector3(0), 0.15f));
    b->GetComponent<BoxCollider>()->set_enabled(false);
    EXPECT_FALSE(Physics::CheckSphere(Vector3(0), 0.15f));
    // Enabled again first, so that the last check fails to find it because of the inactive object
    // alone.
    b->GetComponent<BoxCollider>()->set_enabled(true);
    b->SetActive(false);
    EXPECT_FALSE(Physics::CheckSphere(Vector3(0), 0.15f));
}

TEST_F(QueryTest, TemplatesAreNotInTheWorldAndCopiesShareOneHull) {
    auto mesh = std::make_shared<Mesh>();
    for (int i = 0; i < 14; ++i) {
        const float a = static_cast<float>(i) * 0.7f;
        // Winds the points around the y axis at radius 0.3, with heights cycling through -0.3, 0
        // and 0.3, which gives the hull real volume.
        mesh->positions.push_back(Vector3(std::cos(a), static_cast<float>(i % 3) - 1.f, std::sin(a)) * 0.3f);
    }
    mesh->RecalculateBounds();
    GameObject* tmpl = GameObject::Create("Fragment");
    // Marked before the collider and body are added, so neither is ever attached to an ordinary
    // object in the world.
    tmpl->SetTemplate(true);
    auto* mc = tmpl->AddComponent<MeshCollider>();
    mc->set_convex(true);
    mc->set_sharedMesh(mesh);
    tmpl->AddComponent<Rigidbody>();
    EXPECT_FALSE(Physics::CheckSphere(Vector3(0), 1.f));
    for (int i = 0; i < 40; ++i)
        Instantiate(tmpl, Vector3(static_cast<float>(i) * 2.f, 0, 0), kIdentityRotation);
    Step();
    const PhysicsStats s = Physics::stats();
    // The template has a Rigidbody too, so 41 here would mean it had been counted.
    EXPECT_EQ(s.dynamicBodies, 40);
    // All forty copies refer to the same mesh, and one hull has to serve them all instead of one
    // per copy.
    EXPECT_EQ(s.sharedShapes, 1);
    EXPECT_FALSE(Physics::CheckSphere(Vector3(0, -5, 0), 0.5f));  // the template stays where it was: nowhere
}

}  // namespace
}  // namespace demolab::test
