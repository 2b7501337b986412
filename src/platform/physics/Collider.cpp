/*
 * Reports collider changes to the physics world and computes bounds on demand. The enable, disable
 * and destroy events go to the PhysicsWorld directly, while the shape setters store their value
 * and go through ShapeChanged, which does nothing while actor_ is null. Bounds come from the
 * collider's own fields and its transform, not from the world's record: LocalBox measures the
 * shape in local units and bounds() takes the result to world space.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace demolab {

// The copy starts with a null actor_ and warned_ false: the world's record belongs to the
// original, and sharing it would tie two colliders to one record.
Collider::Collider(const Collider& o)
    : Component(o), kind_(o.kind_), isTrigger_(o.isTrigger_), material_(o.material_) {}

Collider::~Collider() = default;

void Collider::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Of(this, true)) w->ColliderEnabled(this);
}

void Collider::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Of(this, false)) w->ColliderDisabled(this);
}

void Collider::OnDestroy() {
    if (PhysicsWorld* w = PhysicsWorld::Of(this, false)) w->ColliderDestroyed(this);
}

void Collider::ShapeChanged() {
    if (!actor_) return;
    if (PhysicsWorld* w = PhysicsWorld::Of(this, false)) w->ColliderChanged(this, false);
}

void Collider::set_isTrigger(bool on) {
    if (on == isTrigger_) return;
    isTrigger_ = on;
    if (!actor_) return;
    if (PhysicsWorld* w = PhysicsWorld::Of(this, false)) w->ColliderChanged(this, true);
}

void Collider::set_material(const PhysicsMaterial& m) {
    material_ = m;
    ShapeChanged();
}

// In a world, the recorded body is the answer, null for a static collider. Otherwise the walk
// starts at this object and goes up, so a disabled Rigidbody here is passed over for an enabled
// one on a parent.
Rigidbody* Collider::attachedRigidbody() const {
    if (actor_) return actor_->body ? actor_->body->rb : nullptr;
    // Not in the world (yet): the body it would join.
    for (const Transform* t = transform(); t; t = t->parent())
        for (Rigidbody* rb : t->gameObject()->GetComponents<Rigidbody>())
            if (rb->enabled()) return rb;
    return nullptr;
}

namespace {
// Local-space box of the collider, before the object's transform.
void LocalBox(const Collider* c, Vector3& lo, Vector3& hi) {
    switch (c->kind()) {
        case Collider::Kind::Box: {
            auto* b = static_cast<const BoxCollider*>(c);
            // The absolute value keeps lo <= hi for negative sizes: (-2, 4, 6) gives half sizes
            // (1, 2, 3).
            const Vector3 h = glm::abs(b->size()) * 0.5f;
            lo = b->center() - h;
            hi = b->center() + h;
            return;
        }
        case Collider::Kind::Sphere: {
            auto* s = static_cast<const SphereCollider*>(c);
            lo = s->center() - Vector3(std::abs(s->radius()));
            hi = s->center() + Vector3(std::abs(s->radius()));
            return;
        }
        case Collider::Kind::Capsule: {
            auto* cap = static_cast<const CapsuleCollider*>(c);
            Vector3 h(std::abs(cap->radius()));
            const int axis = std::clamp(cap->direction(), 0, 2);
            // The radius is the least half length along the axis. Radius 0.5 and height 2 give 1
            // along it; height 0.6 would give 0.3, so 0.5 stays and the box is that of a sphere.
            h[axis] = std::max(h[axis], std::abs(cap->height()) * 0.5f);
            lo = cap->center() - h;
            hi = cap->center() + h;
            return;
        }
        case Collider::Kind::Mesh: {
            auto* m = static_cast<const MeshCollider*>(c);
            // The first point sets both corners, so the box does not stretch to the origin when
            // all points lie away from it.
            bool any = false;
            auto add = [&](const Vector3& p) {
                if (!any) {
                    lo = hi = p;
                    any = true;
                } else {
                    lo = glm::min(lo, p);
                    hi = glm::max(hi, p);
                }
            };
            // Non-empty hull points win over the mesh. Mesh bounds with zero extents are not
            // relied on; the positions are measured one by one instead.
            if (m->hullPoints() && !m->hullPoints()->empty()) {
                for (const Vector3& p : *m->hullPoints()) add(p);
            } else if (m->sharedMesh()) {
                const Bounds& b = m->sharedMesh()->bounds;
                if (b.extents != Vector3(0.f)) {
                    add(b.min());
                    add(b.max());
                } else {
                    for (const Vector3& p : m->sharedMesh()->positions) add(p);
                }
            }
            // With neither points nor mesh positions, the box shrinks to the local origin, so
            // callers still get defined corners.
            if (!any) lo = hi = Vector3(0.f);
            return;
        }
    }
}
}  // namespace

Bounds Collider::bounds() const {
    Vector3 lo(0.f), hi(0.f);
    LocalBox(this, lo, hi);
    const Transform* t = transform();
    if (kind_ == Kind::Sphere) {
        // A sphere stays a sphere of the largest scale: its world box does not grow with rotation.
        auto* s = static_cast<const SphereCollider*>(this);
        const Vector3 sc = glm::abs(t->lossyScale());
        // Radius 0.5 under scale (1, -3, 2) gives 0.5 * 3 = 1.5; the sign of a mirrored axis does
        // not matter.
        const float r = std::abs(s->radius()) * std::max(sc.x, std::max(sc.y, sc.z));
        Bounds b;
        b.center = t->TransformPoint(s->center());
        b.extents = Vector3(r);
        return b;
    }
    Bounds local;
    // Bounds hold a centre and half sizes: lo (-1, 0, 0) and hi (3, 2, 2) become centre (1, 1, 1)
    // and extents (2, 1, 1).
    local.center = (lo + hi) * 0.5f;
    local.extents = (hi - lo) * 0.5f;
    return TransformBounds(local, t->localToWorldMatrix());
}

Vector3 Collider::ClosestPointOnBounds(const Vector3& p) const {
    return bounds().ClosestPoint(p);
}

void BoxCollider::set_center(const Vector3& c) {
    center_ = c;
    ShapeChanged();
}
void BoxCollider::set_size(const Vector3& s) {
    size_ = s;
    ShapeChanged();
}
void SphereCollider::set_center(const Vector3& c) {
    center_ = c;
    ShapeChanged();
}
void SphereCollider::set_radius(float r) {
    // Unlike the other shape setters here, this one returns on an equal value, so assigning the
    // same radius repeatedly asks for no rebuild.
    if (r == radius_) return;
    radius_ = r;
    ShapeChanged();
}
void CapsuleCollider::set_center(const Vector3& c) {
    center_ = c;
    ShapeChanged();
}
void CapsuleCollider::set_radius(float r) {
    radius_ = r;
    ShapeChanged();
}
void CapsuleCollider::set_height(float h) {
    height_ = h;
    ShapeChanged();
}
void CapsuleCollider::set_direction(int axis) {
    // Out-of-range axes are pulled in, 5 to 2 and -1 to 0, since the value serves as a vector
    // index in LocalBox.
    direction_ = std::clamp(axis, 0, 2);
    ShapeChanged();
}
void MeshCollider::set_convex(bool on) {
    convex_ = on;
    ShapeChanged();
}
void MeshCollider::set_sharedMesh(MeshPtr m) {
    sharedMesh_ = std::move(m);
    ShapeChanged();
}
void MeshCollider::set_hullPoints(std::shared_ptr<const std::vector<Vector3>> pts) {
    hullPoints_ = std::move(pts);
    ShapeChanged();
}

void MeshCollider::Awake() {
    // A mesh or hull points set beforehand are kept. Without a MeshFilter the mesh stays null, and
    // LocalBox then reports a single point.
    if (sharedMesh_ || hullPoints_) return;
    if (auto* mf = GetComponent<MeshFilter>()) sharedMesh_ = mf->mesh;
}

}  // namespace demolab
