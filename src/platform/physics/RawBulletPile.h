#pragma once
// The benchmark pile built straight on Bullet, with the same world settings as PhysicsWorld,
// so that the engine layer's overhead can be measured against it in one process.
#include <memory>
#include <vector>

#include "platform/core/Math.h"

namespace demolab {

struct PileBody {
    Vector3 position;
    Quaternion rotation;
};

class RawBulletPile {
  public:
    // A ground plane at y = 0 and one dynamic hull per entry, all sharing one hull shape.
    RawBulletPile(const std::vector<Vector3>& hullPoints, const std::vector<PileBody>& bodies, float mass,
                  float drag, float angularDrag, float dt);
    ~RawBulletPile();
    RawBulletPile(const RawBulletPile&) = delete;
    RawBulletPile& operator=(const RawBulletPile&) = delete;

    void Step(float dt);
    int SleepingBodies() const;
    float MeanHeight() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace demolab
