/*
 * Answers ray, sweep and overlap queries on the current scene's physics world and holds the global
 * physics settings. A query gets its world from QueryWorld and runs a Bullet test whose callback
 * filters in two stages: whole objects in needsCollision, then the single collider in
 * addSingleResult. CastRay and CastSphere sort the raw hits and keep one per collider, and the
 * public query functions wrap them and Overlap. Gravity and the layer matrix are globals that
 * outlive a world, so their setters write the global first and then tell the current scene's
 * world, if it has one.
 */
#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <unordered_map>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"

namespace demolab {

using namespace detail;

namespace detail {
Vector3 g_gravity{0.f, -9.81f, 0.f};
// Bit lb of row la is set when the two layers collide. CollisionFilter reads one row for a pair,
// so the matrix has to stay symmetric: layers 3 and 5 need bit 5 of row 3 and bit 3 of row 5 to
// agree.
uint32_t g_layerMatrix[32] = {
    ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u,
    ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u,
};
}  // namespace detail

bool Physics::queriesHitTriggers = true;
int Physics::defaultSolverIterations = 10;  // tall stacks of blocks hold with 10, creep with 6
float Physics::sleepLinearVelocity = 0.5f;
float Physics::sleepAngularVelocity = 0.6f;
float Physics::bounceThreshold = 2.f;

// For a collider on a child object of a body this is the body's transform, while gameObject()
// still gives the collider's own object.
Transform* RaycastHit::transform() const {
    if (rigidbody) return rigidbody->transform();
    return collider ? collider->transform() : nullptr;
}
GameObject* RaycastHit::gameObject() const {
    return collider ? collider->gameObject() : nullptr;
}

namespace {

// Rays and sweeps cannot go on for ever: a long finite segment keeps the broadphase walk sane.
constexpr float kMaxQueryDistance = 1e5f;

// May return null, so callers check before use. Flush sits here so that no ray, sweep or overlap
// query can read the world without it.
PhysicsWorld* QueryWorld() {
    PhysicsWorld* w = PhysicsWorld::Get(Scene::Current(), false);
    if (w) w->Flush();
    return w;
}

// UseGlobal is resolved at the time of the query, so a change of queriesHitTriggers affects the
// next call.
bool HitTriggers(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::Collide ||
           (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
}

// Null for an object without a record, such as the temporary one Overlap makes. The user pointer
// must have been stored as an Actor*, since the cast from void* checks nothing.
Actor* ActorOf(const btCollisionObject* co) {
    return co ? static_cast<Actor*>(co->getUserPointer()) : nullptr;
}

// Whether an object can hold anything the query accepts (body children are checked per hit).
bool MayAccept(const PhysicsWorld* w, const btBroadphaseProxy* proxy, int mask, bool triggers) {
    const Actor* a = ActorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!a || !a->solid) return false;
    if (a->type == Actor::Type::Collider)
        return w->Accept(static_cast<const ColliderActor*>(a)->col, mask, triggers);
    // The colliders of one body may differ in layer and trigger flag, so the body passes here and
    // the callbacks test the collider that was hit.
    return true;
}

Rigidbody* BodyOf(const Actor* a) {
    return a && a->body ? a->body->rb : nullptr;
}

// Collects hits in two modes. With all set, the hit fraction is left alone and Bullet goes on
// along the whole ray; otherwise hits holds at most one entry, the nearest so far.
struct RayCallback final : btCollisionWorld::RayResultCallback {
    const PhysicsWorld* w;
    int mask;
    bool triggers;
    bool all;
    struct Hit {
        float fraction;
        Collider* col;
        const Actor* actor;
        btVector3 normal;
    };
    std::vector<Hit> hits;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return MayAccept(w, proxy, mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const Actor* a = ActorOf(r.m_collisionObject);
        // For a compound shape Bullet passes the child index in m_triangleIndex, and for a mesh
        // the triangle; -1 stands for no shape info.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = w->ColliderOf(a, child);
        // A ray that starts inside a collider does not report it.
        if (!w->Accept(c, mask, triggers) || r.m_hitFraction <= 1e-7f) return m_closestHitFraction;
        // Some shapes report the normal in the object's own space; the basis turns it into world
        // space without adding the position.
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        m_collisionObject = r.m_collisionObject;
        if (all) {
            hits.push_back({r.m_hitFraction, c, a, n});
            return m_closestHitFraction;
        }
        if (hits.empty())
            hits.push_back({r.m_hitFraction, c, a, n});
        else if (r.m_hitFraction < hits[0].fraction)
            hits[0] = {r.m_hitFraction, c, a, n};
        // Lowering the fraction shortens the ray for the rest of the walk: after a hit at 0.4,
        // Bullet can skip what lies beyond 0.4.
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

std::vector<RaycastHit> CastRay(const Vector3& origin, const Vector3& dirIn, float maxDistance, int mask,
                                QueryTriggerInteraction q, bool all) {
    std::vector<RaycastHit> out;
    PhysicsWorld* w = QueryWorld();
    const float len = glm::length(dirIn);
    // A direction of almost no length cannot be normalised. Writing the distance test as a negated
    // comparison also turns away NaN.
    if (!w || len < 1e-9f || !(maxDistance > 0)) return out;
    const Vector3 dir = dirIn / len;
    // An infinite maxDistance becomes 1e5 here; otherwise the end point would hold infinities, or
    // NaN where a direction component is 0.
    const float dist = std::min(maxDistance, kMaxQueryDistance);
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * dist);
    RayCallback cb;
    cb.w = w;
    cb.mask = mask;
    cb.triggers = HitTriggers(q);
    cb.all = all;
    w->world()->rayTest(from, to, cb);
    // One hit per collider (a triangle mesh reports each triangle), nearest first.
    std::sort(cb.hits.begin(), cb.hits.end(),
              [](const auto& a, const auto& b) { return a.fraction < b.fraction; });
    std::vector<const Collider*> seen;
    for (const auto& h : cb.hits) {
        if (std::find(seen.begin(), seen.end(), h.col) != seen.end()) continue;
        seen.push_back(h.col);
        RaycastHit hit;
        // Fractions refer to the clamped segment: 0.25 of a 40 unit ray is a distance of 10,
        // whatever the length of dirIn was.
        hit.distance = h.fraction * dist;
        hit.point = origin + dir * hit.distance;
        // A zero normal is passed on as it is, since normalising it would divide by zero.
        hit.normal = FromBt(h.normal.length2() > 0 ? h.normal.normalized() : h.normal);
        hit.collider = h.col;
        hit.rigidbody = BodyOf(h.actor);
        out.push_back(hit);
        if (!all) break;
    }
    return out;
}

// Gathers the distinct colliders that touch a query object. Bullet reports contact points, often
// several for one collider, so found is searched before a collider is added.
struct ContactCallback final : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld* w;
    const btCollisionObject* query;
    int mask;
    bool triggers;
    std::vector<std::pair<Collider*, const Actor*>> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return MayAccept(w, proxy, mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet may hand over the query object as either side, so it is recognised by address,
        // and the child index is taken from the other side.
        const bool firstIsQuery = w0->getCollisionObject() == query;
        const btCollisionObjectWrapper* other = firstIsQuery ? w1 : w0;
        const int index = firstIsQuery ? index1 : index0;
        // Bullet also creates points for shapes that are close but still apart; a positive
        // distance marks those.
        if (cp.getDistance() > 0) return 0;
        const Actor* a = ActorOf(other->getCollisionObject());
        Collider* c = w->ColliderOf(a, index);
        if (!w->Accept(c, mask, triggers)) return 0;
        for (auto& f : found)
            if (f.first == c) return 0;
        found.push_back({c, a});
        return 0;
    }
};

std::vector<std::pair<Collider*, const Actor*>> Overlap(PhysicsWorld* w, btCollisionShape* shape,
                                                        const btTransform& pose, int mask,
                                                        QueryTriggerInteraction q) {
    // The object is never added to the world; contactTest takes it directly, so it can live on the
    // stack. The order of the colliders found is Bullet's, not by distance.
    btCollisionObject obj;
    obj.setCollisionShape(shape);
    obj.setWorldTransform(pose);
    ContactCallback cb;
    cb.w = w;
    cb.query = &obj;
    cb.mask = mask;
    cb.triggers = HitTriggers(q);
    w->world()->contactTest(&obj, cb);
    // A member of a local is not moved implicitly on return; without the move the vector would be
    // copied.
    return std::move(cb.found);
}

struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
    const PhysicsWorld* w;
    int mask;
    bool triggers;
    struct Hit {
        float fraction;
        Collider* col;
        const Actor* actor;
        btVector3 normal, point;
    };
    std::vector<Hit> hits;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return MayAccept(w, proxy, mask, triggers);
    }
    // Each accepted hit is kept and the fraction stays as it was, so CastSphere can sort and pick
    // later. m_hitPointLocal holds a world position despite its name, and Bullet's own closest-hit
    // callback uses it that way.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const Actor* a = ActorOf(r.m_hitCollisionObject);
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = w->ColliderOf(a, child);
        if (!w->Accept(c, mask, triggers)) return m_closestHitFraction;
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hits.push_back({r.m_hitFraction, c, a, n, r.m_hitPointLocal});
        return m_closestHitFraction;  // keep going: every collider along the way
    }
};

// Works in two phases: an overlap test at the origin for what the sphere touches already, then a
// sweep for what it meets on the way. The first phase fills seen, so the sweep does not report
// those colliders again.
std::vector<RaycastHit> CastSphere(const Vector3& origin, float radius, const Vector3& dirIn,
                                   float maxDistance, int mask, QueryTriggerInteraction q, bool all) {
    std::vector<RaycastHit> out;
    PhysicsWorld* w = QueryWorld();
    const float len = glm::length(dirIn);
    // Unlike CastRay, a distance of 0 is allowed; the sweep is then skipped and just the overlap
    // test answers.
    if (!w || len < 1e-9f || !(maxDistance >= 0) || !(radius > 0)) return out;
    const Vector3 dir = dirIn / len;
    const float dist = std::min(maxDistance, kMaxQueryDistance);
    btSphereShape sphere(radius);
    // Already touching at the start: distance 0, the origin as the point.
    std::vector<const Collider*> seen;
    for (auto& [c, a] :
         Overlap(w, &sphere, btTransform(btQuaternion::getIdentity(), ToBt(origin)), mask, q)) {
        RaycastHit hit;
        hit.point = origin;
        // There is no surface hit to take a normal from, so the one facing against the cast is
        // used.
        hit.normal = -dir;
        hit.collider = c;
        hit.rigidbody = BodyOf(a);
        out.push_back(hit);
        seen.push_back(c);
    }
    if (dist > 1e-6f) {
        SweepCallback cb;
        cb.w = w;
        cb.mask = mask;
        cb.triggers = HitTriggers(q);
        const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
        const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * dist));
        w->world()->convexSweepTest(&sphere, from, to, cb, 0.f);
        // Sorted sweep hits follow the overlaps of distance 0, so out is ordered nearest first as
        // a whole.
        std::sort(cb.hits.begin(), cb.hits.end(),
                  [](const auto& a, const auto& b) { return a.fraction < b.fraction; });
        for (const auto& h : cb.hits) {
            if (std::find(seen.begin(), seen.end(), h.col) != seen.end()) continue;
            seen.push_back(h.col);
            RaycastHit hit;
            // This is how far the sphere's centre travelled, not the distance to the contact
            // point: fraction 0.5 of an 8 unit sweep gives 4.
            hit.distance = h.fraction * dist;
            hit.point = FromBt(h.point);
            hit.normal = FromBt(h.normal.length2() > 0 ? h.normal.normalized() : h.normal);
            hit.collider = h.col;
            hit.rigidbody = BodyOf(h.actor);
            out.push_back(hit);
        }
    }
    // The size check matters: resize(1) on an empty vector would add a default hit and turn a miss
    // into a hit.
    if (!all && out.size() > 1) out.resize(1);
    return out;
}

}  // namespace

// On a miss hit keeps its old contents, so callers must go by the return value.
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction q) {
    auto hits = CastRay(origin, direction, maxDistance, layerMask, q, false);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
    return !CastRay(origin, direction, maxDistance, layerMask, q, false).empty();
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, int layerMask, QueryTriggerInteraction q) {
    return CastRay(origin, direction, maxDistance, layerMask, q, true);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction q) {
    auto hits = CastSphere(origin, radius, direction, maxDistance, layerMask, q, false);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

std::vector<RaycastHit> Physics::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                               float maxDistance, int layerMask, QueryTriggerInteraction q) {
    return CastSphere(origin, radius, direction, maxDistance, layerMask, q, true);
}

// A radius of 0 is accepted and raised to 1e-5, which makes it a point test; a negative or NaN
// radius finds nothing.
std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                              QueryTriggerInteraction q) {
    std::vector<Collider*> out;
    PhysicsWorld* w = QueryWorld();
    if (!w || !(radius >= 0)) return out;
    btSphereShape sphere(std::max(radius, 1e-5f));
    for (auto& f : Overlap(w, &sphere, btTransform(btQuaternion::getIdentity(), ToBt(center)), layerMask, q))
        out.push_back(f.first);
    return out;
}

std::vector<Collider*> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation, int layerMask,
                                           QueryTriggerInteraction q) {
    std::vector<Collider*> out;
    PhysicsWorld* w = QueryWorld();
    if (!w) return out;
    // Negative extents count by their size, and a flat box keeps a minimal thickness on each axis.
    const Vector3 h = glm::max(glm::abs(halfExtents), Vector3(1e-5f));
    btBoxShape box(ToBt(h));
    // The margin is at most 0.01 and at most half the thinnest half extent, so a thin box is not
    // all margin: a thinnest side of 0.004 gives 0.002.
    box.setMargin(std::min(0.01f, std::min(h.x, std::min(h.y, h.z)) * 0.5f));
    // Bullet stores the box core without its margin. Core plus margin must equal h: a half extent
    // of 1 with margin 0.01 needs a core of 0.99.
    box.setImplicitShapeDimensions(ToBt(h) - btVector3(1, 1, 1) * box.getMargin());
    for (auto& f :
         Overlap(w, &box, btTransform(ToBt(glm::normalize(orientation)), ToBt(center)), layerMask, q))
        out.push_back(f.first);
    return out;
}

bool Physics::CheckSphere(const Vector3& center, float radius, int layerMask, QueryTriggerInteraction q) {
    return !OverlapSphere(center, radius, layerMask, q).empty();
}

// The world is found through the collider a and not through the current scene.
void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    if (!a || !b) return;
    if (PhysicsWorld* w = PhysicsWorld::Of(a, true)) w->IgnoreCollision(a, b, ignore);
}

bool Physics::GetIgnoreCollision(const Collider* a, const Collider* b) {
    PhysicsWorld* w = a ? PhysicsWorld::Of(a, false) : nullptr;
    return w && b && w->IsIgnored(a, b);
}

void Physics::IgnoreLayerCollision(int la, int lb, bool ignore) {
    // A layer outside 0 to 31 would index past the matrix, and shifting a 32-bit value that far is
    // undefined.
    if (la < 0 || la > 31 || lb < 0 || lb > 31) return;
    // Both rows are written to keep the matrix symmetric, which lets GetIgnoreLayerCollision read
    // just one of them.
    if (ignore) {
        g_layerMatrix[la] &= ~(1u << lb);
        g_layerMatrix[lb] &= ~(1u << la);
    } else {
        g_layerMatrix[la] |= 1u << lb;
        g_layerMatrix[lb] |= 1u << la;
    }
    // The filter decides when Bullet makes a pair, so a world with pairs already made has to be
    // told of the new matrix.
    if (PhysicsWorld* w = PhysicsWorld::Get(Scene::Current(), false)) w->LayerMatrixChanged();
}

bool Physics::GetIgnoreLayerCollision(int la, int lb) {
    if (la < 0 || la > 31 || lb < 0 || lb > 31) return false;
    return !((g_layerMatrix[la] >> lb) & 1u);
}

Vector3 Physics::gravity() {
    return g_gravity;
}
void Physics::set_gravity(const Vector3& g) {
    g_gravity = g;
    if (PhysicsWorld* w = PhysicsWorld::Get(Scene::Current(), false)) w->SetGravity(g);
}

// The switch belongs to the scene. Without a current scene it reads as on, and setting it has no
// effect.
bool Physics::autoSimulation() {
    return Scene::Current() ? Scene::Current()->autoSimulation : true;
}
void Physics::set_autoSimulation(bool on) {
    if (Scene* s = Scene::Current()) s->autoSimulation = on;
}

void Physics::Simulate(float dt) {
    if (Scene* s = Scene::Current()) s->Simulate(dt);
}

void Physics::SyncTransforms() {
    if (PhysicsWorld* w = PhysicsWorld::Get(Scene::Current(), false)) w->SyncTransforms();
}

std::vector<Rigidbody*> Physics::BodiesOutside(const Bounds& box) {
    std::vector<Rigidbody*> out;
    if (PhysicsWorld* w = PhysicsWorld::Get(Scene::Current(), false)) w->BodiesOutside(box, out);
    return out;
}

PhysicsStats Physics::stats() {
    return stats(Scene::Current());
}
// A scene without a physics world gives default statistics, and asking does not make one.
PhysicsStats Physics::stats(Scene* scene) {
    PhysicsWorld* w = PhysicsWorld::Get(scene, false);
    return w ? w->Stats() : PhysicsStats{};
}

}  // namespace demolab
