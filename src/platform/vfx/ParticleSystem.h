#pragma once
// CPU particle system drawn as camera-facing billboards. Settings are public fields; the
// simulation runs in Update on scaled time. Collisions are optional and go through a
// pluggable world query so the physics layer can provide them.
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Graphics.h"
#include "platform/core/Math.h"

namespace demolab {

struct Particle {
    Vector3 position{0.f};  // world space, or local to the system in Local simulation space
    Vector3 velocity{0.f};
    float startLifetime = 1.f;
    float remainingLifetime = 1.f;
    float startSize = 1.f;
    float rotation = 0.f;  // radians, around the view axis
    float angularVelocity = 0.f;
    Color startColor{1, 1, 1, 1};
    uint32_t randomSeed = 0;
    float age() const { return startLifetime - remainingLifetime; }
    float normalizedAge() const { return startLifetime > 0 ? age() / startLifetime : 1.f; }
};

struct MinMax {
    float min = 1.f, max = 1.f;
    MinMax() = default;
    MinMax(float v) : min(v), max(v) {}
    MinMax(float lo, float hi) : min(lo), max(hi) {}
};

// A piecewise-linear curve over 0..1 (life). Empty: constant 1.
struct Curve {
    std::vector<Vector2> keys;  // (time, value), sorted by time
    float Evaluate(float t) const;
    static Curve Linear(float from, float to) { return Curve{{{0.f, from}, {1.f, to}}}; }
};

// Colour over life: colour keys and alpha keys, each piecewise linear. Empty: white.
struct Gradient {
    struct ColorKey {
        float time;
        Color color;
    };
    std::vector<ColorKey> keys;
    Color Evaluate(float t) const;
};

enum class ParticleSimulationSpace { Local, World };
enum class ParticleBlendMode { Additive, Alpha };
enum class ParticleShape { Point, Sphere, Hemisphere, Cone, Box };

struct ParticleBurst {
    float time = 0.f;  // seconds into the cycle
    int count = 10;
    int cycles = 1;
    float repeatInterval = 0.f;
};

// What a collision query reports: where a particle's step from -> to hit something.
struct ParticleHit {
    Vector3 point{0.f};
    Vector3 normal{0, 1, 0};
    Object* collider = nullptr;  // the thing hit, when the query knows it
};

struct ParticleCollisionEvent {
    Vector3 intersection{0.f};
    Vector3 normal{0, 1, 0};
    Vector3 velocity{0.f};
    Object* collider = nullptr;
};

class ParticleSystem final : public Component {
    DEMOLAB_COMPONENT(ParticleSystem)
  public:
    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem& o);  // settings only; particles and clocks start afresh

    // Main.
    float duration = 5.f;
    bool looping = true;
    bool playOnAwake = true;
    MinMax startDelay{0.f};
    MinMax startLifetime{5.f};
    MinMax startSpeed{5.f};
    MinMax startSize{1.f};
    MinMax startRotation{0.f};    // degrees
    MinMax angularVelocity{0.f};  // degrees per second
    Color startColor{1, 1, 1, 1};
    Color startColorB{1, 1, 1, 1};  // random between startColor and this
    float gravityModifier = 0.f;
    float drag = 0.f;  // fraction of velocity lost per second
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    int maxParticles = 1000;
    bool useUnscaledTime = false;

    // Emission.
    float rateOverTime = 10.f;
    float rateOverDistance = 0.f;
    std::vector<ParticleBurst> bursts;

    // Shape.
    ParticleShape shape = ParticleShape::Cone;
    float shapeRadius = 1.f;
    float shapeAngle = 25.f;  // cone half angle, degrees
    Vector3 shapeBoxSize{1.f};
    bool shapeBoxShell = false;  // box: start on the surface (a burning plank's faces), not inside
    Vector3 shapePosition{0.f};  // offset in the system's local space
    Vector3 shapeRotation{0.f};  // euler degrees

    // Over life.
    Curve sizeOverLifetime;
    Gradient colorOverLifetime;
    Vector3 velocityOverLifetime{0.f};  // constant extra velocity (world)
    float noiseStrength = 0.f;          // curl-ish wobble
    float noiseFrequency = 1.f;

    // External forces: multiplier on the wind of every active wind zone.
    float windMultiplier = 0.f;

    // Collision.
    bool collisionEnabled = false;
    float bounce = 0.3f;
    float dampen = 0.2f;
    float lifetimeLoss = 0.f;  // share of the start lifetime lost per hit
    float collisionRadiusScale = 0.5f;
    bool sendCollisionMessages = false;
    Event<ParticleSystem*, const ParticleCollisionEvent&> onParticleCollision;
    // The world query for collisions: a step from -> to; true and the hit when it hit something.
    using CollisionQuery =
        std::function<bool(const Vector3& from, const Vector3& to, float radius, ParticleHit& hit)>;
    static void SetCollisionQuery(CollisionQuery query);
    static bool HasCollisionQuery();

    // Rendering.
    ParticleBlendMode blendMode = ParticleBlendMode::Additive;
    std::string texture = "Soft";  // "Soft", "Spark", "Smoke", "Flame"
    float stretch = 0.f;           // stretches billboards along the velocity (0: square)
    float sortingFudge = 0.f;      // added to the camera distance when sorting systems

    // Driven multipliers, written by a VisualEffect every frame (1 / zero when undriven).
    float emissionMultiplier = 1.f;
    float sizeMultiplier = 1.f;
    float speedMultiplier = 1.f;
    float lifetimeMultiplier = 1.f;
    Color colorTint{1, 1, 1, 1};
    Vector3 extraForce{0.f};   // acceleration added to every particle (world)
    Vector3 shapeOffset{0.f};  // extra shape offset (world)
    Vector3 shapeScale{1.f};
    // Emission mask in world space: a new particle is dropped unless its start point lies inside
    // the include sphere (radius below 0: no limit) and outside the exclude sphere (radius above
    // 0). A fire front grows over its box this way, and a put-out patch stays dark.
    Vector3 emitIncludeCenter{0.f};
    float emitIncludeRadius = -1.f;
    Vector3 emitExcludeCenter{0.f};
    float emitExcludeRadius = 0.f;

    // Control.
    void Play();
    void Stop(bool clear = false);  // stops emitting; live particles finish unless cleared
    void Pause();
    void Clear();
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && !stopped_; }
    bool IsAlive() const;  // playing or particles left
    void Emit(int count);
    void Simulate(float dt);  // advances by dt (Update calls it with the frame time)
    int particleCount() const { return static_cast<int>(particles_.size()); }
    int GetParticles(std::vector<Particle>& out) const;
    void SetParticles(const std::vector<Particle>& in);
    const std::vector<Particle>& particles() const { return particles_; }
    float time() const { return time_; }
    // A particle's current size and colour, for drawing.
    float SizeOf(const Particle& p) const;
    Color ColorOf(const Particle& p) const;
    Vector3 WorldPositionOf(const Particle& p) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static const std::vector<ParticleSystem*>& active();

  private:
    void EmitOne(const Matrix4& toWorld, const Quaternion& worldRot);
    std::vector<Particle> particles_;
    bool playing_ = false;
    bool stopped_ = false;
    bool paused_ = false;
    float time_ = 0.f;  // into the current cycle
    float delay_ = 0.f;
    float emitAccumulator_ = 0.f;
    std::vector<int> burstCyclesDone_;
    Vector3 lastPosition_{0.f};
    bool hasLastPosition_ = false;
    uint32_t rng_ = 0x9e3779b9u;
    float Rand();
    float Range(const MinMax& m) { return m.min + (m.max - m.min) * Rand(); }
};

}  // namespace demolab
