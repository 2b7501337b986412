#pragma once
// Scene queries and world settings of the physics layer (Bullet underneath; nothing of it shows here).
// Every query works on the current scene's world; a scene without colliders answers "nothing".
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/core/Layers.h"
#include "platform/core/Math.h"

namespace demolab {

class Collider;
class Rigidbody;
class Transform;
class GameObject;
class Scene;

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
inline constexpr int kIgnoreRaycastLayer = layers::kIgnoreRaycast;
inline constexpr int kAllLayers = ~0;
inline constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

// Bit masks over the 32 layers.
struct LayerMask {
    static constexpr int Only(int layer) { return static_cast<int>(1u << layer); }
    // The default ray layers without this one: rays that skip a layer still ignore layer 2.
    static constexpr int Skip(int layer) { return kDefaultRaycastLayers & ~Only(layer); }
    static constexpr int AllBut(int layer) { return ~Only(layer); }  // every layer but this one
    static constexpr bool Contains(int mask, int layer) {
        return (static_cast<unsigned>(mask) >> layer) & 1u;
    }
};

// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Vector3 point{0.f};
    Vector3 normal{0.f};
    float distance = 0.f;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's attached body, null for static colliders
    Transform* transform() const;    // the body's transform, else the collider's
    GameObject* gameObject() const;  // the collider's object
};

// Debug counters for reports, refreshed every step.
struct PhysicsStats {
    int dynamicBodies = 0;
    int kinematicBodies = 0;
    int staticColliders = 0;  // colliders without a body, triggers included
    int triggers = 0;
    int sleepingBodies = 0;  // dynamic bodies asleep
    int contacts = 0;        // touching contact pairs after the last step
    int contactPoints = 0;
    int joints = 0;
    int sharedShapes = 0;     // collision shapes in the shape cache
    int broadphasePairs = 0;  // pairs of overlapping broadphase boxes
    int manifolds = 0;        // contact manifolds Bullet keeps (one per close pair)
    float lastStepMs = 0.f;
    uint64_t steps = 0;
};

class Physics {
  public:
    // Closest hit along the ray within maxDistance; direction need not be normalised.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                        int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // Every collider the ray crosses (one hit per collider), nearest first.
    static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                              float maxDistance = kInfinity,
                                              int layerMask = kDefaultRaycastLayers,
                                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // A sphere swept from origin; hits nearest first. Colliders already overlapping the start
    // sphere are reported with distance 0 and the sweep origin as their point.
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                           float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                           QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> SphereCastAll(
        const Vector3& origin, float radius, const Vector3& direction, float maxDistance = kInfinity,
        int layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // Colliders touching or inside the volume.
    static std::vector<Collider*> OverlapSphere(
        const Vector3& center, float radius, int layerMask = kAllLayers,
        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                             const Quaternion& orientation = kIdentityRotation,
                                             int layerMask = kAllLayers,
                                             QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(const Vector3& center, float radius, int layerMask = kAllLayers,
                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

    // Pairs of colliders that pass through each other. Kept while both colliders exist.
    static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
    static bool GetIgnoreCollision(const Collider* a, const Collider* b);
    // The layer collision matrix (all layers collide by default). Shared by every scene.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);

    static Vector3 gravity();
    static void set_gravity(const Vector3& g);
    // Whether the frame loop steps the world (the current scene's autoSimulation).
    static bool autoSimulation();
    static void set_autoSimulation(bool on);
    // One manual step of dt seconds: transforms in, step, contact callbacks.
    static void Simulate(float dt);
    // Pushes changed transforms into the world now (queries do this by themselves).
    static void SyncTransforms();

    // Reported by queries when they are not told otherwise.
    static bool queriesHitTriggers;
    // Solver iterations per step (contacts and joints); bodies may ask for more for their joints.
    static int defaultSolverIterations;
    // Bodies slower than these (units/s, rad/s) for sleepTime seconds fall asleep.
    static float sleepLinearVelocity;
    static float sleepAngularVelocity;
    static float bounceThreshold;  // relative speeds below this do not bounce

    // Awake dynamic bodies whose origin lies outside the box (or is no number at all): only moving
    // bodies can leave it. Sleeping and kinematic bodies are not looked at.
    static std::vector<Rigidbody*> BodiesOutside(const Bounds& box);

    static PhysicsStats stats();
    static PhysicsStats stats(Scene* scene);
};

}  // namespace demolab
