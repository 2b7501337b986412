// The map-preview camera's framing: every corner of the structure inside the free part of the
// screen, as the game camera's own matrices draw it, and no farther than it has to be.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Graphics.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "player/PreviewFraming.h"

namespace demolab::test {
namespace {

constexpr float kFov = 55.f;  // the game's cameras
constexpr float kMargin = 0.06f;
constexpr float kTolerance = 1e-3f;  // viewport fractions
const Vector3 kViewDir{0.42f, -0.36f, 0.83f};
constexpr float kNear = 0.1f;  // m: near enough that only the window limits the fit

struct Shape {
    const char* name;
    Bounds box;
};
// A tall tower, a wide palace, a low wall and a small cube standing on the ground.
const Shape kShapes[] = {
    {"tower", {{0.f, 7.f, 0.f}, {1.5f, 7.f, 1.5f}}},
    {"palace", {{2.f, 4.f, -1.f}, {16.f, 4.f, 11.f}}},
    {"wall", {{0.f, 1.f, 0.f}, {2.5f, 1.f, 0.5f}}},
    {"cube", {{0.f, 0.5f, 0.f}, {0.5f, 0.5f, 0.5f}}},
};
const float kAspects[] = {16.f / 9.f, 800.f / 480.f, 4.f / 3.f, 21.f / 9.f, 9.f / 16.f};
const ViewWindow kWindows[] = {{0.f, 1.f, 0.f, 1.f}, {0.f, 1.f, 0.4f, 0.92f}, {0.1f, 0.75f, 0.3f, 0.9f}};

// Viewport point of a world point through the real camera matrices.
Vector2 Project(const Camera& cam, float aspect, const Vector3& p) {
    const Vector4 clip = cam.projectionMatrix(aspect) * cam.viewMatrix() * Vector4(p, 1.f);
    return {0.5f * (clip.x / clip.w + 1.f), 0.5f * (clip.y / clip.w + 1.f)};
}

TEST(PreviewFraming, EveryCornerFitsTheFreeWindowAtEveryAspectAndOneTouchesItsEdge) {
    Scene scene;
    GameObject* go = GameObject::Create("Preview");
    auto* cam = go->AddComponent<Camera>();
    cam->fieldOfView = kFov;
    for (const Shape& s : kShapes)
        for (float aspect : kAspects)
            for (const ViewWindow& w : kWindows) {
                const PreviewPose pose = FramePreview(s.box, kFov, aspect, w, kViewDir, kMargin, kNear);
                go->transform()->SetPositionAndRotation(pose.position, pose.rotation);
                const float l = w.left + kMargin * w.width(), r = w.right - kMargin * w.width();
                const float b = w.bottom + kMargin * w.height(), t = w.top - kMargin * w.height();
                float slack = 1.f;  // the closest any corner comes to an edge of the window
                for (int i = 0; i < 8; ++i) {
                    const Vector3 sign((i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f);
                    const Vector3 corner = s.box.center + sign * s.box.extents;
                    const Vector2 v = Project(*cam, aspect, corner);
                    SCOPED_TRACE(::testing::Message() << s.name << " aspect " << aspect << " window "
                                                      << w.bottom << ".." << w.top << " corner " << i);
                    EXPECT_GE(v.x, l - kTolerance);
                    EXPECT_LE(v.x, r + kTolerance);
                    EXPECT_GE(v.y, b - kTolerance);
                    EXPECT_LE(v.y, t + kTolerance);
                    EXPECT_NEAR(ProjectToViewport(pose, kFov, aspect, corner).x, v.x, kTolerance);
                    slack = std::min({slack, v.x - l, r - v.x, v.y - b, t - v.y});
                }
                // As near as the window allows: some corner sits on an edge.
                EXPECT_LT(slack, 0.01f) << s.name << " aspect " << aspect;
            }
}

TEST(PreviewFraming, ANarrowerWindowMovesTheCameraBackForAWideStructureOnly) {
    const Bounds palace = kShapes[1].box, tower = kShapes[0].box;
    const ViewWindow full;
    auto distance = [&](const Bounds& b, float aspect) {
        return FramePreview(b, kFov, aspect, full, kViewDir, kMargin).distance;
    };
    // The palace is held by its width: a portrait screen needs it much farther away.
    EXPECT_GT(distance(palace, 9.f / 16.f), 2.f * distance(palace, 16.f / 9.f));
    // The tower is held by its height: a wide screen gains nothing.
    EXPECT_NEAR(distance(tower, 21.f / 9.f), distance(tower, 16.f / 9.f), 1e-3f);
}

TEST(PreviewFraming, PanelsAtTheEdgesLeaveTheMiddleFree) {
    const Vector2 screen{1280.f, 720.f};
    struct Case {
        std::vector<ScreenBox> panels;
        ViewWindow expected;
    };
    const Case cases[] = {
        {{}, {0.f, 1.f, 0.f, 1.f}},
        // The level view and grid at the bottom, the balance at the top.
        {{{360.f, 20.f, 560.f, 270.f}, {490.f, 662.f, 300.f, 48.f}},
         {0.f, 1.f, 290.f / 720.f, 662.f / 720.f}},
        // A side panel in the middle band takes its side.
        {{{1000.f, 200.f, 280.f, 320.f}}, {0.f, 1000.f / 1280.f, 0.f, 1.f}},
        // Panels that leave less than a sliver are ignored on that axis.
        {{{0.f, 0.f, 1280.f, 230.f}, {0.f, 400.f, 1280.f, 320.f}}, {0.f, 1.f, 0.f, 1.f}},
        // Empty rects (hidden panels) take nothing.
        {{{100.f, 100.f, 0.f, 0.f}}, {0.f, 1.f, 0.f, 1.f}},
    };
    for (const Case& c : cases) {
        const ViewWindow w = FreeViewWindow(screen, c.panels);
        EXPECT_FLOAT_EQ(w.left, c.expected.left);
        EXPECT_FLOAT_EQ(w.right, c.expected.right);
        EXPECT_FLOAT_EQ(w.bottom, c.expected.bottom);
        EXPECT_FLOAT_EQ(w.top, c.expected.top);
    }
}

}  // namespace
}  // namespace demolab::test
