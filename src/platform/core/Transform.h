#pragma once
// Position, rotation and scale with parenting. World values are cached and recomputed on demand.
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace demolab {

class Transform final : public Component {
    DEMOLAB_COMPONENT(Transform)
  public:
    Transform() = default;
    Transform(const Transform& o);

    // Local values.
    const Vector3& localPosition() const { return localPosition_; }
    const Quaternion& localRotation() const { return localRotation_; }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);

    // World values.
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    const Matrix4& localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const;

    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const;
    Vector3 InverseTransformDirection(const Vector3& d) const;
    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;
    void Translate(const Vector3& worldDelta);
    void Rotate(const Vector3& eulerDegrees);  // in local space
    void LookAt(const Vector3& worldTarget, const Vector3& worldUp = Vector3(0, 1, 0));

    // Hierarchy.
    Transform* parent() const { return parent_; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_[static_cast<size_t>(i)]; }
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    Transform* Find(std::string_view childName) const;  // direct children
    Transform* root();
    bool IsChildOf(const Transform* other) const;  // true for itself too

    // Set on every change of this transform or of a parent; whoever mirrors transforms clears it.
    bool hasChanged = true;

  private:
    friend class GameObject;
    friend class Scene;
    void MarkDirty();
    // Takes `child` off the child list, looking from the back: a structure torn down child by
    // child, last first, then costs nothing per child instead of a scan of thousands.
    bool RemoveChildInternal(const Transform* child);

    Vector3 localPosition_{0.f};
    Quaternion localRotation_{1.f, 0.f, 0.f, 0.f};
    Vector3 localScale_{1.f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable Matrix4 world_{1.f};
    mutable bool dirty_ = true;
};

}  // namespace demolab
