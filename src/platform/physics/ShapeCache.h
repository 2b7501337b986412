#pragma once
// Private to the physics folder: collision shapes shared by geometry and scale. A thousand copies of
// a fragment template use one hull; an entry lives as long as some collider uses its shape.
#include <cstdint>
#include <unordered_map>

#include "platform/physics/PhysicsRecords.h"

namespace demolab::detail {

class ShapeCache {
  public:
    // The shape of a collider at a scale, and in local its pose relative to the collider's object.
    // movingBody: the collider rides a dynamic body, so triangle meshes become hulls. Null (and a
    // warning, once per collider) when the collider has no usable geometry.
    ShapePtr ShapeFor(Collider* c, const Vector3& scale, bool movingBody, btTransform& local);
    int liveShapes() const;

  private:
    struct Key {
        uint8_t kind;
        uint8_t flags;
        uint64_t source;
        float v[7];
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    std::unordered_map<Key, std::weak_ptr<Shape>, KeyHash> shapes_;
    size_t pruneAt_ = 256;  // entries before expired ones are swept out
};

}  // namespace demolab::detail
