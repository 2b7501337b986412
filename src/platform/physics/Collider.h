#pragma once
// Collision volumes. A collider belongs to the nearest enabled Rigidbody on its object or a parent;
// without one it is static. Triggers report overlaps (OnTriggerEnter/Exit) and push nothing.
// The layer is the owning object's. Shapes are shared: copies with the same mesh and scale use one.
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Mesh.h"

namespace demolab {

class Rigidbody;
namespace detail {
struct ColliderActor;
}

struct PhysicsMaterial {
    float friction = 0.6f;
    float bounciness = 0.f;
};

class Collider : public Component {
  public:
    enum class Kind { Box, Sphere, Capsule, Mesh };

    Collider(const Collider& o);  // settings only
    ~Collider() override;

    Kind kind() const { return kind_; }
    bool isTrigger() const { return isTrigger_; }
    void set_isTrigger(bool on);
    const PhysicsMaterial& material() const { return material_; }
    void set_material(const PhysicsMaterial& m);

    // The body this collider moves with (null: static collider or not in the world).
    Rigidbody* attachedRigidbody() const;
    // World-aligned bounds of the collider as placed now.
    Bounds bounds() const;
    Vector3 ClosestPointOnBounds(const Vector3& p) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // For the physics layer only: the world's record of this collider while it is in a world, and
    // whether a problem with it is reported yet (true the first time: it is logged once).
    detail::ColliderActor* actorInternal() const { return actor_; }
    void SetActorInternal(detail::ColliderActor* a) { actor_ = a; }
    bool WarnOnceInternal() { return !std::exchange(warned_, true); }

  protected:
    explicit Collider(Kind k) : kind_(k) {}
    void ShapeChanged();  // setters call it: the shape is rebuilt before the next step or query

  private:
    Kind kind_;
    bool isTrigger_ = false;
    PhysicsMaterial material_{};
    bool warned_ = false;
    detail::ColliderActor* actor_ = nullptr;
};

class BoxCollider final : public Collider {
    DEMOLAB_COMPONENT(BoxCollider)
  public:
    BoxCollider() : Collider(Kind::Box) {}
    const Vector3& center() const { return center_; }
    void set_center(const Vector3& c);
    const Vector3& size() const { return size_; }  // full size in local units
    void set_size(const Vector3& s);

  private:
    Vector3 center_{0.f};
    Vector3 size_{1.f};
};

class SphereCollider final : public Collider {
    DEMOLAB_COMPONENT(SphereCollider)
  public:
    SphereCollider() : Collider(Kind::Sphere) {}
    const Vector3& center() const { return center_; }
    void set_center(const Vector3& c);
    float radius() const { return radius_; }  // scaled by the largest axis of the object's scale
    void set_radius(float r);

  private:
    Vector3 center_{0.f};
    float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
    DEMOLAB_COMPONENT(CapsuleCollider)
  public:
    CapsuleCollider() : Collider(Kind::Capsule) {}
    const Vector3& center() const { return center_; }
    void set_center(const Vector3& c);
    float radius() const { return radius_; }
    void set_radius(float r);
    float height() const { return height_; }  // end to end, caps included
    void set_height(float h);
    int direction() const { return direction_; }  // axis: 0 x, 1 y, 2 z
    void set_direction(int axis);

  private:
    Vector3 center_{0.f};
    float radius_ = 0.5f;
    float height_ = 2.f;
    int direction_ = 1;
};

// Convex: a hull of the mesh vertices (or of explicit points), usable on moving bodies.
// Not convex: the mesh triangles, for static geometry and kinematic bodies only (a dynamic body
// uses the hull instead and says so in the log).
class MeshCollider final : public Collider {
    DEMOLAB_COMPONENT(MeshCollider)
  public:
    MeshCollider() : Collider(Kind::Mesh) {}
    bool convex() const { return convex_; }
    void set_convex(bool on);
    const MeshPtr& sharedMesh() const { return sharedMesh_; }
    void set_sharedMesh(MeshPtr m);
    // Hull points in local units, used instead of the mesh when set (shared between copies).
    const std::shared_ptr<const std::vector<Vector3>>& hullPoints() const { return hullPoints_; }
    void set_hullPoints(std::shared_ptr<const std::vector<Vector3>> pts);

    void Awake() override;  // takes the MeshFilter's mesh when none is set

  private:
    bool convex_ = false;
    MeshPtr sharedMesh_;
    std::shared_ptr<const std::vector<Vector3>> hullPoints_;
};

}  // namespace demolab
