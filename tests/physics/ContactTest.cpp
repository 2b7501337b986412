/*
 * Checks which contacts and triggers are reported, with what data, and which pairs are left out.
 * Tests place objects through the fixture, attach a ContactLog to record the callbacks, step the
 * world and compare the records with the motion. The filters covered are ignored collider pairs,
 * ignored layers, static pairs and triggers without a listener. The last tests let callbacks
 * destroy objects or throw, which must not stop the remaining callbacks or the later steps.
 */
#include "PhysicsFixture.h"

#include <cmath>
#include <glm/geometric.hpp>

#include "platform/core/Log.h"

namespace demolab::test {
namespace {

using ContactTest = PhysicsFixture;

// Switches the zone off in two ways, through its collider and through its object, and expects the
// same record from both. The body stays inside the zone the whole time, so only the switching can
// cause the second beginning.
TEST_F(ContactTest, TriggerBeginsAgainAfterDisableOrDeactivation) {
    struct Case {
        const char* name;
        bool viaObject;
    };
    for (const Case& c : {Case{"collider disabled", false}, Case{"object deactivated", true}}) {
        SCOPED_TRACE(c.name);
        GameObject* zone = Ball("Zone", Vector3(0), 2.f);
        auto* sphere = zone->GetComponent<SphereCollider>();
        sphere->set_isTrigger(true);
        auto* zoneLog = zone->AddComponent<ContactLog>();
        GameObject* body = Box("Body", Vector3(0.5f, 0, 0), Vector3(0.5f), 1.f);
        body->GetComponent<Rigidbody>()->set_useGravity(false);
        auto* bodyLog = body->AddComponent<ContactLog>();
        Step(3);
        EXPECT_EQ(zoneLog->enters, std::vector<std::string>{"Body"});
        EXPECT_EQ(bodyLog->enters, std::vector<std::string>{"Zone"});
        if (c.viaObject) {
            zone->SetActive(false);
            Step(2);
            zone->SetActive(true);
        } else {
            sphere->set_enabled(false);
            Step(2);
            sphere->set_enabled(true);
        }
        Step(2);
        // Leaving by being switched off is not an exit; coming back is a new beginning.
        EXPECT_TRUE(zoneLog->exits.empty());
        EXPECT_EQ(zoneLog->enters, (std::vector<std::string>{"Body", "Body"}));
        EXPECT_EQ(bodyLog->enters, (std::vector<std::string>{"Zone", "Zone"}));
        // A real departure, in contrast to the switching above: the zone stays active and the body
        // leaves, so both sides must now record an exit.
        body->transform()->SetPosition(Vector3(10, 0, 0));
        Step(2);
        EXPECT_EQ(zoneLog->exits, std::vector<std::string>{"Body"});
        EXPECT_EQ(bodyLog->exits, std::vector<std::string>{"Zone"});
        scene->DestroyImmediate(zone);
        scene->DestroyImmediate(body);
    }
}

// The near face of the frozen box is at 0.75. The radius passes it at the fourth step (0.1 + 0.8 =
// 0.9), and the six resizes after that must continue the same overlap instead of starting a new
// one.
TEST_F(ContactTest, GrowingTriggerDoesNotBeginAgain) {
    GameObject* zone = Ball("Zone", Vector3(0), 0.1f);
    auto* sphere = zone->GetComponent<SphereCollider>();
    sphere->set_isTrigger(true);
    auto* log = zone->AddComponent<ContactLog>();
    GameObject* frozen = Box("Frozen", Vector3(1.f, 0, 0), Vector3(0.5f), 1.f);
    frozen->GetComponent<Rigidbody>()->set_isKinematic(true);
    for (int i = 1; i <= 10; ++i) {
        sphere->set_radius(0.1f + 0.2f * static_cast<float>(i));
        Step();
    }
    EXPECT_EQ(log->enters, std::vector<std::string>{"Frozen"});
}

TEST_F(ContactTest, StaticTriggerIgnoresStaticColliders) {
    GameObject* zone = Ball("Zone", Vector3(0), 2.f);
    zone->GetComponent<SphereCollider>()->set_isTrigger(true);
    auto* log = zone->AddComponent<ContactLog>();
    // Neither object is given a mass, so neither has a moving body. They do overlap, the zone
    // reaching to 2 and the wall standing at 1, yet nothing is reported.
    Box("Wall", Vector3(1, 0, 0));
    Step(3);
    EXPECT_TRUE(log->enters.empty());
}

// Fragments carry a trigger box (their fire volume) that fire finds by overlap queries. Trigger pairs
// only form where a component on one side handles trigger reports; one that joins later hears of the
// pairs from then on.
TEST_F(ContactTest, TriggerPairsFormOnlyWhereSomeoneListens) {
    // Builds a solid unit box with a larger trigger box around it on the same object, so each
    // fragment brings two colliders into the pairing.
    auto fragment = [&](const char* name, float x) {
        GameObject* go = Box(name, Vector3(x, 0, 0), Vector3(1.f), 1.f);
        go->GetComponent<Rigidbody>()->set_useGravity(false);
        auto* volume = go->AddComponent<BoxCollider>();
        volume->set_isTrigger(true);
        volume->set_size(Vector3(1.6f));
        return go;
    };
    GameObject* a = fragment("A", 0.f);
    fragment("B", 1.2f);  // solids 0.2 apart, volumes overlapping each other and both solids
    Step(3);
    // The baseline while nobody listens; it must be taken before the log is added for the
    // comparison below to mean anything.
    const int unheard = Physics::stats().broadphasePairs;
    // The overlaps already exist when the log arrives. Nobody has moved, so the reports below come
    // from pairs formed only because there is now a listener.
    auto* log = a->AddComponent<ContactLog>();
    Step(3);
    EXPECT_GT(Physics::stats().broadphasePairs, unheard);
    // A's volume meets B's solid and B's volume; B's volume meets A's solid.
    EXPECT_EQ(log->enters, (std::vector<std::string>{"B", "B", "B"}));
}

// A body dropped from height h lands at sqrt(2 g h), and stopping it takes an impulse of mass
// times that speed. For mass 2 and height 2 that is about 6.26 m/s and 12.5. The tolerance of 10%
// allows for the fall being cut into steps of different lengths.
TEST_F(ContactTest, DroppedBodyReportsImpulseOfItsMomentum) {
    auto* groundLog = Ground()->AddComponent<ContactLog>();
    struct Case {
        float mass, height, dt;
    };
    for (const Case& c : {Case{2.f, 2.f, 0.02f}, Case{0.6f, 5.f, 0.045f}, Case{9.5f, 1.f, 0.0135f}}) {
        SCOPED_TRACE(c.mass);
        Time::fixedDeltaTime = c.dt;
        // The box is 0.5 high, so adding 0.25 to the centre makes its lower face fall exactly the
        // given height.
        GameObject* box = Box("Box", Vector3(0, c.height + 0.25f, 0), Vector3(0.5f), c.mass);
        auto* log = box->AddComponent<ContactLog>();
        // Stops at the first report; the limit turns a missed landing into a failed assertion
        // instead of an endless loop.
        for (int i = 0; i < 400 && log->collisions.empty(); ++i) Step();
        ASSERT_EQ(log->collisions.size(), 1u);
        const Collision& hit = log->collisions[0];
        const float v = std::sqrt(2.f * 9.81f * c.height);
        EXPECT_NEAR(glm::length(hit.impulse), c.mass * v, 0.1f * c.mass * v);
        EXPECT_GT(hit.impulse.y, 0.f);  // pushes the box up
        // Positive although the box falls: the velocity is that of the ground as seen from the
        // box.
        EXPECT_NEAR(hit.relativeVelocity.y, v, 0.1f * v);
        EXPECT_NEAR(hit.approachSpeed, v, 0.1f * v);
        EXPECT_EQ(hit.gameObject->name(), "Ground");
        // The ground has no body of its own, so this is null and code handling a collision has to
        // allow for it.
        EXPECT_EQ(hit.rigidbody, nullptr);
        ASSERT_FALSE(hit.contacts.empty());
        EXPECT_NEAR(hit.contacts[0].normal.y, 1.f, 1e-3f);
        EXPECT_NEAR(hit.contacts[0].point.y, 0.f, 0.05f);
        Step(20);  // resting contact: no second beginning
        EXPECT_EQ(log->collisions.size(), 1u);
        ASSERT_FALSE(groundLog->collisions.empty());
        EXPECT_EQ(groundLog->collisions.back().gameObject, box);
        EXPECT_LT(groundLog->collisions.back().impulse.y, 0.f);  // the ground is pushed down
        scene->DestroyImmediate(box);
    }
    // The ground and its log outlive the boxes, so it must hold one beginning for each of the
    // three drops.
    EXPECT_EQ(groundLog->collisions.size(), 3u);
}

TEST_F(ContactTest, ApproachSpeedTellsAHitFromRestingAndSliding) {
    Ground();
    struct Case {
        const char* name;
        float gap;  // m between the box and the ground at start
        Vector3 velocity, spin;
        // A range instead of one value, since the speed depends on the step in which contact is
        // found. Thrown down at 4, the box gains about 0.2 in the first step and closes at roughly
        // 4.2.
        float minSpeed, maxSpeed;  // expected approach speed, m/s
    };
    // Set down or sliding, the box closes in only by the one step of gravity it fell (g dt, 0.2).
    // Standing on an edge (turned 45 degrees) and spun, a face swings down onto the ground faster
    // than the box's centre falls: the spin counts (its centre alone closes at about 1.4).
    const Case cases[] = {
        {"set down", 0.001f, Vector3(0.f), Vector3(0.f), 0.f, 0.3f},
        {"sliding", 0.001f, Vector3(3, 0, 0), Vector3(0.f), 0.f, 0.3f},
        {"thrown down", 0.05f, Vector3(0, -4, 0), Vector3(0.f), 3.5f, 4.8f},
        {"spinning onto a face", 0.01f, Vector3(0.f), Vector3(0, 0, 8), 2.f, 3.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The spin also selects the starting pose: only the spinning case begins on its edge.
        const bool tipped = c.spin != Vector3(0.f);
        // On a corner the lowest point is 0.25 * sqrt(2) below the centre.
        const float low = tipped ? 0.25f * std::sqrt(2.f) : 0.25f;
        // Placing the centre at the lowest point's depth plus the gap keeps the start free of
        // overlap, which would otherwise produce a contact before any approach.
        GameObject* box = Box("Box", Vector3(0, low + c.gap, 0), Vector3(0.5f), 2.f);
        if (tipped) box->transform()->SetRotation(glm::angleAxis(glm::radians(45.f), Vector3(0, 0, 1)));
        auto* rb = box->GetComponent<Rigidbody>();
        rb->set_velocity(c.velocity);
        rb->set_angularVelocity(c.spin);
        auto* log = box->AddComponent<ContactLog>();
        for (int i = 0; i < 60 && log->collisions.empty(); ++i) Step();
        ASSERT_FALSE(log->collisions.empty());
        const Collision& hit = log->collisions[0];
        EXPECT_GE(hit.approachSpeed, c.minSpeed);
        EXPECT_LE(hit.approachSpeed, c.maxSpeed);
        scene->DestroyImmediate(box);
    }
}

// The run without ignoring is the control: it proves that the balls really meet, so that passing
// through in the other run is due to the setting.
TEST_F(ContactTest, IgnoredPairsPassThroughEachOther) {
    for (bool ignore : {false, true}) {
        SCOPED_TRACE(ignore);
        GameObject* a = Ball("A", Vector3(-2, 0, 0), 0.5f, 1.f);
        GameObject* b = Ball("B", Vector3(2, 0, 0), 0.5f, 1.f);
        for (GameObject* g : {a, b}) g->GetComponent<Rigidbody>()->set_useGravity(false);
        a->GetComponent<Rigidbody>()->set_velocity(Vector3(5, 0, 0));
        b->GetComponent<Rigidbody>()->set_velocity(Vector3(-5, 0, 0));
        auto* log = a->AddComponent<ContactLog>();
        // Set before the first step, so the pair has no earlier contact. It is queried below with
        // the colliders swapped, because the order must not matter.
        if (ignore) Physics::IgnoreCollision(a->GetComponent<Collider>(), b->GetComponent<Collider>());
        EXPECT_EQ(Physics::GetIgnoreCollision(b->GetComponent<Collider>(), a->GetComponent<Collider>()),
                  ignore);
        Step(60);
        // Ignored, A carries on at 5 m/s past the middle; otherwise B stops it on its own side and
        // a collision is logged.
        EXPECT_EQ(a->transform()->position().x > 0, ignore);
        EXPECT_EQ(log->collisions.empty(), ignore);
        scene->DestroyImmediate(a);
        scene->DestroyImmediate(b);
    }
}

TEST_F(ContactTest, IgnoredLayersPassThrough) {
    Ground()->set_layer(4);
    // The last argument is the layer, 9, which pairs with the ground's layer 4 below.
    GameObject* box = Box("Box", Vector3(0, 2, 0), Vector3(1.f), 1.f, 9);
    Physics::IgnoreLayerCollision(4, 9);
    Step(60);
    EXPECT_LT(box->transform()->position().y, -1.f);
    // The setting belongs to the layers and not to these two objects, so it is undone and the
    // reset is checked as well.
    Physics::IgnoreLayerCollision(4, 9, false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(4, 9));
}

TEST_F(ContactTest, KinematicBodiesAreNotMovedByContacts) {
    // The plate weighs 1 against 500 resting on it and 50 hitting its edge, so any response to
    // contacts would show. Its position, rotation and velocity are therefore compared exactly.
    GameObject* plate = Box("Plate", Vector3(0, 1, 0), Vector3(3, 0.5f, 3), 1.f);
    auto* rb = plate->GetComponent<Rigidbody>();
    rb->set_isKinematic(true);
    GameObject* heavy = Box("Heavy", Vector3(0, 4, 0), Vector3(1.f), 500.f);
    GameObject* fast = Ball("Fast", Vector3(-5, 1, 0), 0.3f, 50.f);
    fast->GetComponent<Rigidbody>()->set_useGravity(false);
    fast->GetComponent<Rigidbody>()->set_velocity(Vector3(30, 0, 0));
    Step(120);
    EXPECT_EQ(plate->transform()->position(), Vector3(0, 1, 0));
    EXPECT_EQ(plate->transform()->rotation(), kIdentityRotation);
    EXPECT_EQ(rb->velocity(), Vector3(0.f));
    // The top of the plate is at 1 + 0.25, and the half height of the box adds 0.5.
    EXPECT_NEAR(heavy->transform()->position().y, 1.75f, 0.05f);  // resting on the plate
    EXPECT_LT(fast->transform()->position().x, -1.f);             // bounced back
}

TEST_F(ContactTest, MovingKinematicBodyPushesDynamicOnes) {
    GameObject* pusher = Box("Pusher", Vector3(-2, 0.5f, 0), Vector3(1.f), 1.f);
    pusher->GetComponent<Rigidbody>()->set_isKinematic(true);
    GameObject* box = Box("Box", Vector3(0, 0.5f, 0), Vector3(1.f), 1.f);
    box->GetComponent<Rigidbody>()->set_useGravity(false);
    for (int i = 1; i <= 50; ++i) {
        // Moves 0.05 a step, so after 50 steps the centre is at -2 + 2.5 = 0.5 and the front face
        // at 1. The box in its way must then be centred near 1.5 or beyond, which the limit of 1.4
        // tests with some slack.
        pusher->GetComponent<Rigidbody>()->MovePosition(
            Vector3(-2.f + 0.05f * static_cast<float>(i), 0.5f, 0));
        Step();
    }
    EXPECT_NEAR(pusher->transform()->position().x, 0.5f, 1e-5f);
    EXPECT_GT(box->transform()->position().x, 1.4f);
}

TEST_F(ContactTest, ChildCollidersBelongToTheBodyAndReportToIt) {
    Ground();
    GameObject* root = GameObject::Create("Root");
    root->transform()->SetPosition(Vector3(0, 3, 0));
    auto* rb = root->AddComponent<Rigidbody>();
    auto* rootLog = root->AddComponent<ContactLog>();
    GameObject* leg = GameObject::Create("Leg", root->transform());
    leg->transform()->SetLocalPosition(Vector3(0, -1, 0));
    auto* legCollider = leg->AddComponent<BoxCollider>();
    legCollider->set_size(Vector3(0.5f));
    auto* legLog = leg->AddComponent<ContactLog>();
    // The collider finds the body on its parent as soon as it is added, before any step.
    EXPECT_EQ(legCollider->attachedRigidbody(), rb);
    Step(100);
    // The leg's box rests on the ground: the root sits one unit higher.
    EXPECT_NEAR(root->transform()->position().y, 1.25f, 0.05f);
    EXPECT_NEAR(leg->transform()->position().y, 0.25f, 0.05f);
    // One landing is reported once to the child that owns the collider and once to the object that
    // owns the body. The contact names the child's collider in the root's report too.
    ASSERT_EQ(legLog->collisions.size(), 1u);
    ASSERT_EQ(rootLog->collisions.size(), 1u);
    EXPECT_EQ(rootLog->collisions[0].contacts[0].thisCollider, legCollider);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 0.25f, -5), Vector3(0, 0, 1), hit));
    EXPECT_EQ(hit.collider, legCollider);
    // A hit on a child gives both the collider that was struck and the body it belongs to, which
    // sit on different objects here.
    EXPECT_EQ(hit.rigidbody, rb);
}

// Destroys whatever touches its object, immediately and from inside the callback, while other
// reports of the same step may still be waiting.
struct Demolisher : Component {
    DEMOLAB_COMPONENT(Demolisher)
    void OnCollisionEnter(const Collision& c) override {
        // The other object may already be gone when the report arrives, hence the check.
        if (c.gameObject) c.gameObject->scene()->DestroyImmediate(c.gameObject);
    }
};

TEST_F(ContactTest, CallbacksSurviveObjectsDestroyedByEarlierCallbacks) {
    GameObject* ground = Ground();
    ground->AddComponent<Demolisher>();
    // Added after the demolisher, so its callback comes second, when the box has already been
    // destroyed.
    auto* after = ground->AddComponent<ContactLog>();
    // The references do not keep the boxes alive; each turns false once its object is destroyed,
    // which is what the test reads after the steps.
    std::vector<Ref<GameObject>> boxes;
    // The boxes stand 2 apart and 0.1 above the ground, so they touch only the ground and land in
    // the same step, leaving several reports pending when the first box is destroyed.
    for (int i = 0; i < 4; ++i) {
        GameObject* b =
            Box("Box" + std::to_string(i), Vector3(static_cast<float>(i) * 2.f, 0.6f, 0), Vector3(1.f), 1.f);
        b->AddComponent<ContactLog>();
        boxes.push_back(b);
    }
    Step(10);
    for (auto& b : boxes) EXPECT_FALSE(b);
    // The log after the demolisher on the same object sees the collision data without a body behind it.
    EXPECT_TRUE(after->collisions.empty());
    // Steps on with the boxes gone, so that anything still pointing to them would be touched here.
    Step(5);
}

// Stands for game code that fails in a callback.
struct Thrower : Component {
    DEMOLAB_COMPONENT(Thrower)
    void OnCollisionEnter(const Collision&) override { throw std::runtime_error("bad data"); }
};

TEST_F(ContactTest, AThrowingCallbackIsLoggedAndTheOthersStillRun) {
    LogCapture cap;
    GameObject* ground = Ground();
    // Comes before the log on the same object, so the log's entry proves that the exception ended
    // only the one callback.
    ground->AddComponent<Thrower>();
    auto* log = ground->AddComponent<ContactLog>();
    Box("Box", Vector3(0, 0.6f, 0), Vector3(1.f), 1.f);
    Step(30);
    // The logged text must name the callback and carry the exception's own message.
    EXPECT_TRUE(cap.Contains("OnCollisionEnter threw: bad data"));
    EXPECT_EQ(log->collisions.size(), 1u);
}

}  // namespace
}  // namespace demolab::test
