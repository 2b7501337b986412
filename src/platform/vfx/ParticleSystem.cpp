/*
 * Simulates particles on the CPU. Play, Stop and Pause set the state; each Update runs Simulate,
 * which emits by rate, distance and bursts, then moves, collides and ages the particles and
 * removes the dead. EmitOne gives a particle its start values, while SizeOf, ColorOf and
 * WorldPositionOf work out what to draw from its age and the current multipliers. Enabled systems
 * are listed in a shared list, and one collision query serves them all.
 */
#include "platform/vfx/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/vfx/WindZone.h"

namespace demolab {
namespace {
std::vector<ParticleSystem*>& Active() {
    static std::vector<ParticleSystem*> list;
    return list;
}
ParticleSystem::CollisionQuery& Query() {
    static ParticleSystem::CollisionQuery q;
    return q;
}
Color Lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

// Linear between keys, which have to be in rising x order; before the first and after the last the
// end value holds. Keys (0, 0.6) and (1, 2.5) give 1.55 at t = 0.5. An empty curve gives 1, which
// leaves the size it multiplies unchanged.
float Curve::Evaluate(float t) const {
    if (keys.empty()) return 1.f;
    if (t <= keys.front().x) return keys.front().y;
    for (size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].x) {
            const float span = keys[i].x - keys[i - 1].x;
            const float f = span > 0 ? (t - keys[i - 1].x) / span : 1.f;
            return keys[i - 1].y + (keys[i].y - keys[i - 1].y) * f;
        }
    return keys.back().y;
}

// Follows the same rules as Curve::Evaluate; without keys it gives opaque white, the neutral
// factor in ColorOf.
Color Gradient::Evaluate(float t) const {
    if (keys.empty()) return {1, 1, 1, 1};
    if (t <= keys.front().time) return keys.front().color;
    for (size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].time) {
            const float span = keys[i].time - keys[i - 1].time;
            return Lerp(keys[i - 1].color, keys[i].color, span > 0 ? (t - keys[i - 1].time) / span : 1.f);
        }
    return keys.back().color;
}

// Live particles, clock and play state are not carried over, so a copy begins empty. Its random
// state is stepped on from the source's, so the two do not draw the same numbers.
ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : Component(o),
      duration(o.duration),
      looping(o.looping),
      playOnAwake(o.playOnAwake),
      startDelay(o.startDelay),
      startLifetime(o.startLifetime),
      startSpeed(o.startSpeed),
      startSize(o.startSize),
      startRotation(o.startRotation),
      angularVelocity(o.angularVelocity),
      startColor(o.startColor),
      startColorB(o.startColorB),
      gravityModifier(o.gravityModifier),
      drag(o.drag),
      simulationSpace(o.simulationSpace),
      maxParticles(o.maxParticles),
      useUnscaledTime(o.useUnscaledTime),
      rateOverTime(o.rateOverTime),
      rateOverDistance(o.rateOverDistance),
      bursts(o.bursts),
      shape(o.shape),
      shapeRadius(o.shapeRadius),
      shapeAngle(o.shapeAngle),
      shapeBoxSize(o.shapeBoxSize),
      shapePosition(o.shapePosition),
      shapeRotation(o.shapeRotation),
      sizeOverLifetime(o.sizeOverLifetime),
      colorOverLifetime(o.colorOverLifetime),
      velocityOverLifetime(o.velocityOverLifetime),
      noiseStrength(o.noiseStrength),
      noiseFrequency(o.noiseFrequency),
      windMultiplier(o.windMultiplier),
      collisionEnabled(o.collisionEnabled),
      bounce(o.bounce),
      dampen(o.dampen),
      lifetimeLoss(o.lifetimeLoss),
      collisionRadiusScale(o.collisionRadiusScale),
      sendCollisionMessages(o.sendCollisionMessages),
      blendMode(o.blendMode),
      texture(o.texture),
      stretch(o.stretch),
      sortingFudge(o.sortingFudge),
      emissionMultiplier(o.emissionMultiplier),
      sizeMultiplier(o.sizeMultiplier),
      speedMultiplier(o.speedMultiplier),
      lifetimeMultiplier(o.lifetimeMultiplier),
      colorTint(o.colorTint),
      extraForce(o.extraForce),
      shapeOffset(o.shapeOffset),
      shapeScale(o.shapeScale),
      rng_(o.rng_ * 747796405u + 2891336453u) {}

void ParticleSystem::SetCollisionQuery(CollisionQuery query) {
    Query() = std::move(query);
}
bool ParticleSystem::HasCollisionQuery() {
    return static_cast<bool>(Query());
}
const std::vector<ParticleSystem*>& ParticleSystem::active() {
    return Active();
}

// The lowest bit is forced on because the shifts in Rand could never leave a state of zero.
void ParticleSystem::Awake() {
    // Each system gets its own stream, repeatable under a seeded run.
    rng_ = Random::NextU32() | 1u;
}

void ParticleSystem::OnEnable() {
    Active().push_back(this);
    if (playOnAwake && !playing_) Play();
}

void ParticleSystem::OnDisable() {
    std::erase(Active(), this);
    // A disabled system shows nothing and starts afresh when enabled again.
    particles_.clear();
    playing_ = false;
}

// A 32-bit xorshift step. The low 24 bits divided by their maximum give 0 to 1 with both ends
// possible, and a float holds 24 bits exactly.
float ParticleSystem::Rand() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return static_cast<float>(rng_ & 0xffffff) / static_cast<float>(0xffffff);
}

// Resumes a paused system where it was, does nothing to one that is running, and otherwise
// restarts the clock and bursts. Particles left over from an earlier run stay alive.
void ParticleSystem::Play() {
    if (paused_) {
        paused_ = false;
        return;
    }
    if (playing_ && !stopped_) return;
    playing_ = true;
    stopped_ = false;
    time_ = 0.f;
    emitAccumulator_ = 0.f;
    delay_ = Range(startDelay);
    burstCyclesDone_.assign(bursts.size(), 0);
    // Forgets the old place, so a move made while stopped does not release a trail through
    // rateOverDistance.
    hasLastPosition_ = false;
}

// Ends emission but lets living particles finish unless clear is set. playing_ stays true until
// the last one is gone, when Simulate resets it.
void ParticleSystem::Stop(bool clear) {
    stopped_ = true;
    paused_ = false;
    if (clear) Clear();
    if (particles_.empty()) playing_ = false;
}

void ParticleSystem::Pause() {
    paused_ = true;
}
void ParticleSystem::Clear() {
    particles_.clear();
}
bool ParticleSystem::IsAlive() const {
    return isEmitting() || !particles_.empty();
}

int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
    out = particles_;
    return static_cast<int>(out.size());
}
void ParticleSystem::SetParticles(const std::vector<Particle>& in) {
    // Replaces the whole set and cuts it to maxParticles, with a negative limit taken as zero.
    particles_ = in;
    if (static_cast<int>(particles_.size()) > maxParticles)
        particles_.resize(static_cast<size_t>(std::max(0, maxParticles)));
}

// sizeMultiplier is read at each call, so a change shows on living particles at once; speed and
// lifetime multipliers are fixed at birth in EmitOne.
float ParticleSystem::SizeOf(const Particle& p) const {
    return p.startSize * sizeMultiplier * sizeOverLifetime.Evaluate(p.normalizedAge());
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    const Color life = colorOverLifetime.Evaluate(p.normalizedAge());
    return {p.startColor.r * life.r * colorTint.r, p.startColor.g * life.g * colorTint.g,
            p.startColor.b * life.b * colorTint.b, p.startColor.a * life.a * colorTint.a};
}

Vector3 ParticleSystem::WorldPositionOf(const Particle& p) const {
    if (simulationSpace == ParticleSimulationSpace::World) return p.position;
    return transform()->TransformPoint(p.position);
}

// Works whether or not the system is playing, and takes count as it is, without
// emissionMultiplier.
void ParticleSystem::Emit(int count) {
    if (!gameObject()) return;
    const Matrix4& toWorld = transform()->localToWorldMatrix();
    const Quaternion rot = transform()->rotation();
    for (int i = 0; i < count; ++i) EmitOne(toWorld, rot);
}

// Picks a point and direction in the shape's frame, scales and turns them, moves them to world
// space, applies the radius filters and only then creates the particle. A candidate dropped by the
// limit or a filter is not tried again, so fewer appear than were asked for.
void ParticleSystem::EmitOne(const Matrix4& toWorld, const Quaternion& worldRot) {
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    // Point and direction in the shape's own frame (+z is the cone axis, as forward).
    Vector3 p(0.f), dir(0, 0, 1);
    const float kPi = 3.14159265f;
    auto randomUnit = [this]() {
        // Equal steps of height on a sphere cover equal areas, so an even z and an even angle
        // spread the directions evenly.
        const float z = Rand() * 2.f - 1.f, a = Rand() * 2.f * 3.14159265f;
        const float r = std::sqrt(std::max(0.f, 1.f - z * z));
        return Vector3(r * std::cos(a), r * std::sin(a), z);
    };
    switch (shape) {
        case ParticleShape::Point:
            dir = randomUnit();
            break;
        case ParticleShape::Sphere:
            dir = randomUnit();
            // Volume grows with the cube of the radius, so the cube root fills the ball evenly: a
            // draw of 0.5 lands at 0.79 of the radius. Without it particles would crowd the
            // centre.
            p = dir * shapeRadius * std::cbrt(Rand());
            break;
        case ParticleShape::Hemisphere:
            dir = randomUnit();
            dir.z = std::abs(dir.z);
            p = dir * shapeRadius * std::cbrt(Rand());
            break;
        case ParticleShape::Cone: {
            // The square root does the same for a disc, whose area grows with the square of the
            // radius.
            const float a = Rand() * 2.f * kPi, r = std::sqrt(Rand());
            p = Vector3(std::cos(a) * r * shapeRadius, std::sin(a) * r * shapeRadius, 0.f);
            // The tilt grows from the axis to the rim: at 45 degrees spread is 1, so a particle at
            // the centre goes straight and one at the rim leans the full 45. The clamp keeps clear
            // of 90, where the tangent runs off.
            const float spread = std::tan(glm::radians(std::clamp(shapeAngle, 0.f, 89.f)));
            dir = glm::normalize(Vector3(std::cos(a) * r * spread, std::sin(a) * r * spread, 1.f));
            break;
        }
        case ParticleShape::Box:
            p = (Vector3(Rand(), Rand(), Rand()) - 0.5f) * shapeBoxSize;
            if (shapeBoxShell) {
                // A face picked by its area (after the driven scale), the point pushed onto it.
                const Vector3 s = glm::abs(shapeBoxSize * shapeScale);
                const float ax = s.y * s.z, ay = s.x * s.z, az = s.x * s.y;
                // For a box of 2 by 1 by 1 the areas are 1, 2 and 2. Of the total of 5, a pick of
                // 0.5 takes an x face, 2 a y face and 4 a z face, so large faces get more
                // particles.
                const float pick = Rand() * (ax + ay + az);
                const int axis = pick < ax ? 0 : pick < ax + ay ? 1 : 2;
                // Uses the unscaled size, since shapeScale is applied to the point further down.
                p[axis] = (Rand() < 0.5f ? -0.5f : 0.5f) * shapeBoxSize[axis];
            }
            dir = Vector3(0, 0, 1);
            break;
    }
    // Scaled before turning, so the scale acts along the shape's own axes. The direction is left
    // unscaled.
    p *= shapeScale;
    const Quaternion shapeRot = EulerDegrees(shapeRotation);
    p = shapePosition + shapeRot * p;
    dir = shapeRot * dir;

    Particle part;
    // shapeOffset is added after the matrix, so it is a world-space shift that the object's
    // rotation and scale do not touch.
    Vector3 worldP = Vector3(toWorld * Vector4(p, 1.f)) + shapeOffset;
    // A negative include radius switches this filter off, while zero admits only the centre
    // itself. The exclude filter below is off at zero.
    if (emitIncludeRadius >= 0.f && glm::length(worldP - emitIncludeCenter) > emitIncludeRadius) return;
    if (emitExcludeRadius > 0.f && glm::length(worldP - emitExcludeCenter) < emitExcludeRadius) return;
    Vector3 worldDir = worldRot * dir;
    part.velocity = worldDir * (Range(startSpeed) * speedMultiplier);
    if (simulationSpace == ParticleSimulationSpace::World) {
        part.position = worldP;
    } else {
        // Offset and filters work in world space, so a local system has to convert the result
        // back.
        part.position = transform()->InverseTransformPoint(worldP);
        part.velocity = dir * (glm::length(part.velocity));  // the shape frame is the local frame
    }
    // The floor keeps a zero lifetime or multiplier from giving a lifetime that an age cannot be
    // divided by.
    part.startLifetime = std::max(0.01f, Range(startLifetime) * lifetimeMultiplier);
    part.remainingLifetime = part.startLifetime;
    part.startSize = Range(startSize);
    part.rotation = glm::radians(Range(startRotation));
    part.angularVelocity = glm::radians(Range(angularVelocity));
    // One draw serves all four channels, so the colour lies on the line between the two.
    part.startColor = Lerp(startColor, startColorB, Rand());
    // Gives the particle its own place in the noise in Simulate.
    part.randomSeed = rng_;
    particles_.push_back(part);
}

void ParticleSystem::Update() {
    Simulate(useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
}

void ParticleSystem::Simulate(float dt) {
    // A pause freezes living particles as well as emission.
    if (paused_ || dt <= 0.f || !gameObject()) return;
    const Matrix4& toWorld = transform()->localToWorldMatrix();
    const Quaternion rot = transform()->rotation();
    const Vector3 here = transform()->position();

    if (playing_ && !stopped_) {
        if (delay_ > 0.f) {
            // The step that uses up the delay emits nothing: with a delay of 0.05 and steps of
            // 0.03, emission begins in the third.
            delay_ -= dt;
        } else {
            time_ += dt;
            // Fractions carry over between steps. A rate of 10 with steps of 0.016 adds 0.16 each
            // time, so the seventh step reaches 1.12, emits one particle and keeps 0.12.
            emitAccumulator_ += rateOverTime * emissionMultiplier * dt;
            if (rateOverDistance > 0.f && hasLastPosition_)
                emitAccumulator_ += rateOverDistance * emissionMultiplier * glm::length(here - lastPosition_);
            while (emitAccumulator_ >= 1.f) {
                EmitOne(toWorld, rot);
                emitAccumulator_ -= 1.f;
            }
            // Bursts may be added or removed while playing; the counts of those before the change
            // are kept.
            if (burstCyclesDone_.size() != bursts.size()) burstCyclesDone_.resize(bursts.size(), 0);
            for (size_t b = 0; b < bursts.size(); ++b) {
                const ParticleBurst& burst = bursts[b];
                // Without a positive interval a burst fires once, whatever its cycles say. Time
                // 0.5, interval 0.2 and 3 cycles fire at 0.5, 0.7 and 0.9, and a long step catches
                // up on several at once.
                const int cycles = burst.repeatInterval > 0.f ? std::max(1, burst.cycles) : 1;
                int& done = burstCyclesDone_[b];
                while (done < cycles &&
                       burst.time + burst.repeatInterval * static_cast<float>(done) <= time_) {
                    const int n =
                        static_cast<int>(std::lround(static_cast<float>(burst.count) * emissionMultiplier));
                    for (int i = 0; i < n; ++i) EmitOne(toWorld, rot);
                    ++done;
                }
            }
            if (time_ >= duration) {
                if (looping) {
                    // Keeps the overshoot, so loops do not drift: 5.02 in a duration of 5 goes on
                    // at 0.02. The floor avoids fmod by zero, which gives NaN.
                    time_ = std::fmod(time_, std::max(0.001f, duration));
                    burstCyclesDone_.assign(bursts.size(), 0);
                } else {
                    stopped_ = true;
                }
            }
        }
    }
    // Also updated during the delay or after a stop, so the distance counted is that of a single
    // step.
    lastPosition_ = here;
    hasLastPosition_ = true;

    // Forces, in world space.
    const double now = useUnscaledTime ? Time::unscaledTime : Time::time;
    const Vector3 gravity(0.f, -9.81f * gravityModifier, 0.f);
    const bool local = simulationSpace == ParticleSimulationSpace::Local;
    const Quaternion invRot = glm::inverse(rot);
    const Matrix4 toLocal = local ? glm::inverse(toWorld) : Matrix4(1.f);
    const bool collide = collisionEnabled && Query();
    for (Particle& p : particles_) {
        // Particles emitted above are aged and moved in this same step. Dead ones are skipped here
        // and erased after the loop, so the vector does not shift while it is walked.
        p.remainingLifetime -= dt;
        if (p.remainingLifetime <= 0.f) continue;
        Vector3 worldPos = local ? Vector3(toWorld * Vector4(p.position, 1.f)) : p.position;
        Vector3 acc = gravity + extraForce;
        if (windMultiplier != 0.f) acc += WindZone::TotalWindAt(worldPos, now) * windMultiplier;
        if (noiseStrength != 0.f) {
            const float t = static_cast<float>(now) * noiseFrequency;
            // An offset of 0 to 369.63 from the seed, so that neighbouring particles do not all
            // sway together.
            const float s = static_cast<float>(p.randomSeed % 1000) * 0.37f;
            acc += noiseStrength *
                   Vector3(PerlinNoise(t + s, worldPos.y * noiseFrequency) - 0.5f,
                           PerlinNoise(worldPos.x * noiseFrequency, t + s + 7) - 0.5f,
                           PerlinNoise(t + s + 13, worldPos.z * noiseFrequency) - 0.5f) *
                   2.f;
        }
        Vector3 vel = local ? rot * p.velocity : p.velocity;
        vel += acc * dt;
        // Drag 1 over a step of 0.1 keeps 0.9 of the speed. The floor at zero makes a very long
        // step stop the particle instead of reversing it.
        if (drag > 0.f) vel *= std::max(0.f, 1.f - drag * dt);
        // velocityOverLifetime goes into the step but not into the stored velocity, so it neither
        // builds up from step to step nor is slowed by drag.
        Vector3 step = (vel + velocityOverLifetime) * dt;
        Vector3 next = worldPos + step;
        if (collide && glm::length(step) > 1e-6f) {
            ParticleHit hit;
            const float radius = SizeOf(p) * 0.5f * collisionRadiusScale;
            if (Query()(worldPos, next, radius, hit)) {
                // A hit without a usable normal is taken as level ground, since normalizing a zero
                // vector would give NaN.
                const Vector3 n =
                    glm::length(hit.normal) > 0.f ? glm::normalize(hit.normal) : Vector3(0, 1, 0);
                const float vn = glm::dot(vel, n);
                const Vector3 tangential = vel - vn * n;
                const Vector3 before = vel;
                // Velocity (3, -4, 0) on level ground has vn = -4; with dampen 0.5 and bounce 0.5
                // it becomes (1.5, 2, 0).
                vel = tangential * (1.f - dampen) - n * (vn * bounce);
                // Set off the surface by its radius, or by at least 0.001, so the next sweep does
                // not start inside it.
                next = hit.point + n * std::max(radius, 0.001f);
                // This may use up the lifetime; the particle then still finishes the step and goes
                // in the erase below.
                p.remainingLifetime -= lifetimeLoss * p.startLifetime;
                if (sendCollisionMessages) {
                    ParticleCollisionEvent ev{hit.point, n, before, hit.collider};
                    // Runs in the middle of the walk over particles_, so a listener must not add,
                    // remove or replace particles of this system. The event carries the velocity
                    // from before the bounce.
                    onParticleCollision.Invoke(this, ev);
                }
            }
        }
        p.rotation += p.angularVelocity * dt;
        if (local) {
            // Forces and collisions were worked out in world space, so position and velocity go
            // back into the object's frame to be stored.
            p.position = Vector3(toLocal * Vector4(next, 1.f));
            p.velocity = invRot * vel;
        } else {
            p.position = next;
            p.velocity = vel;
        }
    }
    std::erase_if(particles_, [](const Particle& p) { return p.remainingLifetime <= 0.f; });
    // Completes what Stop, or the end of a run that does not loop, began.
    if (stopped_ && particles_.empty()) playing_ = false;
}

}  // namespace demolab
