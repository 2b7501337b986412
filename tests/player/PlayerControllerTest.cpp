// The controller in a small real scene: forms, keyboard flight with speed-up and soft motion,
// touch movement and jumps of the body, ground damping, blasts and the shot origin.
#include <cmath>

#include <glm/geometric.hpp>

#include "PlayerTestSupport.h"
#include "platform/physics/Physics.h"
#include "platform/prefs/PreferenceStore.h"
#include "player/UIRotator.h"

using namespace demolab;
using namespace demolab::testing;

namespace {

struct ControllerTest : PlayerFixture {
    // Out of the preview into the chosen form, settled on the ground.
    void Enter(bool body) {
        if (!body) PreferenceStore::SetString("FreeCam", "");
        pc->DisableMapPreviewCam();
        Frames(30);
    }
    Rigidbody* Body() const { return pc->physRB.get(); }
};

TEST_F(ControllerTest, ThePreviewComesFirstThenTheBodyStandsUnderTheFreeCamerasLastPosition) {
    BuildPlayer();
    EXPECT_STREQ(pc->formName(), "preview");
    EXPECT_TRUE(pc->mapPreviewCam->activeSelf());
    EXPECT_FALSE(pc->freeCam->gameObject()->activeSelf());
    EXPECT_FALSE(pc->physBody->gameObject()->activeSelf());

    // The body is placed under where the free camera was, before it takes the preview's pose.
    pc->freeCam->SetPosition({10.f, 20.f, 5.f});
    pc->DisableMapPreviewCam();
    EXPECT_STREQ(pc->formName(), "body");
    EXPECT_NEAR(pc->physBody->position().x, 10.f, 1e-4f);
    EXPECT_NEAR(pc->physBody->position().y, 1.f, 1e-3f);
    EXPECT_NEAR(pc->physBody->position().z, 5.f, 1e-4f);
    EXPECT_FALSE(pc->mapPreviewCam->activeSelf());
    EXPECT_TRUE(pc->physBody->gameObject()->activeSelf());
    EXPECT_FALSE(pc->freeCam->gameObject()->activeSelf());
    // Both states start from the preview camera's pose (the free camera took it).
    const Vector3 pv = pc->mapPreviewCam->transform()->position();
    EXPECT_NEAR(pc->m_TargetCameraState.x, pv.x, 1e-4f);
    EXPECT_NEAR(pc->m_InterpolatingCameraState.z, pv.z, 1e-4f);
    EXPECT_EQ(pc->getFireTransform(), pc->physCam.get());

    pc->EnableMapPreviewCam();
    EXPECT_STREQ(pc->formName(), "preview");
    EXPECT_FALSE(pc->physBody->gameObject()->activeSelf());
}

TEST_F(ControllerTest, TheFormFollowsTheSettingExceptInTheCampaignAndTheBuilder) {
    struct Case {
        bool freeCamKey, campaign, building;
        const char* form;
    } cases[] = {
        {false, false, false, "body"}, {true, false, false, "free"}, {false, true, false, "free"},
        {false, false, true, "free"},  {true, true, false, "free"},
    };
    BuildPlayer();
    for (const Case& c : cases) {
        if (c.freeCamKey)
            PreferenceStore::SetString("FreeCam", "");
        else
            PreferenceStore::DeleteKey("FreeCam");
        PlayerController::modes.campaignMode = [c] { return c.campaign; };
        PlayerController::modes.buildingNotPlayTesting = [c] { return c.building; };
        pc->EnableMapPreviewCam();
        pc->DisableMapPreviewCam();
        EXPECT_STREQ(pc->formName(), c.form) << c.freeCamKey << c.campaign << c.building;
        // The setting itself never brings the body into the campaign or the builder.
        pc->UseFreeCam(false);
        EXPECT_STREQ(pc->formName(), c.campaign || c.building ? "free" : "body");
        pc->UseFreeCam(true);
        EXPECT_STREQ(pc->formName(), "free");
    }
    // Nothing changes while the preview shows.
    pc->EnableMapPreviewCam();
    pc->UseFreeCam(false);
    EXPECT_STREQ(pc->formName(), "preview");
}

TEST_F(ControllerTest, SwitchingToTheBodyAboveAHoleLeavesTheBodyWhereItWas) {
    BuildPlayer(false);  // no ground at all
    Enter(false);
    const Vector3 before = pc->physBody->position();
    pc->freeCam->SetPosition({30.f, 40.f, 30.f});
    pc->SwitchToPhysBody();
    EXPECT_STREQ(pc->formName(), "body");
    EXPECT_NEAR(glm::length(pc->physBody->position() - before), 0.f, 1e-4f);
}

// Holding W for one second of frames: the target moves 9 m per second, tripled by Shift; Ctrl
// keeps the speed and softens the motion.
TEST_F(ControllerTest, ShiftTriplesTheFlightAndCtrlSoftensIt) {
    struct Case {
        Key modifier;
        bool held;
        float distance, positionLerp, rotationLerp;
    } cases[] = {
        {Key::LeftShift, false, 9.f, 0.35f, 0.31f},
        {Key::LeftShift, true, 27.f, 0.35f, 0.31f},
        {Key::LeftCtrl, true, 9.f, 0.9f, 0.45f},
    };
    float lagNormal = 0.f;
    for (const Case& c : cases) {
        BuildPlayer();
        Enter(false);
        pc->m_TargetCameraState.yaw = pc->m_InterpolatingCameraState.yaw = 0.f;
        pc->m_TargetCameraState.pitch = pc->m_InterpolatingCameraState.pitch = 0.f;
        const float z0 = pc->m_TargetCameraState.z;
        InputSystem::QueueKey(Key::W, true);
        if (c.held) InputSystem::QueueKey(c.modifier, true);
        Frames(60);
        EXPECT_NEAR(pc->m_TargetCameraState.z - z0, c.distance, 1e-3f);
        EXPECT_FLOAT_EQ(pc->positionLerpTime, c.positionLerp);
        EXPECT_FLOAT_EQ(pc->rotationLerpTime, c.rotationLerp);
        const float lag = pc->m_TargetCameraState.z - pc->freeCam->position().z;
        EXPECT_GT(lag, 0.f);
        if (c.modifier == Key::LeftShift && !c.held) lagNormal = lag;
        if (c.modifier == Key::LeftCtrl) {
            EXPECT_GT(lag, lagNormal * 2.f);  // softer: it trails further
        }
        InputSystem::QueueReleaseAll();
        Frames(1);
        Destroy(player);
        Frames(1);
    }
}

TEST_F(ControllerTest, TheMouseLooksOnlyWhileLookingIsOn) {
    BuildPlayer();
    Enter(false);
    const float yaw0 = pc->m_TargetCameraState.yaw;
    pc->mouseLook = false;
    InputSystem::QueueMouseMove({40.f, 0.f});
    Frames(1);
    EXPECT_FLOAT_EQ(pc->m_TargetCameraState.yaw, yaw0);
    pc->mouseLook = true;
    InputSystem::QueueMouseMove({40.f, 0.f});
    Frames(1);
    EXPECT_NEAR(pc->m_TargetCameraState.yaw - yaw0, 40.f * pc->mouseLookDegreesPerPixel, 1e-3f);
}

// The same hand movement turns the view as far at 4 frames a second as at 60, and the pad's
// stick turns by the seconds it is held, however they are cut into frames.
TEST_F(ControllerTest, LookFollowsTheHandNotTheFrameRate) {
    struct Case {
        float frameSeconds;
        int frames;
    } cases[] = {{1.f / 60.f, 60}, {0.25f, 4}, {1.f / 38.f, 38}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameSeconds);
        BuildPlayer();
        Enter(false);
        pc->SetSensitivity(0.5f);
        const float yaw0 = pc->m_TargetCameraState.yaw, pitch0 = pc->m_TargetCameraState.pitch;
        // The right button held, 120 pixels right and 60 down, spread over a second of frames.
        InputSystem::QueueMouseButton(MouseButton::Right, true);
        Frames(1, c.frameSeconds);
        for (int i = 0; i < c.frames; ++i) {
            InputSystem::QueueMouseMove(
                {120.f / static_cast<float>(c.frames), -60.f / static_cast<float>(c.frames)});
            Frames(1, c.frameSeconds);
        }
        EXPECT_NEAR(pc->m_TargetCameraState.yaw - yaw0, 120.f * pc->mouseLookDegreesPerPixel * 0.5f, 1e-3f);
        EXPECT_NEAR(pc->m_TargetCameraState.pitch - pitch0, 60.f * pc->mouseLookDegreesPerPixel * 0.5f,
                    1e-3f);
        // The pad: one second fully right.
        InputSystem::QueueGamepadConnected(true);
        InputSystem::QueueGamepadStick(GamepadStick::Right, {1.f, 0.f});
        const float yaw1 = pc->m_TargetCameraState.yaw;
        Frames(c.frames, c.frameSeconds);
        EXPECT_NEAR(pc->m_TargetCameraState.yaw - yaw1, pc->padLookDegreesPerSecond * 0.5f, 0.05f);
        InputSystem::QueueReleaseAll();
        InputSystem::QueueGamepadConnected(false);
        Frames(1);
        Destroy(player);
        Frames(1);
    }
}

TEST_F(ControllerTest, ThePadsSticksMoveAndLook) {
    BuildPlayer();
    Enter(false);
    pc->m_TargetCameraState.yaw = pc->m_InterpolatingCameraState.yaw = 0.f;
    pc->m_TargetCameraState.pitch = pc->m_InterpolatingCameraState.pitch = 0.f;
    const float x0 = pc->m_TargetCameraState.x;
    InputSystem::QueueGamepadConnected(true);
    InputSystem::QueueGamepadStick(GamepadStick::Left, {0.5f, 0.f});  // analogue: half speed
    InputSystem::QueueGamepadStick(GamepadStick::Right, {0.f, 1.f});  // up looks up
    Frames(30);
    EXPECT_NEAR(pc->m_TargetCameraState.x - x0, 0.5f * 9.f * 0.5f, 1e-3f);
    EXPECT_NEAR(pc->m_TargetCameraState.pitch, -pc->padLookDegreesPerSecond * 0.5f, 1e-2f);
    EXPECT_NEAR(pc->m_TargetCameraState.yaw, 0.f, 1e-4f);
}

TEST_F(ControllerTest, ALookDragOfFiftyPixelsTurnsTheTargetBySensitivityTimesThree) {
    BuildPlayer();
    Enter(false);
    GameObject* area = GameObject::Create("LookArea");
    auto* rotator = area->AddComponent<UIRotator>();
    EXPECT_EQ(rotator->pc.get(), pc);  // found through the "MainCamera" tag
    pc->SetSensitivity(1.5f);
    const float yaw0 = pc->m_TargetCameraState.yaw, pitch0 = pc->m_TargetCameraState.pitch;
    PointerEventData e;
    e.delta = {50.f, 50.f};  // right and up
    rotator->OnDrag(e);
    EXPECT_NEAR(pc->m_TargetCameraState.yaw - yaw0, 4.5f, 1e-4f);
    EXPECT_NEAR(pc->m_TargetCameraState.pitch - pitch0, -4.5f, 1e-4f);  // up looks up
}

// However the view is turned, it tilts at most 89 degrees up or down and never turns over.
TEST_F(ControllerTest, EveryLookPathHoldsThePitchWithin89Degrees) {
    const struct {
        float in, out;
    } clamp[] = {{0.f, 0.f},      {45.f, 45.f},       {120.f, 89.f},
                 {-500.f, -89.f}, {10800012.f, 89.f}, {-89.5f, -89.f}};
    for (const auto& c : clamp) EXPECT_FLOAT_EQ(PlayerController::ClampPitch(c.in), c.out) << c.in;
    EXPECT_FLOAT_EQ(PlayerController::TiltOf(350.f), -10.f);  // as read back from a transform
    EXPECT_FLOAT_EQ(PlayerController::TiltOf(30.f), 30.f);

    const struct {
        const char* what;
        float sign;  // +1 looks down
        std::function<void(PlayerController&)> look;
    } paths[] = {
        {"mouse", 1.f,
         [](PlayerController&) {
             InputSystem::QueueMouseMove({0.f, -4000.f});
         }},
        {"pad", -1.f,
         [](PlayerController&) {
             InputSystem::QueueGamepadConnected(true);
             InputSystem::QueueGamepadStick(GamepadStick::Right, {0.f, 1.f});
         }},
        {"touch drag", -1.f,
         [](PlayerController& p) {
             for (int i = 0; i < 100; ++i) p.RotateCam(0.f, -50.f);
         }},
        {"script", 1.f, [](PlayerController& p) { p.m_TargetCameraState.pitch += 3600.f * 3000.f; }},
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.what);
        BuildPlayer();
        Enter(false);
        pc->mouseLook = true;
        for (int i = 0; i < 60; ++i) {
            path.look(*pc);
            Frames(1);
        }
        EXPECT_FLOAT_EQ(pc->m_TargetCameraState.pitch, path.sign * PlayerController::kMaxPitchDegrees);
        EXPECT_LE(std::abs(pc->m_InterpolatingCameraState.pitch), PlayerController::kMaxPitchDegrees);
        EXPECT_GT(pc->m_InterpolatingCameraState.pitch * path.sign, 80.f);
        InputSystem::QueueReleaseAll();
        InputSystem::QueueGamepadConnected(false);
        Frames(1);
        Destroy(player);
        Frames(1);
    }
}

TEST_F(ControllerTest, ABodyJumpIsSpentInOneCallWhileTheFreeCameraRisesUntilRelease) {
    BuildPlayer();
    Enter(true);
    ASSERT_TRUE(pc->PlayerIsGrounded());
    const float y0 = Body()->position().y;
    pc->StartJump();  // and keep holding it
    Frames(1);
    EXPECT_EQ(pc->verticalMovement, 0);
    float top = y0, peakVy = 0.f;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        top = std::max(top, Body()->position().y);
        peakVy = std::max(peakVy, Body()->velocity().y);
    }
    // One push: Δv = 0.017 * 3.5 * 0.5 * 500 / mass, whatever the step length.
    EXPECT_NEAR(peakVy, 14.875f / Body()->mass(), 0.6f);
    EXPECT_GT(top - y0, 0.8f);
    EXPECT_TRUE(pc->PlayerIsGrounded());  // down again, no second push although still held
    // A press needs no ground: at the top of a jump, in mid-air, it pushes again.
    pc->StartJump();
    float vy = 0.f;
    for (int i = 0; i < 6; ++i) {
        Frames(1);
        vy = std::max(vy, Body()->velocity().y);
    }
    EXPECT_GT(vy, 4.f);
    for (int i = 0; i < 60 && Body()->velocity().y > 0.2f; ++i) Frames(1);
    ASSERT_FALSE(pc->PlayerIsGrounded());
    pc->StartJump();
    vy = 0.f;
    for (int i = 0; i < 6; ++i) {
        Frames(1);
        vy = std::max(vy, Body()->velocity().y);
    }
    EXPECT_GT(vy, 4.f);
    Frames(120);

    // The free camera keeps rising while the button is held.
    pc->UseFreeCam(true);
    Frames(10);
    const float fy = pc->m_TargetCameraState.y;
    pc->StartJump();
    Frames(30);
    const float risen = pc->m_TargetCameraState.y - fy;
    EXPECT_GT(risen, 1.f);
    EXPECT_EQ(pc->verticalMovement, 1);
    Frames(30);
    EXPECT_NEAR(pc->m_TargetCameraState.y - fy, 2.f * risen, 0.05f);
    pc->StopJump();
    Frames(30);
    EXPECT_NEAR(pc->m_TargetCameraState.y - fy, 2.f * risen, 0.05f);
}

TEST_F(ControllerTest, TouchPushesOnAFastBodyAreDividedByItsSpeed) {
    BuildPlayer(false);  // in the air: no friction, only the push changes the horizontal speed
    Enter(true);
    Physics::set_gravity(Vector3(0.f));
    // The speed change one step makes with and without a push; the difference is the push's.
    auto pushOf = [&](float startSpeed) {
        float dv[2];
        for (int push = 0; push < 2; ++push) {
            Body()->set_velocity({startSpeed, 0.f, 0.f});
            Frames(1);
            Body()->set_velocity({startSpeed, 0.f, 0.f});
            const float before = Body()->velocity().x;
            if (push) pc->MoveCam({3.f, 0.f});
            scene.Simulate(Time::fixedDeltaTime);
            dv[push] = Body()->velocity().x - before;
        }
        return dv[1] - dv[0];
    };
    const float slow = pushOf(0.5f);
    const float fast = pushOf(4.f);
    // At rest speed the push is the full force over one step.
    const float force = 3.5f * 3.f * kFrame * 0.5f * 500.f;
    EXPECT_NEAR(slow, force * Time::fixedDeltaTime / Body()->mass(), 0.02f);
    EXPECT_NEAR(fast / slow, 1.f / 4.f, 0.02f);
    Physics::set_gravity(Vector3(0.f, -9.81f, 0.f));
}

TEST_F(ControllerTest, AGlidingBodyIsDampedOnTheGroundButNotAfterABlast) {
    BuildPlayer();
    Enter(true);
    Body()->set_velocity({5.f, 0.f, 0.f});
    Frames(1);
    const float v1 = Body()->velocity().x;
    Frames(20);
    EXPECT_LT(Body()->velocity().x, v1 * 0.5f);

    // A blast throws it: no damping until it has landed and 0.7 s have passed.
    pc->StartExploding(pc->physBody->position() + Vector3(-1.f, -0.5f, 0.f), 100.f, 10.f);
    EXPECT_TRUE(pc->exploding);
    Frames(5);
    EXPECT_GT(glm::length(Body()->velocity()), 1.f);
    for (int i = 0; i < 600 && pc->exploding; ++i) Frames(1);
    EXPECT_FALSE(pc->exploding);
    EXPECT_GE(Time::time - pc->explosionStartTime, 0.7);
}

TEST_F(ControllerTest, ShotsStartFromTheActiveCamera) {
    BuildPlayer();
    Enter(true);
    EXPECT_EQ(pc->getFireTransform(), pc->physCam.get());
    EXPECT_NEAR(glm::length(pc->getFirePoint() - pc->physCam->position()), 0.f, 1e-5f);
    pc->UseFreeCam(true);
    EXPECT_EQ(pc->getFireTransform(), pc->freeCam.get());
    // The free camera took the body's place.
    EXPECT_NEAR(glm::length(pc->getFirePoint() - pc->physBody->position()), 0.f, 1e-4f);
}

TEST_F(ControllerTest, AimPlacesTheActiveViewpoint) {
    BuildPlayer();
    Enter(true);
    pc->PlaceViewpoint({5.f, 3.f, -10.f}, {5.f, 3.f, 10.f});
    EXPECT_NEAR(glm::length(pc->physCam->position() - Vector3(5.f, 3.f, -10.f)), 0.f, 1e-4f);
    EXPECT_NEAR(pc->m_TargetCameraState.yaw, 0.f, 1e-3f);
    pc->UseFreeCam(true);
    pc->PlaceViewpoint({0.f, 10.f, 0.f}, {10.f, 10.f, 0.f});
    EXPECT_NEAR(pc->m_InterpolatingCameraState.yaw, 90.f, 1e-3f);
    EXPECT_NEAR(pc->freeCam->position().y, 10.f, 1e-5f);
}

}  // namespace
