// The two camera states: smoothing per lerp time, the level box, euler angles of a pose.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "player/CameraState.h"

using namespace demolab;

namespace {

TEST(CameraStateTest, SmoothingClosesNinetyNinePercentInTheLerpTime) {
    struct Case {
        float dt, lerpTime;
    } cases[] = {{1.f / 60.f, 0.35f}, {1.f / 60.f, 0.9f}, {1.f / 30.f, 0.31f}, {0.01f, 0.2f}};
    for (const Case& c : cases) {
        const float pct = SmoothingFactor(c.dt, c.lerpTime);
        EXPECT_NEAR(pct, 1.f - std::exp(c.dt * (-4.605171f / c.lerpTime)), 1e-6f);
        // Frame by frame over the lerp time the gap shrinks to 1 %, whatever the frame rate.
        float gap = 1.f;
        const int frames = static_cast<int>(std::lround(c.lerpTime / c.dt));
        for (int i = 0; i < frames; ++i) gap *= 1.f - pct;
        EXPECT_NEAR(gap, std::exp(-4.605171f * frames * c.dt / c.lerpTime), 1e-5f);
        EXPECT_NEAR(gap, 0.01f, 0.003f) << c.dt << " " << c.lerpTime;
    }
    // A longer lerp time is softer: less of the gap per frame.
    EXPECT_GT(SmoothingFactor(1.f / 60.f, 0.35f), SmoothingFactor(1.f / 60.f, 0.9f));
}

TEST(CameraStateTest, AClampedTargetKeepsItsClampedValuesSoNoHiddenOffsetBuildsUp) {
    CameraState shown, target;
    target.x = 120.f;
    target.y = -5.f;
    target.z = -95.f;
    shown.LerpTowards(target, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(target.x, 80.f);
    EXPECT_FLOAT_EQ(target.y, 2.f);
    EXPECT_FLOAT_EQ(target.z, -80.f);
    EXPECT_FLOAT_EQ(shown.x, 40.f);
    EXPECT_FLOAT_EQ(shown.y, 1.f);
    EXPECT_FLOAT_EQ(shown.z, -40.f);
    // Pushing on against the edge for a while, then back: the way back starts at the edge.
    for (int i = 0; i < 50; ++i) {
        target.x += 10.f;
        shown.LerpTowards(target, 0.5f, 0.5f);
    }
    target.x -= 10.f;
    shown.LerpTowards(target, 1.f, 1.f);
    EXPECT_FLOAT_EQ(target.x, 70.f);
    EXPECT_FLOAT_EQ(shown.x, 70.f);
    // Percentages outside [0, 1] are clamped; angles interpolate as plain numbers.
    target.yaw = 350.f;
    shown.yaw = 10.f;
    shown.LerpTowards(target, 2.f, 0.5f);
    EXPECT_FLOAT_EQ(shown.yaw, 180.f);
    shown.LerpTowards(target, -1.f, -1.f);
    EXPECT_FLOAT_EQ(shown.yaw, 180.f);
}

TEST(CameraStateTest, TranslateMovesInTheStatesOwnFrame) {
    CameraState s;
    s.yaw = 90.f;  // facing +x: forward is +x, right is -z
    s.Translate({0.f, 0.f, 2.f});
    EXPECT_NEAR(s.x, 2.f, 1e-5f);
    EXPECT_NEAR(s.z, 0.f, 1e-5f);
    s.Translate({1.f, 0.f, 0.f});
    EXPECT_NEAR(s.z, -1.f, 1e-5f);
    s.yaw = 0.f;
    s.pitch = 90.f;  // positive pitch looks down
    s.Translate({0.f, 0.f, 1.f});
    EXPECT_NEAR(s.y, -1.f, 1e-5f);
}

TEST(CameraStateTest, AStateReadFromATransformWritesTheSamePoseBack) {
    Scene scene;
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    const Vector3 angles[] = {{10.f, 30.f, 0.f}, {350.f, 200.f, 5.f}, {45.f, 300.f, 0.f}, {0.f, 0.f, 0.f}};
    for (const Vector3& e : angles) {
        CameraState s;
        s.pitch = e.x;
        s.yaw = e.y;
        s.roll = e.z;
        s.x = 1.f;
        s.y = 2.f;
        s.z = 3.f;
        s.UpdateTransform(*a->transform());
        CameraState read;
        read.SetFromTransform(*a->transform());
        EXPECT_NEAR(read.pitch, e.x, 1e-3f);
        EXPECT_NEAR(read.yaw, e.y, 1e-3f);
        EXPECT_NEAR(read.roll, e.z, 1e-3f);
        EXPECT_NEAR(read.z, 3.f, 1e-5f);
        read.UpdateTransform(*b->transform());
        EXPECT_NEAR(glm::dot(a->transform()->forward(), b->transform()->forward()), 1.f, 1e-5f);
    }
}

TEST(CameraStateTest, TheBodyTurnsAboutYOnlyAndIsKeptInsideTheBox) {
    Scene scene;
    GameObject* body = GameObject::Create("Body");
    GameObject* cam = GameObject::Create("Cam", body->transform());
    body->transform()->SetPosition({95.f, 0.1f, -3.f});
    CameraState s;
    s.yaw = 90.f;
    s.pitch = 20.f;
    s.x = -50.f;  // the state's own position is not applied to the body
    s.UpdatePhysBodyTransform(*body->transform(), *cam->transform());
    const Vector3 p = body->transform()->position();
    EXPECT_FLOAT_EQ(p.x, 80.f);
    EXPECT_FLOAT_EQ(p.y, 0.5f);
    EXPECT_FLOAT_EQ(p.z, -3.f);
    const Vector3 be = EulerAnglesOf(body->transform()->rotation());
    EXPECT_NEAR(be.x, 0.f, 1e-3f);
    EXPECT_NEAR(be.y, 90.f, 1e-3f);
    const Vector3 ce = EulerAnglesOf(cam->transform()->rotation());
    EXPECT_NEAR(ce.x, 20.f, 1e-3f);
    EXPECT_NEAR(ce.y, 90.f, 1e-3f);
}

}  // namespace
