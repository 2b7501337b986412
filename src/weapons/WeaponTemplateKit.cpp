// The weapon templates' building kit: lathed meshes, looks, haze, sounds, particle emitters and
// bodies.
#include "weapons/WeaponTemplateKit.h"

#include <cmath>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Mesh.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vfx/ParticleSystem.h"
#include "weapons/WeaponLook.h"

namespace demolab::weapon_templates {

namespace {
// 18 facets make steps of 20 degrees.
constexpr int kSides = 18;  // facets around a lathed mesh
}  // namespace

// Builds one separate band of quads for each pair of neighbouring profile points. Bands share no
// vertices, so each keeps its own normals and the profile's corners stay sharp. A band has 19
// columns of 2 vertices, so the 9-point funnel profile gives 8 * 38 = 304 vertices. Surface exists
// only between profile points: an end is closed only if the profile itself runs to radius 0.
MeshPtr Lathe(const char* name, const std::vector<Vector2>& profile, bool alongZ, bool doubleSided) {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    m->submeshes.resize(1);
    auto& idx = m->submeshes[0];
    auto put = [&](float r, float h, float th, const Vector3& n) {
        const float c = std::cos(th), s = std::sin(th);
        if (alongZ) {
            // In n, x points away from the axis and y along it, so the angle turns only the x
            // part.
            m->positions.push_back({r * c, r * s, h});
            m->normals.push_back(glm::normalize(Vector3(n.x * c, n.x * s, n.y)));
        } else {
            m->positions.push_back({r * c, h, r * s});
            m->normals.push_back(glm::normalize(Vector3(n.x * c, n.y, n.x * s)));
        }
        // u runs from 0 to 1 around the axis, while v is the plain height in profile units: a
        // profile 18 high gets v from 0 to 18.
        m->uvs.push_back({th / (2.f * kPi), h});
    };
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
        const Vector2 a = profile[k], b = profile[k + 1];
        const Vector2 d = b - a;
        // Two equal points have no direction, and normalizing a zero vector would put NaN into the
        // normals.
        if (glm::length(d) < 1e-6f) continue;
        // The segment turned by a quarter: for a wall going straight up, d = (0, 1) gives (1, 0),
        // away from the axis. The outer side must therefore be listed with rising height; listed
        // downwards, its normals and faces point inwards.
        const Vector2 n2 = glm::normalize(Vector2(d.y, -d.x));
        // Taken before the band's vertices are added, since the indices below count from here.
        const uint32_t base = static_cast<uint32_t>(m->positions.size());
        // The last column repeats the first one's position but with u = 1, so the texture closes
        // at the seam instead of running backwards across the last facet.
        for (int s = 0; s <= kSides; ++s) {
            const float th = 2.f * kPi * static_cast<float>(s) / kSides;
            put(a.x, a.y, th, {n2.x, n2.y, 0.f});
            put(b.x, b.y, th, {n2.x, n2.y, 0.f});
        }
        for (uint32_t s = 0; s < kSides; ++s) {
            // i0 and i1 are the a and b ends of one column, i2 and i3 those of the next.
            const uint32_t i0 = base + 2 * s, i1 = i0 + 1, i2 = i0 + 2, i3 = i0 + 3;
            // Winding so that the outside faces out for both axes.
            if (alongZ)
                for (uint32_t i : {i0, i2, i1, i1, i2, i3}) idx.push_back(i);
            else
                for (uint32_t i : {i0, i1, i2, i2, i1, i3}) idx.push_back(i);
            // The back faces reuse the same vertices in reverse order, so the inside is lit with
            // the outward normals.
            if (doubleSided) {
                if (alongZ)
                    for (uint32_t i : {i0, i1, i2, i1, i3, i2}) idx.push_back(i);
                else
                    for (uint32_t i : {i0, i2, i1, i2, i3, i1}) idx.push_back(i);
            }
        }
    }
    m->RecalculateBounds();
    return m;
}

MaterialPtr Haze(const char* name, Color c) {
    auto mat = std::make_shared<Material>(name);
    mat->texture = "Smoke";
    mat->color = c;
    mat->renderQueue = 3000;
    return mat;
}

GameObject* Look(Transform* parent, const char* name, const MeshPtr& mesh, const MaterialPtr& mat,
                 const Vector3& pos, const Vector3& scale, const Vector3& eulerDeg, bool shadows) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(pos);
    go->transform()->SetLocalScale(scale);
    go->transform()->SetLocalRotation(EulerDegrees(eulerDeg));
    go->AddComponent<MeshFilter>()->mesh = mesh;
    auto* r = go->AddComponent<MeshRenderer>();
    // One material is enough because Lathe puts all its triangles into a single submesh.
    r->sharedMaterials = {mat};
    r->castShadows = shadows;
    return go;
}

void AddSound(GameObject* go, AudioClipPtr clip, float volume, bool loop, float maxDistance) {
    // A missing clip leaves the object silent, with neither component added.
    if (!clip) return;
    // The source must be added before WeaponSound, whose Awake looks it up on the same object and
    // gives up if it finds none.
    auto* src = go->AddComponent<AudioSource>();
    src->clip = std::move(clip);
    src->loop = loop;
    src->spatialBlend = 1.f;
    src->minDistance = 2.f;
    src->maxDistance = maxDistance;
    src->playOnAwake = true;
    go->AddComponent<WeaponSound>()->volume = volume;
}

ParticleSystem* Emitter(Transform* parent, const char* name, const Vector3& pos, const Vector3& eulerDeg) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(pos);
    go->transform()->SetLocalRotation(EulerDegrees(eulerDeg));
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->looping = true;
    ps->playOnAwake = true;
    return ps;
}

void SmokeTrail(Transform* parent, float z, float size, float perMetre, Color c) {
    // Half a turn about y points the emitter along the parent's -z, so smoke leaves backwards from
    // a weapon that flies along +z.
    ParticleSystem* smoke = Emitter(parent, "SmokeTrail", {0.f, 0.f, z}, {0.f, 180.f, 0.f});
    // World space keeps each puff where it was emitted; in local space the trail would travel
    // along with the rocket.
    smoke->simulationSpace = ParticleSimulationSpace::World;
    // The small rate over time keeps some smoke coming at a standstill, when the distance rate
    // gives nothing. At 50 units per second and perMetre 2, distance adds 100 puffs a second to
    // these 4.
    smoke->rateOverTime = 4.f;
    smoke->rateOverDistance = perMetre;
    smoke->shape = ParticleShape::Sphere;
    smoke->shapeRadius = 0.05f;
    smoke->startLifetime = {1.2f, 2.2f};
    smoke->startSpeed = {0.2f, 0.8f};
    smoke->startSize = {size * 0.6f, size};
    smoke->startRotation = {0.f, 360.f};
    // Negative gravity makes the smoke rise slowly.
    smoke->gravityModifier = -0.03f;
    smoke->drag = 1.5f;
    smoke->windMultiplier = 0.4f;
    smoke->sizeOverLifetime = Curve::Linear(0.6f, 2.6f);
    smoke->colorOverLifetime.keys = {
        {0.f, {c.r, c.g, c.b, 0.f}}, {0.05f, {c.r, c.g, c.b, c.a}}, {1.f, {c.r, c.g, c.b, 0.f}}};
    smoke->blendMode = ParticleBlendMode::Alpha;
    smoke->texture = "Smoke";
    // With lives of up to 2.2 s the cap holds about 180 puffs a second; a faster or denser trail
    // can run into it.
    smoke->maxParticles = 400;
}

void ExhaustFlame(Transform* parent, float z, float size, Color hot) {
    ParticleSystem* f = Emitter(parent, "Flame", {0.f, 0.f, z}, {0.f, 180.f, 0.f});
    // Local space keeps the flame attached to the nozzle at any speed. At most 7 units per second
    // for 0.14 s make it just under 1 unit long.
    f->simulationSpace = ParticleSimulationSpace::Local;
    f->rateOverTime = 60.f;
    f->shape = ParticleShape::Cone;
    f->shapeAngle = 8.f;
    f->shapeRadius = 0.03f;
    f->startLifetime = {0.06f, 0.14f};
    f->startSpeed = {4.f, 7.f};
    f->startSize = {size * 0.7f, size};
    f->sizeOverLifetime = Curve::Linear(1.f, 0.3f);
    // Cools from near white through the given colour to a redder tone, with green cut to 40% and
    // blue gone, while it fades out.
    f->colorOverLifetime.keys = {
        {0.f, {1.f, 0.95f, 0.8f, 1.f}}, {0.4f, hot}, {1.f, {hot.r, hot.g * 0.4f, 0.f, 0.f}}};
    f->texture = "Flame";
    f->maxParticles = 60;
}

void Sparks(Transform* parent, const Vector3& pos, float rate, Color c, bool world) {
    ParticleSystem* s = Emitter(parent, "Sparks", pos, {-90.f, 0.f, 0.f});
    // In world space sparks stay behind a moving parent; in local space they move with it.
    s->simulationSpace = world ? ParticleSimulationSpace::World : ParticleSimulationSpace::Local;
    s->rateOverTime = rate;
    s->shape = ParticleShape::Hemisphere;
    s->shapeRadius = 0.02f;
    s->startLifetime = {0.15f, 0.45f};
    s->startSpeed = {0.6f, 2.2f};
    s->startSize = {0.03f, 0.07f};
    s->gravityModifier = 0.6f;
    s->stretch = 0.04f;
    s->colorOverLifetime.keys = {
        {0.f, {1.f, 1.f, 0.85f, 1.f}}, {0.5f, c}, {1.f, {c.r, c.g * 0.5f, 0.f, 0.f}}};
    s->texture = "Spark";
    s->maxParticles = 80;
}

// Adds no collider, so the caller has to give the body its shape.
GameObject* Body(Transform* holder, const char* name, float mass, bool gravity) {
    GameObject* go = GameObject::Create(name, holder);
    auto* rb = go->AddComponent<Rigidbody>();
    rb->set_mass(mass);
    rb->set_useGravity(gravity);
    rb->set_angularDrag(0.6f);
    // Sweeps the body's path between physics steps, so a fast shot does not pass through thin
    // walls.
    rb->set_collisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
    return go;
}

}  // namespace demolab::weapon_templates
