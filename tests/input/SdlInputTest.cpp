// SDL events reach the input queue without a window.
#include <SDL.h>

#include "InputTestSupport.h"
#include "platform/input/SdlInput.h"

using namespace demolab;

namespace {

using SdlInputTest = InputFixture;

// The event is zeroed and only the scan code is filled in, so the key code stays 0 and the mapping
// has to work from the physical key. A repeat of 1 marks SDL's auto-repeat for a held key.
SDL_Event KeyEvent(Uint32 type, SDL_Scancode sc, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = sc;
    e.key.repeat = repeat;
    return e;
}

TEST_F(SdlInputTest, KeysByScanCodeDriveActions) {
    SDL_Event down = KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_W), d = KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_D);
    FeedSdlEvent(&down);
    FeedSdlEvent(&d);
    InputSystem::Update();
    const Vector2 move = Action("Move")->ReadValue<Vector2>();
    EXPECT_NEAR(move.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(move.y, std::sqrt(0.5f), 1e-6f);

    Phases& jump = Record(Action("Jump"));
    SDL_Event space = KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE),
              repeat = KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE, 1);
    FeedSdlEvent(&space);
    // One repeat comes in the frame of the press and another in the next frame. Neither may start
    // the jump a second time.
    FeedSdlEvent(&repeat);
    InputSystem::Update();
    FeedSdlEvent(&repeat);
    InputSystem::Update();
    EXPECT_EQ(jump, (Phases{"started", "performed"}));

    // No key-up events are fed for W, D or Space. Losing focus has to release them itself, or they
    // would stay down after the window stops receiving keys.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    FeedSdlEvent(&focus);
    InputSystem::Update();
    EXPECT_EQ(jump, (Phases{"started", "performed", "canceled"}));
    EXPECT_FALSE(Keyboard::current().IsPressed(Key::W));
}

TEST_F(SdlInputTest, MouseMotionIsUpPositiveAndTouchMiceAreSkipped) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 4;
    motion.motion.yrel = 6;  // SDL: downwards
    FeedSdlEvent(&motion);
    SDL_Event fromTouch = motion;
    // The same motion again, marked as made up by SDL from a touch. Counting it would double the
    // result to 8 and -12.
    fromTouch.motion.which = SDL_TOUCH_MOUSEID;
    FeedSdlEvent(&fromTouch);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.which = SDL_TOUCH_MOUSEID;
    FeedSdlEvent(&click);
    InputSystem::Update();
    EXPECT_FLOAT_EQ(Action("RotationX")->ReadValue<float>(), 4.f);
    EXPECT_FLOAT_EQ(Action("RotationY")->ReadValue<float>(), -6.f);
    EXPECT_FALSE(Mouse::current().IsPressed(MouseButton::Left));
}

TEST_F(SdlInputTest, FingersBecomeTouchesAndCursorStateWaitsForAWindow) {
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 3;
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.75f;
    FeedSdlEvent(&finger);
    InputSystem::Update();
    ASSERT_EQ(Touchscreen::current().touches().size(), 1u);
    // SDL measures a finger's y from the top, the touch position from the bottom: 1 - 0.75 = 0.25.
    EXPECT_EQ(Touchscreen::current().touches()[0].position, Vector2(0.25f, 0.25f));
    InputSystem::SetCursorLocked(true);
    ApplySdlCursorState();  // no video: nothing to apply, nothing breaks
    FeedSdlEvent(nullptr);
    ShutdownSdlInput();
}

}  // namespace
