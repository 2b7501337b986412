/*
 * Drives the object and component core through a scene that is ticked by hand. Probe components
 * write "tag.Hook" lines to a shared trace, and most checks compare that trace with an exact
 * expected sequence, so a missing, extra or misplaced hook fails them. The routine tests use small
 * coroutines that write to vectors or counters owned by the test. Time is static state which the
 * tests change freely, so the fixture resets it before a test begins. The last two tests change
 * the scene during and between walks and check the order in which objects are updated.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

using namespace demolab;

namespace {

// Null outside a running test, so hooks that fire while the fixture and its scene are torn down
// are dropped instead of being recorded.
std::vector<std::string>* g_trace = nullptr;
void Trace(const std::string& s) {
    if (g_trace) g_trace->push_back(s);
}

// The tag is read when a hook runs, not when the component is added. On an active object Awake and
// OnEnable run inside AddComponent, so they are traced as "p" even if the caller sets another tag
// on the next line.
struct Probe : Component {
    DEMOLAB_COMPONENT(Probe)
    std::string tag = "p";
    void Awake() override { Trace(tag + ".Awake"); }
    void OnEnable() override { Trace(tag + ".OnEnable"); }
    void Start() override { Trace(tag + ".Start"); }
    void Update() override { Trace(tag + ".Update"); }
    void LateUpdate() override { Trace(tag + ".LateUpdate"); }
    void OnDisable() override { Trace(tag + ".OnDisable"); }
    void OnDestroy() override { Trace(tag + ".OnDestroy"); }
};

// Holds the kinds of reference a copy has to sort out: a component and an object inside the copied
// tree, an object outside it, and a list that can name one target twice.
struct Holder : Component {
    DEMOLAB_COMPONENT(Holder)
    Ref<Probe> probe;
    Ref<GameObject> child;
    Ref<GameObject> outside;
    std::vector<Ref<Probe>> list;
};

struct Fixture : ::testing::Test {
    void SetUp() override {
        // Tests leave values such as a timeScale of 0.5 in Time's static fields; without this call
        // the next test would start from them.
        Time::Reset();
        g_trace = &trace;
    }
    void TearDown() override { g_trace = nullptr; }
    std::vector<std::string> trace;
    // Declared after trace, so it is destroyed first and the vector outlives the objects that
    // write to it.
    Scene scene;
};

using CoreTest = Fixture;

TEST_F(CoreTest, LifecycleOrderAndStartBeforeFirstUpdate) {
    auto* go = GameObject::Create("a");
    go->AddComponent<Probe>();
    EXPECT_EQ(trace, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    // Start waits for the first tick and then runs ahead of Update in that same frame.
    scene.Tick(0.1f);
    EXPECT_EQ(trace,
              (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}));
    trace.clear();
    // Both hooks run inside SetActive, with no tick needed, and Awake does not run a second time.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"p.OnDisable", "p.OnEnable"}));
}

TEST_F(CoreTest, InactiveObjectsWakeOnActivation) {
    auto* parent = GameObject::Create("parent");
    // Must come before the child gets its Probe: under an inactive parent AddComponent holds back
    // Awake, and the parent's activation later delivers Awake and OnEnable together.
    parent->SetActive(false);
    auto* child = GameObject::Create("child", parent->transform());
    child->AddComponent<Probe>();
    EXPECT_TRUE(trace.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    parent->SetActive(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
}

TEST_F(CoreTest, DestructionIsDeferredToFrameEndAndRefsReadNull) {
    auto* go = GameObject::Create("victim");
    auto* child = GameObject::Create("child", go->transform());
    Probe* p = child->AddComponent<Probe>();
    Ref<GameObject> ref(go);
    Ref<Probe> pref(p);
    scene.Tick(0.1f);
    trace.clear();
    // Only the root is marked, yet the Probe on its child gets OnDisable and OnDestroy at the end
    // of the next tick, because the whole subtree goes.
    Destroy(go);
    EXPECT_TRUE(ref);  // still there until the frame ends
    EXPECT_TRUE(go->destroyPending());
    scene.Tick(0.1f);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(pref);
    EXPECT_EQ(ref.get(), nullptr);
    // It updated in the frame it was destroyed in, then went away.
    EXPECT_EQ(trace, (std::vector<std::string>{"p.Update", "p.LateUpdate", "p.OnDisable", "p.OnDestroy"}));
    // A new object reusing the slot is not mistaken for the old one.
    GameObject::Create("newcomer");
    EXPECT_FALSE(ref);
}

TEST_F(CoreTest, DelayedDestroyUsesScaledTime) {
    auto* go = GameObject::Create("later");
    Ref<GameObject> ref(go);
    Destroy(go, 1.0f);
    // Set after Destroy was called, so the delay has to be measured against game time as it
    // passes, not turned into real time at the call.
    Time::timeScale = 0.5f;
    for (int i = 0; i < 15; ++i) scene.Tick(0.1f);  // 0.75 s of game time
    EXPECT_TRUE(ref);
    // 21 ticks of 0.1 s at half speed make 1.05 s of game time. Stopping at 20 would land right on
    // the 1 s limit, where float rounding could decide the result.
    for (int i = 0; i < 6; ++i) scene.Tick(0.1f);
    EXPECT_FALSE(ref);
}

TEST_F(CoreTest, TemplateCopiesPointAtTheirOwnParts) {
    auto* outside = GameObject::Create("outside");
    auto* tmpl = GameObject::Create("tmpl");
    // Has to precede AddComponent: marking the tree as a template first is what keeps Awake and
    // OnEnable from running on its Holder and Probe.
    tmpl->SetTemplate(true);
    auto* child = GameObject::Create("child", tmpl->transform());
    auto* h = tmpl->AddComponent<Holder>();
    auto* p = child->AddComponent<Probe>();
    p->tag = "copyme";
    h->probe = p;
    h->child = child;
    h->outside = outside;
    // The same target twice: both entries of the copied list must lead to the copy's own Probe,
    // not to the template's.
    h->list = {p, p};
    EXPECT_TRUE(trace.empty()) << "templates are inert";

    auto* copy = Instantiate(tmpl, Vector3(1, 2, 3), kIdentityRotation);
    auto* hc = copy->GetComponent<Holder>();
    ASSERT_NE(hc, nullptr);
    EXPECT_NE(hc, h);
    EXPECT_EQ(hc->probe.get(), copy->transform()->GetChild(0)->gameObject()->GetComponent<Probe>());
    EXPECT_EQ(hc->child.get(), copy->transform()->GetChild(0)->gameObject());
    EXPECT_EQ(hc->outside.get(), outside) << "refs outside the tree are kept";
    EXPECT_EQ(hc->list[1].get(), hc->probe.get());
    EXPECT_EQ(hc->probe->tag, "copyme");
    EXPECT_EQ(h->probe.get(), p) << "the template is untouched";
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_FALSE(copy->isTemplate());
    EXPECT_EQ(copy->transform()->position(), Vector3(1, 2, 3));
    // The copied tag already shows in Awake, so field values are in place before the first hook
    // runs. A single pair of lines also proves that the template's own Probe stayed silent.
    EXPECT_EQ(trace, (std::vector<std::string>{"copyme.Awake", "copyme.OnEnable"}));
}

TEST_F(CoreTest, CopyUnderParentKeepsLocalScale) {
    auto* parent = GameObject::Create("parent");
    parent->transform()->SetLocalScale(Vector3(2.f));
    auto* tmpl = GameObject::Create("t");
    tmpl->SetTemplate(true);
    // The position is in world space while the scale stays local. Under a parent scaled by 2 the
    // copy keeps local scale 1 and so has world scale 2, but its world x is 4, which means a local
    // x of 2.
    auto* copy = Instantiate(tmpl, Vector3(4, 0, 0), kIdentityRotation, parent->transform());
    EXPECT_EQ(copy->transform()->localScale(), Vector3(1.f));
    EXPECT_EQ(copy->transform()->lossyScale(), Vector3(2.f));
    EXPECT_NEAR(copy->transform()->position().x, 4.f, 1e-5f);
}

TEST_F(CoreTest, TransformParentingKeepsWorldPlacement) {
    auto* a = GameObject::Create("a");
    a->transform()->SetPosition({10, 0, 0});
    a->transform()->SetRotation(EulerDegrees({0, 90, 0}));
    auto* b = GameObject::Create("b");
    b->transform()->SetPosition({10, 0, 5});
    // SetParent recomputes the local placement so that b stays at (10, 0, 5) despite a's offset
    // and 90 degree turn. Moving a by -10 in x then carries b to (0, 0, 5).
    b->transform()->SetParent(a->transform());
    EXPECT_NEAR(glm::length(b->transform()->position() - Vector3(10, 0, 5)), 0.f, 1e-4f);
    a->transform()->SetPosition({0, 0, 0});
    EXPECT_NEAR(glm::length(b->transform()->position() - Vector3(0, 0, 5)), 0.f, 1e-4f);
    EXPECT_EQ(a->transform()->childCount(), 1);
    b->transform()->SetParent(nullptr);
    EXPECT_EQ(a->transform()->childCount(), 0);
}

// Routines ---------------------------------------------------------------

struct Runner : Component {
    DEMOLAB_COMPONENT(Runner)
};

// One entry in out means the routine is still waiting, two mean it has finished. The coroutine
// keeps only the pointer, so the vector must live until the last resume.
Routine Waits(std::vector<std::string>* out, bool real, float s) {
    out->push_back("begin");
    if (real)
        co_await WaitForSecondsRealtime(s);
    else
        co_await WaitForSeconds(s);
    out->push_back("end");
}

TEST_F(CoreTest, ScaledWaitsFreezeAtTimeScaleZeroRealWaitsGoOn) {
    auto* r = GameObject::Create("r")->AddComponent<Runner>();
    std::vector<std::string> scaled, real;
    r->StartRoutine(Waits(&scaled, false, 1.f));
    r->StartRoutine(Waits(&real, true, 1.f));
    EXPECT_EQ(scaled, std::vector<std::string>{"begin"});  // ran at once to its first wait
    Time::timeScale = 0.f;
    // 120 frames of 1/60 s are 2 s of real time, enough for the real wait of 1 s, while game time
    // stands still and the scaled wait loses nothing of its second.
    for (int i = 0; i < 120; ++i) scene.Tick(1.f / 60);
    EXPECT_EQ(scaled.size(), 1u);
    EXPECT_EQ(real.size(), 2u);
    Time::timeScale = 1.f;
    // One frame more than the 60 that make up a second, so rounding in the summed steps cannot
    // leave the wait just short.
    for (int i = 0; i < 61; ++i) scene.Tick(1.f / 60);
    EXPECT_EQ(scaled.size(), 2u);
}

// Each entry is written in the phase that resumes the routine, so its place among the probe's
// entries shows where in the frame that wait ends.
Routine EndOfFrameOrder(std::vector<std::string>* out) {
    co_await WaitForEndOfFrame();
    out->push_back("eof");
    co_await NextFrame();
    out->push_back("next");
    co_await WaitForFixedUpdate();
    out->push_back("fixed");
}

struct OrderProbe : Component {
    DEMOLAB_COMPONENT(OrderProbe)
    std::vector<std::string>* out = nullptr;
    void Update() override { out->push_back("update"); }
    void LateUpdate() override { out->push_back("late"); }
    void FixedUpdate() override { out->push_back("fixedupdate"); }
};

TEST_F(CoreTest, FrameOrder) {
    std::vector<std::string> out;
    auto* go = GameObject::Create("o");
    auto* p = go->AddComponent<OrderProbe>();
    // The hooks use this pointer without a null check, so it must be set before the first tick.
    p->out = &out;
    // With ticks of 0.05 s a fixed step falls due on every second tick: the sum reaches 0.1 on the
    // second and again on the fourth, which is why "fixedupdate" is expected in those two only.
    Time::fixedDeltaTime = 0.1f;
    scene.Tick(0.05f);  // start the probe, no fixed step yet
    out.clear();
    p->StartRoutine(EndOfFrameOrder(&out));
    scene.Tick(0.05f);
    EXPECT_EQ(out, (std::vector<std::string>{"fixedupdate", "update", "late", "eof"}));
    out.clear();
    scene.Tick(0.05f);
    EXPECT_EQ(out, (std::vector<std::string>{"update", "next", "late"}));
    out.clear();
    scene.Tick(0.05f);
    EXPECT_EQ(out, (std::vector<std::string>{"fixedupdate", "fixed", "update", "late"}));
}

TEST_F(CoreTest, RoutinesEndWithTheirComponentOrObjectDeactivation) {
    auto* go = GameObject::Create("o");
    auto* r = go->AddComponent<Runner>();
    std::vector<std::string> out;
    RoutineHandle h = r->StartRoutine(Waits(&out, false, 0.5f));
    EXPECT_TRUE(h.IsRunning());
    go->SetActive(false);
    EXPECT_FALSE(h.IsRunning());
    go->SetActive(true);
    h = r->StartRoutine(Waits(&out, false, 0.5f));
    Destroy(go);
    scene.Tick(0.1f);
    EXPECT_FALSE(h.IsRunning());
    // Together with the tick above this makes 1.1 s, well past the 0.5 s waits. Two starts
    // therefore leave two "begin" entries, and an "end" would mean that a stopped routine had been
    // resumed.
    for (int i = 0; i < 10; ++i) scene.Tick(0.1f);
    EXPECT_EQ(out, (std::vector<std::string>{"begin", "begin"}));
    {
        LogCapture cap;
        auto* off = GameObject::Create("off");
        auto* r2 = off->AddComponent<Runner>();
        off->SetActive(false);
        EXPECT_FALSE(r2->StartRoutine(Waits(&out, false, 0.5f)).valid());
        EXPECT_TRUE(cap.Contains("Routine couldn't be started because the game object 'off' is inactive"));
    }
}

// The first increment happens inside StartRoutine and the other two take a frame each. After the
// third the loop still awaits once more, so the routine ends one resume after steps reaches 3.
Routine Child(int* steps) {
    for (int i = 0; i < 3; ++i) {
        ++*steps;
        co_await NextFrame();
    }
}
Routine Parent(Component* owner, int* steps, bool* done) {
    // The child is started before the parent suspends, so its first step is already counted when
    // the outer StartRoutine returns.
    co_await WaitForRoutine(owner->StartRoutine(Child(steps)));
    *done = true;
}

TEST_F(CoreTest, WaitingForAnotherRoutineAndStopping) {
    auto* r = GameObject::Create("o")->AddComponent<Runner>();
    int steps = 0;
    bool done = false;
    r->StartRoutine(Parent(r, &steps, &done));
    for (int i = 0; i < 3; ++i) scene.Tick(0.1f);
    EXPECT_EQ(steps, 3);
    scene.Tick(0.1f);
    EXPECT_TRUE(done);

    std::vector<std::string> out;
    RoutineHandle h = r->StartRoutine(Waits(&out, false, 0.2f));
    // Stopping also invalidates the caller's handle. The 0.5 s ticked afterwards would have
    // completed the 0.2 s wait.
    r->StopRoutine(h);
    EXPECT_FALSE(h.valid());
    for (int i = 0; i < 5; ++i) scene.Tick(0.1f);
    EXPECT_EQ(out, std::vector<std::string>{"begin"});
}

TEST_F(CoreTest, FixedStepsPerRealSecondConstantAcrossTimeScales) {
    for (float scale : {0.303f, 0.451f, 0.601f, 0.75f, 1.0f}) {
        Scene s;
        Time::Reset();
        Time::timeScale = scale;
        // The step shrinks with the time scale, so the scale cancels out: at 0.303, 10 real
        // seconds give 3.03 s of game time in steps of 0.013635 s, about 222, the same as 10 /
        // 0.045.
        Time::fixedDeltaTime = scale * 0.045f;
        for (int i = 0; i < 600; ++i) s.Tick(1.f / 60);  // 10 real seconds
        EXPECT_NEAR(static_cast<double>(s.fixedStepCount()), 10.0 / 0.045, 1.0) << scale;
    }
}

TEST_F(CoreTest, ComponentDestroyAndLookups) {
    auto* root = GameObject::Create("root");
    auto* kid = GameObject::Create("kid", root->transform());
    auto* p = kid->AddComponent<Probe>();
    EXPECT_EQ(kid->GetComponentInParent<Probe>(), p);
    EXPECT_EQ(root->GetComponentsInChildren<Probe>().size(), 1u);
    kid->SetActive(false);
    EXPECT_TRUE(root->GetComponentsInChildren<Probe>().empty());
    EXPECT_EQ(root->GetComponentsInChildren<Probe>(true).size(), 1u);
    Ref<Probe> ref(p);
    // Destroys the component alone: the kid survives and can still be asked for its Probe, which
    // then reads null.
    Destroy(p);
    scene.Tick(0.1f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(kid->GetComponent<Probe>(), nullptr);
}

// Runs `act` in its first Update: changes to the scene while the walk is under way.
struct Actor : Component {
    DEMOLAB_COMPONENT(Actor)
    std::function<void()> act;
    void Update() override {
        Trace("actor.Update");
        if (auto a = std::move(act)) a();
    }
    void LateUpdate() override { Trace("actor.LateUpdate"); }
};

// Compares everything after the last dot, so asking for "Update" does not also pick up
// "LateUpdate" entries.
std::vector<std::string> Only(const std::vector<std::string>& trace, const char* hook) {
    std::vector<std::string> out;
    for (const std::string& t : trace) {
        const size_t dot = t.rfind('.');
        if (dot != std::string::npos && t.compare(dot + 1, std::string::npos, hook) == 0) out.push_back(t);
    }
    return out;
}

// The walk skips inactive objects without looking at them; what it visits, and in what order, is what
// a look at every object in list order would visit: an object counts as it is when the walk reaches
// it, and one made during the walk waits for the next.
TEST_F(CoreTest, WalkSeesChangesMadeDuringItInListOrder) {
    std::vector<GameObject*> o;
    for (int i = 0; i < 200; ++i) o.push_back(GameObject::Create(std::to_string(i)));
    auto probe = [&](int i, const char* tag) { o[i]->AddComponent<Probe>()->tag = tag; };
    probe(5, "behind");
    auto* actor = o[100]->AddComponent<Actor>();
    probe(120, "gone");
    probe(130, "off");
    probe(140, "on");
    probe(150, "disabled");
    probe(199, "last");
    scene.Tick(0.1f);                                      // everything starts
    for (int i = 1; i < 100; ++i) o[i]->SetActive(false);  // hidden copies, a few words of them
    for (int i = 160; i < 199; ++i) o[i]->SetActive(false);
    o[140]->SetActive(false);
    GameObject* made = nullptr;
    actor->act = [&] {
        o[130]->SetActive(false);  // ahead: skipped
        o[140]->SetActive(true);   // ahead: visited
        o[5]->SetActive(true);     // behind: next walk
        o[150]->GetComponent<Probe>()->set_enabled(false);
        // Index 199 moves into slot 120, so "last" is expected before "on" at 140. The pointer in
        // o[120] dangles from here on and is not used again.
        scene.DestroyImmediate(o[120]);  // the last object takes its place, ahead of the walk
        made = GameObject::Create("made");
        made->AddComponent<Probe>()->tag = "made";
    };
    trace.clear();
    scene.Tick(0.1f);
    EXPECT_EQ(Only(trace, "Update"), (std::vector<std::string>{"actor.Update", "last.Update", "on.Update"}));
    // LateUpdate is a second walk in the same frame, so "behind", switched on too late for Update,
    // already appears here. The new object joins neither walk and comes last in the next frame.
    EXPECT_EQ(Only(trace, "LateUpdate"), (std::vector<std::string>{"behind.LateUpdate", "actor.LateUpdate",
                                                                   "last.LateUpdate", "on.LateUpdate"}));
    trace.clear();
    scene.Tick(0.1f);
    EXPECT_EQ(Only(trace, "Update"), (std::vector<std::string>{"behind.Update", "actor.Update", "last.Update",
                                                               "on.Update", "made.Update"}));
    ASSERT_NE(made, nullptr);
}

// Random activation, parenting, enabling and destruction over many frames: each frame's Update order
// is that of a look at every object in list order (objects marked for destruction still tick).
TEST_F(CoreTest, WalkMatchesAFullScanAfterRandomChanges) {
    // The fixed seed makes a failure repeatable. Plain remainders of the generator's output are
    // used because results of the standard distributions may differ between libraries.
    std::mt19937 rng(7);
    // Refs, not raw pointers: destroying a parent also removes children that are listed here, and
    // their entries then read null.
    std::vector<Ref<GameObject>> all;
    int made = 0;
    auto create = [&] {
        GameObject* parent = nullptr;
        if (!all.empty() && rng() % 3 == 0) parent = all[rng() % all.size()].get();
        GameObject* go = GameObject::Create("g", parent ? parent->transform() : nullptr);
        go->AddComponent<Probe>()->tag = std::to_string(made++);
        all.push_back(go);
    };
    for (int i = 0; i < 300; ++i) create();
    for (int frame = 0; frame < 60; ++frame) {
        std::erase_if(all, [](const Ref<GameObject>& r) { return !r; });
        for (int k = 0; k < 40 && !all.empty(); ++k) {
            GameObject* go = all[rng() % all.size()].get();
            switch (rng() % 5) {
                case 0:
                    go->SetActive(!go->activeSelf());
                    break;
                case 1:
                    go->GetComponent<Probe>()->set_enabled(rng() % 2 == 0);
                    break;
                case 2:
                    // Only marks the object, so it stays in the list, can be picked again this
                    // frame and is still expected to update.
                    scene.Destroy(go);
                    break;
                case 3:
                    scene.DestroyImmediate(go);
                    break;
                default:
                    create();
                    break;
            }
            // DestroyImmediate nulls entries at once, and the next pick is dereferenced without a
            // check, so the list is pruned after each change.
            std::erase_if(all, [](const Ref<GameObject>& r) { return !r; });
        }
        // Pending starts run before the scan, so the state read below is the one the tick's Update
        // walk meets.
        scene.RunPendingStarts();
        std::vector<std::string> expected;
        // The reference answer: a plain scan in list order that keeps enabled probes on active
        // objects and deliberately ignores pending destruction.
        for (GameObject* go : scene.objects())
            if (go->activeInHierarchy())
                for (Probe* p : go->GetComponents<Probe>())
                    if (p->enabled()) expected.push_back(p->tag + ".Update");
        trace.clear();
        scene.Tick(0.1f);
        ASSERT_EQ(Only(trace, "Update"), expected) << "frame " << frame;
    }
}

}  // namespace
