/*
 * Turns a collider and its scale into a Bullet collision shape, sharing one shape between
 * colliders whose keys are equal. ShapeFor gathers what defines the geometry in a key, looks it
 * up, and builds a shape only when no live one is found. The collider's centre goes into the local
 * transform, not the key, so boxes that differ only in offset still share. The map holds weak
 * pointers: the returned pointer keeps a shape alive, and expired entries stay until overwritten
 * or swept.
 */
#include "platform/physics/ShapeCache.h"

#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/TightHullShape.h"

namespace demolab::detail {

namespace {

// Collision margin of convex hulls, metres (Bullet's default is 4 cm); the bounds and the resting
// heights of piles are tuned with this value.
constexpr float kHullMargin = 0.02f;
// Above this many points a hull is reduced to its corners: fewer support points, faster contacts.
constexpr int kMaxHullPoints = 24;
// Smallest half extent or radius of a primitive, metres: Bullet misbehaves on zero-size shapes.
constexpr float kMinShapeSize = 1e-4f;

Vector3 Abs(const Vector3& v) {
    return Vector3(std::abs(v.x), std::abs(v.y), std::abs(v.z));
}
float MaxComp(const Vector3& v) {
    return std::max(v.x, std::max(v.y, v.z));
}

}  // namespace

// Floats are mixed in by their bits, and all seven are read, used or not. The shift by 56 needs a
// 64-bit size_t.
size_t ShapeCache::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<uint64_t>()(k.source) ^ (size_t(k.kind) << 56) ^ (size_t(k.flags) << 48);
    for (float f : k.v) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        h = h * 1000003u ^ bits;
    }
    return h;
}

namespace {

void GatherPoints(const MeshCollider* m, const Vector3& scale, btAlignedObjectArray<btVector3>& out) {
    // Hull points win over the mesh when a collider has both. With neither, out stays empty and
    // MakeHull returns null.
    if (m->hullPoints() && !m->hullPoints()->empty()) {
        for (const Vector3& p : *m->hullPoints()) out.push_back(ToBt(p * scale));
    } else if (m->sharedMesh()) {
        for (const Vector3& p : m->sharedMesh()->positions) out.push_back(ToBt(p * scale));
    }
}

ShapePtr MakeHull(const MeshCollider* m, const Vector3& scale) {
    btAlignedObjectArray<btVector3> pts;
    GatherPoints(m, scale, pts);
    if (pts.size() < 1) return nullptr;
    auto s = std::make_shared<Shape>();
    std::unique_ptr<TightHullShape> hull;
    if (pts.size() > kMaxHullPoints) {
        // Keep only the hull's corners: fewer support points, faster contacts.
        btConvexHullComputer conv;
        // The stride steps over the fourth float in btVector3, and the two zeros ask for no
        // shrinking.
        conv.compute(&pts[0].x(), sizeof(btVector3), pts.size(), 0.f, 0.f);
        // Fewer than four corners enclose no volume; hull then stays null and is built from all
        // the points below.
        if (conv.vertices.size() >= 4) {
            hull = std::make_unique<TightHullShape>(&conv.vertices[0].x(), conv.vertices.size(),
                                                    sizeof(btVector3));
        }
    }
    if (!hull) hull = std::make_unique<TightHullShape>(&pts[0].x(), pts.size(), sizeof(btVector3));
    hull->setMargin(kHullMargin);
    // The cached local box includes the margin, so this must follow setMargin or the box would
    // keep the default margin.
    hull->recalcLocalAabb();
    s->shape = std::move(hull);
    // The cache key may be this point set's address; holding the pointer keeps that address from
    // being reused while the shape lives.
    s->points = m->hullPoints();
    s->mesh = m->sharedMesh();
    return s;
}

ShapePtr MakeTriangles(const MeshCollider* m, const Vector3& scale) {
    const MeshPtr& mesh = m->sharedMesh();
    if (!mesh || mesh->positions.empty()) return nullptr;
    auto s = std::make_shared<Shape>();
    s->triangles = std::make_unique<btTriangleMesh>(true, false);
    for (const auto& sub : mesh->submeshes)
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            if (sub[i] >= mesh->positions.size() || sub[i + 1] >= mesh->positions.size() ||
                sub[i + 2] >= mesh->positions.size())
                continue;
            s->triangles->addTriangle(ToBt(mesh->positions[sub[i]] * scale),
                                      ToBt(mesh->positions[sub[i + 1]] * scale),
                                      ToBt(mesh->positions[sub[i + 2]] * scale), false);
        }
    if (s->triangles->getNumTriangles() == 0) return nullptr;
    // Bullet's shape keeps a plain pointer to the triangle mesh and does not own it, so both live
    // in the same Shape.
    s->shape = std::make_unique<btBvhTriangleMeshShape>(s->triangles.get(), true);
    s->mesh = mesh;
    s->concave = true;
    return s;
}

}  // namespace

ShapePtr ShapeCache::ShapeFor(Collider* c, const Vector3& scaleIn, bool movingBody, btTransform& local) {
    const Vector3 scale = scaleIn;
    const Vector3 as = Abs(scale);
    // Zeroed in full because equality and hash cover every field, including floats this kind
    // leaves unset.
    Key key{};
    key.kind = static_cast<uint8_t>(c->kind());
    local.setIdentity();
    switch (c->kind()) {
        case Collider::Kind::Box: {
            auto* b = static_cast<BoxCollider*>(c);
            // Sizes use the absolute scale, while the centre below keeps the sign so that
            // mirroring moves it across. Size 2, 1, 4 at scale -1, 2, 1 gives half extents 1, 1,
            // 2.
            const Vector3 half = Abs(b->size() * as) * 0.5f;
            key.v[0] = half.x, key.v[1] = half.y, key.v[2] = half.z;
            local.setOrigin(ToBt(b->center() * scale));
            break;
        }
        case Collider::Kind::Sphere: {
            auto* s = static_cast<SphereCollider*>(c);
            // A sphere cannot stretch, so the largest axis decides: radius 0.5 at scale 1, 3, 2
            // becomes 1.5.
            key.v[0] = std::abs(s->radius()) * MaxComp(as);
            local.setOrigin(ToBt(s->center() * scale));
            break;
        }
        case Collider::Kind::Capsule: {
            auto* cap = static_cast<CapsuleCollider*>(c);
            const int axis = std::clamp(cap->direction(), 0, 2);
            const float axisScale = as[axis];
            const float radiusScale = std::max(as[(axis + 1) % 3], as[(axis + 2) % 3]);
            key.v[0] = std::abs(cap->radius()) * radiusScale;
            key.v[1] = std::abs(cap->height()) * axisScale;
            // Keeps capsules of equal size but different axis apart in the cache, and picks the
            // Bullet class below.
            key.flags = static_cast<uint8_t>(axis);
            local.setOrigin(ToBt(cap->center() * scale));
            break;
        }
        case Collider::Kind::Mesh: {
            auto* m = static_cast<MeshCollider*>(c);
            const bool usePoints = m->hullPoints() && !m->hullPoints()->empty();
            bool convex = m->convex() || usePoints;
            if (!convex && movingBody) {
                if (c->WarnOnceInternal()) {
                    Log::Warning("MeshCollider on '" + c->name() +
                                 "' is not convex; a moving body collides with its convex hull");
                }
                // Set even when the warning was already given. The same non-convex mesh on a still
                // body keeps flag 0, so the two get separate shapes.
                convex = true;
            }
            key.flags = convex ? 1 : 0;
            key.source = usePoints ? reinterpret_cast<uint64_t>(m->hullPoints().get())
                                   : (m->sharedMesh() ? m->sharedMesh()->id : 0);
            key.v[0] = scale.x, key.v[1] = scale.y, key.v[2] = scale.z;
            if (key.source == 0) {
                if (c->WarnOnceInternal()) {
                    Log::Warning("MeshCollider on '" + c->name() + "' has no mesh; it collides with nothing");
                }
                return nullptr;
            }
            break;
        }
    }
    auto it = shapes_.find(key);
    // An expired entry counts as a miss; the new shape replaces it under the same key.
    if (it != shapes_.end())
        if (ShapePtr s = it->second.lock()) return s;

    ShapePtr made;
    switch (c->kind()) {
        case Collider::Kind::Box:
            made = std::make_shared<Shape>();
            made->shape = std::make_unique<btBoxShape>(btVector3(std::max(key.v[0], kMinShapeSize),
                                                                 std::max(key.v[1], kMinShapeSize),
                                                                 std::max(key.v[2], kMinShapeSize)));
            break;
        case Collider::Kind::Sphere:
            made = std::make_shared<Shape>();
            made->shape = std::make_unique<btSphereShape>(std::max(key.v[0], kMinShapeSize));
            break;
        case Collider::Kind::Capsule: {
            made = std::make_shared<Shape>();
            const float r = std::max(key.v[0], kMinShapeSize);
            // The collider's height includes the end caps but Bullet's does not: height 2 with
            // radius 0.5 leaves 1, and a height under two radii leaves 0, a sphere.
            const float h = std::max(0.f, key.v[1] - 2.f * r);
            if (key.flags == 0)
                made->shape = std::make_unique<btCapsuleShapeX>(r, h);
            else if (key.flags == 2)
                made->shape = std::make_unique<btCapsuleShapeZ>(r, h);
            else
                made->shape = std::make_unique<btCapsuleShape>(r, h);
            break;
        }
        case Collider::Kind::Mesh: {
            auto* m = static_cast<MeshCollider*>(c);
            made = key.flags ? MakeHull(m, scale) : MakeTriangles(m, scale);
            // Returning here stores nothing, so a later call tries to build again.
            if (!made) {
                if (c->WarnOnceInternal()) {
                    Log::Warning("MeshCollider on '" + c->name() +
                                 "' has no usable geometry; it collides with nothing");
                }
                return nullptr;
            }
            break;
        }
    }
    // Sweeping only at a threshold set from the survivors keeps the cost per insert low. With 200
    // live the next sweep waits for 400 entries; with 100 it waits for 256.
    if (shapes_.size() >= pruneAt_) {
        std::erase_if(shapes_, [](const auto& kv) { return kv.second.expired(); });
        pruneAt_ = std::max<size_t>(256, shapes_.size() * 2);
    }
    shapes_[key] = made;
    return made;
}

int ShapeCache::liveShapes() const {
    int n = 0;
    for (const auto& kv : shapes_)
        if (!kv.second.expired()) ++n;
    return n;
}

}  // namespace demolab::detail
