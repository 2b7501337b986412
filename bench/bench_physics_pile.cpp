// A dense pile of convex hulls falling on a plane, stepped through the engine layer (components,
// contact callbacks on) and as the same scene in raw Bullet. Prints median milliseconds per step.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RawBulletPile.h"
#include "platform/physics/Rigidbody.h"

using namespace demolab;

namespace {

// 220 steps of 0.045 s simulate 9.9 s, from the drop to a pile at rest or close to it.
constexpr int kSteps = 220;
constexpr float kDt = 0.045f;
constexpr float kMass = 2.4f, kDrag = 0.25f, kAngularDrag = 0.5f;

// What fragments carry: a component that hears every impact.
struct ImpactCounter : Component {
    // The counter is static: the copies of the fragment share it and Run() does not clear it, so
    // main() prints the total over all pile sizes.
    DEMOLAB_COMPONENT(ImpactCounter)
    static inline long impacts = 0;
    void OnCollisionEnter(const Collision& c) override { impacts += c.impulse.y > 0 ? 1 : 0; }
};

// A chipped block like a fracture fragment: eight perturbed corners and six points just out of the faces.
std::vector<Vector3> HullPoints() {
    // A fixed seed gives the same hull on each run of the program, so timings can be compared
    // between runs.
    Random::InitState(7);
    const Vector3 half(0.22f, 0.16f, 0.19f);
    std::vector<Vector3> pts;
    // The three low bits of i choose the signs: i = 5 is binary 101, so x and z are positive and y
    // is negative. One random factor scales the whole corner towards the centre.
    for (int i = 0; i < 8; ++i) {
        const Vector3 s((i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f);
        pts.push_back(s * half * Random::Range(0.8f, 1.f));
    }
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.f, 1.f}) {
            Vector3 p(Random::Range(-0.05f, 0.05f), Random::Range(-0.05f, 0.05f),
                      Random::Range(-0.05f, 0.05f));
            // At 1.08 times the half size the point lies beyond the corners, which reach 1.0 at
            // most, so it stays a vertex of the hull. On the y axis that is 0.1728 against 0.16.
            p[axis] = sign * half[axis] * 1.08f;
            pts.push_back(p);
        }
    return pts;
}

// Stacks the hulls in square layers. For 1,500 hulls, 1500 / 14 is about 107, its root about 10.4,
// so side is 11; with 121 cells to a layer that makes 13 layers, the last one partly filled.
std::vector<PileBody> Layout(int count) {
    const int side = static_cast<int>(std::ceil(std::sqrt(count / 14.0)));
    std::vector<PileBody> out;
    Random::InitState(11);
    for (int i = 0; i < count; ++i) {
        const int layer = i / (side * side), cell = i % (side * side);
        // Neighbours in a layer are at least 0.75 - 0.04 = 0.71 apart and layers 0.7 apart, while
        // no point of a hull is more than about 0.332 from its centre. So no two overlap at the
        // start, whatever their rotation.
        const float x =
            (static_cast<float>(cell % side) - side * 0.5f) * 0.75f + Random::Range(-0.02f, 0.02f);
        const float z =
            (static_cast<float>(cell / side) - side * 0.5f) * 0.75f + Random::Range(-0.02f, 0.02f);
        const Vector3 e(Random::Range(0.f, 360.f), Random::Range(0.f, 360.f), Random::Range(0.f, 360.f));
        out.push_back(
            {Vector3(x, 0.4f + 0.7f * static_cast<float>(layer), z), glm::normalize(EulerDegrees(e))});
    }
    return out;
}

// Takes the upper middle value: with 220 samples, index 110. The list must not be empty. A few
// slow steps hardly move a median, where they would shift a mean.
float Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return static_cast<float>(v[v.size() / 2]);
}

struct Result {
    float engineMs, rawMs;
    int engineAsleep, rawAsleep;
};

// Both scenes are stepped in turn, so load from elsewhere on the machine falls on both alike.
Result Run(const std::vector<Vector3>& pts, const std::vector<PileBody>& layout) {
    Time::Reset();
    Time::fixedDeltaTime = kDt;
    auto scene = std::make_unique<Scene>();
    GameObject* ground = GameObject::Create("Ground");
    // The box is 1 high and centred at -0.5, so its top is at y = 0. The lowest hulls start at
    // 0.4, just clear of it.
    ground->transform()->SetPosition(Vector3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->set_size(Vector3(400, 1, 400));
    // The points are held once through a shared pointer to const, so the collider is given a
    // reference to them and not a list of its own.
    auto shared = std::make_shared<const std::vector<Vector3>>(pts);
    GameObject* tmpl = GameObject::Create("Fragment");
    tmpl->SetTemplate(true);
    auto* mc = tmpl->AddComponent<MeshCollider>();
    mc->set_convex(true);
    mc->set_hullPoints(shared);
    auto* rb = tmpl->AddComponent<Rigidbody>();
    rb->set_mass(kMass);
    rb->set_drag(kDrag);
    rb->set_angularDrag(kAngularDrag);
    rb->set_maxAngularVelocity(
        0.f);  // no spin cap: raw Bullet has none, and the two runs must do the same work
    tmpl->AddComponent<ImpactCounter>();
    for (const PileBody& b : layout) Instantiate(tmpl, b.position, b.rotation);
    // Run outside the timed loop, so that start-up work does not land in the first sample.
    scene->Tick(0.f);  // starts, world built

    RawBulletPile pile(pts, layout, kMass, kDrag, kAngularDrag, kDt);

    std::vector<double> engine, raw;
    for (int i = 0; i < kSteps; ++i) {
        // t1 closes the engine's interval and opens raw Bullet's, so nothing else runs between the
        // two. The tick length equals fixedDeltaTime, to match one step of the raw pile.
        auto t0 = std::chrono::steady_clock::now();
        scene->Tick(kDt);
        auto t1 = std::chrono::steady_clock::now();
        pile.Step(kDt);
        auto t2 = std::chrono::steady_clock::now();
        engine.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        raw.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    double y = 0;
    // Dividing by layout.size() counts on the search returning the instances and not the template.
    for (Rigidbody* b : scene->FindObjectsOfType<Rigidbody>()) y += b->position().y;
    const PhysicsStats st = Physics::stats();
    std::printf(
        "  after %d steps: engine layer mean height %.3f, %d touching pairs, %d points; raw Bullet mean "
        "height %.3f\n",
        kSteps, y / static_cast<double>(layout.size()), st.contacts, st.contactPoints, pile.MeanHeight());
    Result r{Median(engine), Median(raw), st.sleepingBodies, pile.SleepingBodies()};
    scene.reset();
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<Vector3> pts = HullPoints();
    float ratio1500 = 0;
    std::vector<int> counts = {1500, 4000};
    // The ratio printed at the end is taken from the 1,500 run only, so any other single size
    // leaves it at 0.
    if (argc > 1) counts = {std::atoi(argv[1])};  // one size only, for quick looks
    for (int count : counts) {
        const auto layout = Layout(count);
        const Result r = Run(pts, layout);
        const float engine = r.engineMs, raw = r.rawMs;
        const int sleepEngine = r.engineAsleep, sleepRaw = r.rawAsleep;
        std::printf(
            "%d hulls, %d steps of %.3f s: engine layer %.3f ms/step (median), raw Bullet %.3f ms/step "
            "(median); asleep at the end %d / %d\n",
            count, kSteps, kDt, engine, raw, sleepEngine, sleepRaw);
        if (count == 1500) ratio1500 = raw > 0 ? engine / raw : 0.f;
    }
    std::printf("impacts reported: %ld\n", ImpactCounter::impacts);
    std::printf("overhead ratio: %.3f\n", ratio1500);
    return 0;
}
