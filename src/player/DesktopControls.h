#pragma once
// Keyboard, mouse and gamepad play on a desktop, beside the touch controls (which also work with
// the mouse). The mouse looks while the right button is held, or all the time once the cursor is
// captured: C toggles the capture, Escape releases it and opens the pause menu (and closes the
// settings or the pause menu when one is open; on the level view it opens the level menu with
// QUIT). X detonates, F3 shows the debug counters. On a pad the south button jumps (or rises), the
// right trigger fires, the left shoulder detonates and Start pauses.
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/input/Keyboard.h"

namespace demolab {

class GameObject;
class PlayerController;

class DesktopControls : public Component {
    DEMOLAB_COMPONENT(DesktopControls)
  public:
    static constexpr Key kCaptureKey = Key::C;
    static constexpr Key kDetonateKey = Key::X;
    static constexpr Key kDebugKey = Key::F3;
    static constexpr float kTapSeconds = 0.06f;  // a press shorter than a frame counts as this long

    Ref<PlayerController> pc;
    Ref<GameObject> settingsScreen;  // closed by Escape when open
    Ref<GameObject> levelView;       // Escape on it opens the level menu
    Ref<GameObject> levelMenu;
    std::vector<Ref<GameObject>> debugPanel;       // hidden until F3
    std::function<void(bool shown)> onDebugPanel;  // the scene fits the frame around the lines

    bool captured() const { return captured_; }
    void SetCaptured(bool on);

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    bool MenuOpen() const;
    void TogglePause();
    bool captured_ = false;
    bool padJumpHeld_ = false;
};

}  // namespace demolab
