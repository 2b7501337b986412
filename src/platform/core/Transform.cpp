/*
 * Stores each node's pose relative to its parent and derives world values through the parent
 * chain. Setters write local fields and call MarkDirty, which flags the whole subtree;
 * localToWorldMatrix rebuilds a flagged matrix on the next read, refreshing flagged ancestors
 * first. World setters convert into the parent's space and then go the same way. A clean node
 * therefore has clean ancestors, and code that writes the local fields or parent_ directly must
 * call MarkDirty afterwards.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <iterator>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"

namespace demolab {

// The parent, children and cached matrix are not copied, so the copy starts as a dirty root
// without children.
Transform::Transform(const Transform& o)
    : Component(o),
      localPosition_(o.localPosition_),
      localRotation_(o.localRotation_),
      localScale_(o.localScale_) {}

void Transform::MarkDirty() {
    hasChanged = true;
    dirty_ = true;
    // Descends even where a child is already dirty, because its hasChanged may have been cleared
    // since and must be set again.
    for (Transform* c : children_) c->MarkDirty();
}

bool Transform::RemoveChildInternal(const Transform* child) {
    const auto it = std::find(children_.rbegin(), children_.rend(), child);
    if (it == children_.rend()) return false;
    // A reverse iterator's base() lies one past its element, so stepping once first gives the
    // forward iterator to the child itself. For the last of three children, base() is end and the
    // step gives index 2.
    children_.erase(std::next(it).base());
    return true;
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    localRotation_ = glm::normalize(q);
    MarkDirty();
}
void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    MarkDirty();
}

const Matrix4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        // Scale applies first, then rotation, then translation.
        Matrix4 local = glm::translate(Matrix4(1.f), localPosition_) * glm::mat4_cast(localRotation_) *
                        glm::scale(Matrix4(1.f), localScale_);
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        dirty_ = false;
    }
    return world_;
}
Matrix4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

Vector3 Transform::position() const {
    return Vector3(localToWorldMatrix()[3]);
}
Quaternion Transform::rotation() const {
    // Walks up to the root on each call, since only the matrix is cached.
    return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}
Vector3 Transform::lossyScale() const {
    // A component-wise product that ignores rotation, so skew from a rotated child under unevenly
    // scaled parents does not show in it.
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(const Vector3& p) {
    // With a parent at x = 2 and scale 2, world x = 6 becomes local x = 2.
    SetLocalPosition(parent_ ? Vector3(parent_->worldToLocalMatrix() * Vector4(p, 1.f)) : p);
}
void Transform::SetRotation(const Quaternion& q) {
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    if (parent_) {
        localPosition_ = Vector3(parent_->worldToLocalMatrix() * Vector4(p, 1.f));
        localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * q);
    } else {
        localPosition_ = p;
        localRotation_ = glm::normalize(q);
    }
    MarkDirty();
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    return Vector3(localToWorldMatrix() * Vector4(p, 1.f));
}
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(worldToLocalMatrix() * Vector4(p, 1.f));
}
Vector3 Transform::TransformDirection(const Vector3& d) const {
    // Uses rotation alone, so position and scale leave a direction's length unchanged.
    return rotation() * d;
}
Vector3 Transform::InverseTransformDirection(const Vector3& d) const {
    return glm::inverse(rotation()) * d;
}
// Forward is +z, as in the editor's left-handed convention for authored content.
Vector3 Transform::forward() const {
    return rotation() * Vector3(0, 0, 1);
}
Vector3 Transform::right() const {
    return rotation() * Vector3(1, 0, 0);
}
Vector3 Transform::up() const {
    return rotation() * Vector3(0, 1, 0);
}
void Transform::Translate(const Vector3& d) {
    SetPosition(position() + d);
}
void Transform::Rotate(const Vector3& e) {
    // Multiplying on the right turns about the node's own axes.
    SetLocalRotation(localRotation_ * EulerDegrees(e));
}
void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
    Vector3 dir = target - position();
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    Vector3 up = worldUp;
    // An up vector within about 0.8 degrees of the view line gives no usable side axis.
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = Vector3(0, 0, 1);
    // quatLookAtLH looks down +z, matching forward().
    SetRotation(glm::quatLookAtLH(dir, up));
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
    if (p == parent_) return;
    for (Transform* t = p; t; t = t->parent_)
        if (t == this) return;  // would make a cycle
    Vector3 wp{};
    Quaternion wr{};
    Vector3 ws{};
    // These must be read before relinking, because they are computed through parent_.
    if (worldPositionStays) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    if (parent_) {
        [[maybe_unused]] const bool had = parent_->RemoveChildInternal(this);
        DEMOLAB_ASSERT(had, "a child missing from its parent's list");
    }
    parent_ = p;
    if (p) p->children_.push_back(this);
    if (worldPositionStays) {
        dirty_ = true;
        const Vector3 ps = p ? p->lossyScale() : Vector3(1.f);
        // World scale 4 under a parent of scale 2 becomes local 2. An axis where the parent's
        // scale is zero takes the world scale undivided.
        localScale_ = Vector3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                              ps.z != 0 ? ws.z / ps.z : ws.z);
        SetPositionAndRotation(wp, wr);
    }
    // Without worldPositionStays no setter has run, yet the new parent changes the world values.
    MarkDirty();
    GameObject* go = gameObject();
    if (go)
        go->RefreshActive(p ? p->gameObject()->activeInHierarchy() && !p->gameObject()->isTemplate() : true);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& c = parent_->children_;
    return static_cast<int>(std::find(c.begin(), c.end(), this) - c.begin());
}
void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& c = parent_->children_;
    // Removing first makes index the final position: moving A to 2 in A, B, C gives B, C, A, and
    // larger values clamp to the end.
    std::erase(c, const_cast<Transform*>(this));
    index = std::clamp(index, 0, static_cast<int>(c.size()));
    c.insert(c.begin() + index, this);
}
Transform* Transform::Find(std::string_view n) const {
    for (Transform* c : children_)
        if (c->gameObject()->name() == n) return c;
    return nullptr;
}
Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

}  // namespace demolab
