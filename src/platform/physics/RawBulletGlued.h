#pragma once
// Boxes glued into one rigid body, standing on a ground plane, built straight on Bullet with the
// world settings of PhysicsWorld: the physics' own answer to how a structure cut at its base
// falls, against which the game's support rule and its falling groups are compared (bench_topple).
#include <memory>
#include <vector>

#include "platform/core/Math.h"

namespace demolab {

struct GluedBox {
    Vector3 centre{0.f};
    Vector3 halfExtents{0.5f};
    float mass = 1.f;  // kg
};

class RawBulletGlued {
  public:
    // One compound of the boxes (mass, centre and inertia, principal axes included, from the boxes),
    // resting on a static ground whose top is at groundY; friction as the game's default material.
    RawBulletGlued(const std::vector<GluedBox>& boxes, float groundY);
    ~RawBulletGlued();
    RawBulletGlued(const RawBulletGlued&) = delete;
    RawBulletGlued& operator=(const RawBulletGlued&) = delete;

    void Step(float dt);
    // Degrees the body has turned from its starting pose.
    float TiltDegrees() const;
    // Where the highest box has gone in plan since the start (metres, x and z).
    Vector2 TopMoved() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace demolab
